// Fuzz target: any bytes as an ABF 1.x or ABF 2 file, through the header reader, the recording
// object with its frame geometry, ReadFrame (first, second, last and one-past-last frame; filter,
// baseline shift, override on and off), a window and the search for samples that are not finite.
// The input is written to an in-memory file (memfd) and opened by its /proc path, so the same calls
// as a run are made.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "params/detect_params.h"
#include "platform/host.h"
#include "recording/abf_reader.h"
#include "recording/frame_geometry.h"
#include "recording/frame_reader.h"
#include "recording/frame_traces.h"
#include "recording/time_axis.h"
#include "recording/unit_labels.h"

namespace {

struct SilentHost : mv::Host {
    void showMessage(const std::string&, const std::string&) override {}
};

// Frames above this are not read here: the reads are the same, only slower.
constexpr int kMaxFuzzReadSamples = 1 << 16;

void runOnce(mv::Host& host, const std::string& path, char overrideFrameLength, int32_t frameLength,
             float filterHz) {
    mv::DetectParams p;
    p.overrideFrameLength = overrideFrameLength;
    p.frameLength = frameLength;
    p.filterHz = filterHz;
    mv::FrameGeometry g;
    const std::optional<mv::Recording> r = mv::examineRecording(p, path, host, &g);
    if (!r) return;
    if (g.readSamples <= kMaxFuzzReadSamples) {
        std::vector<double> axis;
        mv::fillTimeAxis(axis, r->header(), g.readSamples);
        mv::FrameTraces traces;
        traces.allocate(g.readSamples);
        const int32_t count = g.frameCount;
        const int32_t frames[] = {1, 2, count, count + 1};
        for (int32_t n : frames) {
            if (n < 1) continue;
            mv::ReadFrame(*r, g, p, n, traces, n == 2);
        }
    }
    std::vector<unsigned char> bytes;
    std::vector<float> values;
    int16_t counts[64];
    r->readCountWindow(r->sampleCount() - 10, 64, counts, bytes, values);
    if (r->sampleCount() <= (1 << 20)) r->findNonFinite();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static SilentHost host;
    static int fd = -1;
    static std::string path;
    if (fd < 0) {
        fd = memfd_create("abf-fuzz", 0);
        if (fd < 0) return 0;
        path = "/proc/self/fd/" + std::to_string(fd);
    }
    if (ftruncate(fd, 0) != 0) return 0;
    if (size > 0 && pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) return 0;

    // The header reader straight from memory as well: the whole image, as ABF 2 sections may
    // lie anywhere in it; then only the first 6144 bytes, as a caller holding only the head.
    mv::AbfHeader h;
    mv::abfInitHeader(h);
    mv::abfParseHeader(data, size, static_cast<int64_t>(size), h);
    mv::abfInitHeader(h);
    mv::abfParseHeader(data, size < 6144 ? size : 6144, static_cast<int64_t>(size), h);

    runOnce(host, path, 'N', 2048, 500.0f);
    runOnce(host, path, 'Y', 64, 3000.0f);
    return 0;
}
