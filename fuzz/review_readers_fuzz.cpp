// Fuzz target: any bytes through the review's readers of a recording's results. The first byte
// chooses the reader (0 the event table, 1 the decisions file, 2 the parameter copy, read from an
// in-memory file by its /proc path as the review reads it); the rest is the file.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "output/param_copy.h"
#include "review/decisions_file.h"
#include "review/event_table_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string error;
    switch (data[0] % 3) {
        case 0: {
            const std::optional<mv::EventTableFile> table = mv::parseEventTable(bytes, error);
            if (table) {
                // What the review relies on: finite times that never decrease.
                for (size_t i = 1; i < table->rows.size(); ++i) {
                    if (!(table->rows[i].timeMs >= table->rows[i - 1].timeMs)) __builtin_trap();
                }
            }
            break;
        }
        case 1:
            mv::parseDecisions(bytes, error);
            break;
        default: {
            const int fd = memfd_create("copy", 0);
            if (fd < 0) return 0;
            if (write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size())) {
                const std::optional<mv::ParamCopy> copy =
                    mv::readParamCopy("/proc/self/fd/" + std::to_string(fd), error);
                if (copy && (copy->facts.samples < 1 || !(copy->facts.sampleIntervalUs > 0.0f))) {
                    __builtin_trap();
                }
            }
            close(fd);
            break;
        }
    }
    return 0;
}
