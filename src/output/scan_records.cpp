#include "output/scan_records.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <vector>

#include "base/little_endian.h"
#include "output/scan_header.h"
#include "platform/host.h"
#include "platform/progress_reporter.h"

namespace mv {

namespace {

void putFloat(std::array<unsigned char, 512>& block, int offset, float value) {
    storeF32(block.data() + offset, value);
}

int16_t toCounts(float value, float scale, float shift) {
    const double counts =
        std::nearbyint((static_cast<double>(value) - shift) / static_cast<double>(scale));
    if (std::isnan(counts)) return 0;
    return static_cast<int16_t>(std::clamp(counts, -32768.0, 32767.0));
}

// pread until `size` bytes are in or the file ends; returns the bytes read.
std::size_t readAt(int fd, unsigned char* buffer, std::size_t size, int64_t offset) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = ::pread(fd, buffer + done, size - done, offset + done);
        if (got <= 0) break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

const char* recordMark(char type) {
    switch (type) {
        case '1':
            return "SPONT   ";
        case '2':
            return "EVOKED  ";
        case '3':
            return "ACCEPTED";
        default:
            return nullptr;
    }
}

}  // namespace

float scanCountScale(const ScanSource& source) {
    if (!source.realSamples) return source.adcScale;
    return std::isfinite(source.adcScale) && source.adcScale != 0 ? source.adcScale : 1.0f;
}

bool exportScanRecords(const DetectParams& params, const EventTable& table, int count,
                       const ScanSource& source, OutputFile& file, ProgressState& progress,
                       Host& host) {
    progress.phaseText = "Exporting Scan File";
    const int fd = ::open(source.path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        fileErrorBox(host, "Couldn't open the data file for the scan file: " + source.path,
                     {FileProblem::Kind::error, source.path,
                      "cannot be opened to read the samples of its scan file (" +
                          std::generic_category().message(errno) + ")"});
        return false;
    }

    const int n = scanRecordSamples(params.exportBlocks);
    const int before = n / 10;
    const int sampleBytes = source.realSamples ? 4 : 2;
    const int channels = std::max(source.channelCount, 1);
    const int channel = std::clamp(source.channelIndex, 0, channels - 1);
    const int64_t stride = static_cast<int64_t>(sampleBytes) * channels;
    const int64_t skip = static_cast<int64_t>(channel) * sampleBytes;

    // Samples of the analysed channel actually present: within the data section and the file.
    int64_t end = source.dataEnd;
    struct stat info {};
    if (::fstat(fd, &info) == 0) end = std::min<int64_t>(end, info.st_size);
    const int64_t room = end - source.dataStart - skip - sampleBytes;
    const int64_t available = room < 0 ? 0 : room / stride + 1;

    const float scale = scanCountScale(source);
    const double msPerSample = params.rec.sampleIntervalMs;
    std::vector<unsigned char> raw(static_cast<std::size_t>(n) * stride);
    std::vector<int16_t> counts(static_cast<std::size_t>(n));
    std::vector<unsigned char> samples(static_cast<std::size_t>(n) * 2);
    std::array<unsigned char, 512> header{};
    ProgressReporter reporter(host, progress, count, 0);

    for (int r = 1; r <= count; ++r) {
        if (const char* mark = recordMark(table.eventType[r])) std::memcpy(header.data(), mark, 8);
        const float seconds = table.timeMs[r] / 1000;
        putFloat(header, 14, static_cast<float>(r));
        putFloat(header, 18, seconds);
        putFloat(header, 22, table.riseTimeMs[r]);
        putFloat(header, 30, table.amplitudePa[r]);
        putFloat(header, 34, table.chargePaMs[r]);
        putFloat(header, 118, table.halfWidthMs[r]);
        putFloat(header, 122, table.width90Ms[r]);
        putFloat(header, 126, table.width25Ms[r]);

        // The window [first, first + n) in samples of the channel; positions outside the data
        // take the nearest sample inside it.
        const double at = static_cast<double>(seconds) * 1000.0 / msPerSample + 0.5;
        const int64_t eventSample =
            std::isfinite(at) ? static_cast<int64_t>(std::clamp(at, -1e15, 1e15)) : 0;
        const int64_t first = eventSample - before;
        std::fill(counts.begin(), counts.end(), int16_t{0});
        if (available > 0) {
            const int64_t lo = std::clamp<int64_t>(first, 0, available - 1);
            const int64_t hi = std::clamp<int64_t>(first + n - 1, 0, available - 1);
            const std::size_t want = static_cast<std::size_t>((hi - lo) * stride + sampleBytes);
            const std::size_t got =
                readAt(fd, raw.data(), want, source.dataStart + lo * stride + skip);
            // A file that shrank under us: keep what was read, filled like the data's end.
            const int64_t last = got < static_cast<std::size_t>(sampleBytes)
                                     ? lo - 1
                                     : lo + static_cast<int64_t>((got - sampleBytes) /
                                                                 static_cast<std::size_t>(stride));
            if (last >= lo) {
                for (int j = 0; j < n; ++j) {
                    const int64_t k = std::clamp<int64_t>(first + j, lo, last) - lo;
                    const unsigned char* p = raw.data() + k * stride;
                    counts[j] = source.realSamples ? toCounts(loadF32(p), scale, source.adcShift)
                                                   : loadI16(p);
                }
            }
        }
        for (int j = 0; j < n; ++j) {
            storeI16(samples.data() + 2 * j, counts[j]);
        }
        writeBytes(file, header.data(), header.size());
        writeBytes(file, samples.data(), samples.size());

        reporter.step(r, [&] {
            char status[64];
            std::snprintf(status, sizeof status, "Writing Scan record %7d of %7d.", r, count);
            return std::string(status);
        });
        if (progress.lastButton.load() == kButtonCancel) break;
    }
    ::close(fd);
    return true;
}

}  // namespace mv
