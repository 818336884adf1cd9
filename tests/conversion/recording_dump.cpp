// Writes the analysed channel of a recording as the converter reads it: DUMP.txt with the facts
// ("key value" lines), DUMP.i16 with the stored counts (int16 data only) and DUMP.f32 with the
// values in pA, both little-endian, sweep after sweep.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "base/c_number.h"
#include "recording/recording.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: recording_dump RECORDING DUMP\n");
        return 2;
    }
    mv::RecordingOpenError error;
    const std::optional<mv::Recording> r = mv::Recording::open(argv[1], error);
    if (!r) {
        std::fprintf(stderr, "recording_dump: %s cannot be read (%d)\n", argv[1], error.error);
        return 1;
    }
    const std::string base = argv[2];
    const int64_t total = r->sampleCount();
    std::FILE* facts = std::fopen((base + ".txt").c_str(), "w");
    if (!facts) return 1;
    // Reals through the locale-free formatter: the converter reads them with a point.
    const auto real = [](double v) { return mv::printG(v, 9); };
    std::fprintf(facts, "interval_us %s\n",
                 real(static_cast<double>(r->sampleIntervalMs()) * 1000.0).c_str());
    std::fprintf(facts, "interval_us_float %s\n",
                 real(static_cast<double>(r->header().fADCSampleInterval) *
                      r->header().nADCNumChannels)
                     .c_str());
    std::fprintf(facts, "sweeps %d\n", r->episodic() ? r->sweepCount() : 1);
    std::fprintf(facts, "sweep_samples %lld\n",
                 static_cast<long long>(r->episodic() ? r->sweepSamples() : total));
    std::fprintf(facts, "int16 %d\n", r->realSamples() ? 0 : 1);
    std::fprintf(facts, "scale %s\n", real(static_cast<double>(r->adcScale())).c_str());
    std::fprintf(facts, "shift %s\n", real(static_cast<double>(r->adcShift())).c_str());
    std::fprintf(facts, "unit %s\n", r->units().text[0]);
    std::fclose(facts);
    std::FILE* counts = r->realSamples() ? nullptr : std::fopen((base + ".i16").c_str(), "wb");
    std::FILE* values = std::fopen((base + ".f32").c_str(), "wb");
    if (!values) return 1;
    constexpr int kStep = 65536;
    std::vector<unsigned char> buffer;
    std::vector<float> v(kStep), scratch;
    std::vector<int16_t> c(kStep);
    for (int64_t from = 0; from < total; from += kStep) {
        const int n = static_cast<int>(std::min<int64_t>(kStep, total - from));
        if (r->readSamples(from, n, v.data(), buffer) != n) return 1;
        std::fwrite(v.data(), sizeof(float), static_cast<std::size_t>(n), values);
        if (counts) {
            r->readCountWindow(from, n, c.data(), buffer, scratch);
            std::fwrite(c.data(), sizeof(int16_t), static_cast<std::size_t>(n), counts);
        }
    }
    if (counts) std::fclose(counts);
    return std::fclose(values) == 0 ? 0 : 1;
}
