// Fuzz target: any bytes as an Axon text file, through the parser and, when it is accepted,
// through the reads of the recording object that holds it.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "recording/atf_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    mv::AtfTable table;
    std::string reason;
    if (!mv::parseAtf(text, table, reason)) {
        if (reason.empty()) __builtin_trap();  // every refusal says why
        return 0;
    }
    // What the recording relies on: a positive interval and every sweep whole.
    if (!(table.intervalUs > 0.0) || table.rows < 2 || table.sweeps < 1 ||
        table.samples.size() != static_cast<size_t>(table.rows * table.sweeps)) {
        __builtin_trap();
    }
    mv::OpenedSource opened;
    if (mv::fillPlainHeader(opened.header, table.rows, table.sweeps, table.intervalUs, false)
            .empty() &&
        opened.header.lActualAcqLength != table.rows * table.sweeps) {
        __builtin_trap();
    }
    return 0;
}
