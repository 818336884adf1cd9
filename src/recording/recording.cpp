/*
 * Picks a reader by the file's first bytes, then serves stretches of one channel as user values or
 * 16-bit counts. ABF data is read by position through the descriptor of the kept FILE, other
 * formats through source_. The window reads clamp the request to the samples present and go
 * through readRaw, which patches non-finite reals by way of replaceNonFinite. That search uses
 * finiteNear and readStored, which return unpatched samples, so patching never calls itself. The
 * mains line and hum blocks are shared between threads behind one mutex; a moved-from object has
 * lost that cache, so the methods using it test for null.
 */
#include "recording/recording.h"

#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <utility>

#include "recording/abf_reader.h"
#include "recording/atf_reader.h"
#include "recording/nwb_reader.h"

namespace mv {

static_assert(std::endian::native == std::endian::little,
              "samples are converted with plain loads of little-endian data");

namespace {

constexpr std::size_t kMaxReadBuffer = 256 * 1024;  // bytes read per file read at most

// pread until `size` bytes are in or the file ends; returns the bytes read.
std::size_t readAt(int fd, unsigned char* buffer, std::size_t size, int64_t offset) {
    std::size_t done = 0;
    while (done < size) {
        // pread may return less than asked, so the loop continues from what has arrived. An
        // interrupted call is repeated; end of file and a read error both end the loop, and the
        // caller sees just a short count.
        const ssize_t got = ::pread(fd, buffer + done, size - done,
                                    static_cast<off_t>(offset + static_cast<int64_t>(done)));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

// Converts `scans` scans of raw bytes (first channel of each) to values.
void convertScans(const unsigned char* raw, int scans, int scanBytes, bool int16Data, float scale,
                  float shift, float* out) {
    if (int16Data) {
        for (int k = 0; k < scans; ++k) {
            int16_t v;
            // The step of scanBytes passes over the other channels of each scan. memcpy is used
            // because a raw byte position need not be aligned for the value's type.
            std::memcpy(&v, raw + static_cast<std::size_t>(k) * scanBytes, sizeof v);
            out[k] = static_cast<float>(v) * scale + shift;
        }
    } else {
        for (int k = 0; k < scans; ++k) {
            // scale and shift are not applied here: real data is in user units already.
            std::memcpy(&out[k], raw + static_cast<std::size_t>(k) * scanBytes, sizeof(float));
        }
    }
}

// True for a count of 0, which keeps replaceNonFinite, whose first act is to read out[0], from
// being called on an empty read.
bool allFinite(const float* values, int count) {
    bool finite = true;
    for (int k = 0; k < count; ++k) finite &= std::isfinite(values[k]);
    return finite;
}

}  // namespace

std::optional<Recording> Recording::open(const std::string& path, RecordingOpenError& error,
                                         const RecordingChoice& choice) {
    error = {};
    // A failed fopen is not reported at this point: headBytes stays 0 and the format tests decide
    // on that.
    unsigned char head[8] = {};
    std::size_t headBytes = 0;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        headBytes = std::fread(head, 1, sizeof head, f);
        std::fclose(f);
    }
    const bool hdf5 = startsAsHdf5(head, headBytes);
    if (hdf5 || startsAsAtf(head, headBytes)) {
        OpenedSource opened;
        const bool ok = hdf5 ? openNwb(path, choice.series, opened, error.reason)
                             : openAtf(path, opened, error.reason);
        if (!ok) {
            error.error = hdf5 ? kAbfErrNwb : kAbfErrAtf;
            return std::nullopt;
        }
        // file_ and fd_ keep their defaults of null and -1, so the reads go to source_ and the
        // destructor has nothing to close.
        Recording r;
        r.path_ = path;
        r.header_ = opened.header;
        r.adcScale_ = opened.adcScale;
        r.adcShift_ = opened.adcShift;
        r.format_ = std::move(opened.format);
        r.source_ = std::move(opened.source);
        setUnitLabels(r.units_, r.header_.sADCUnits[0]);
        return r;
    }
    AbfHeader h;
    abfInitHeader(h);
    AbfHandle handle;
    // Any valid request: the frame geometry is decided later from the parameters.
    int32_t samplesPerFrame = kAbfMaxContinuousFrame;
    int32_t frameCount = 0;
    // Cleared so that a failure with no system cause does not pass on an errno left by some
    // earlier call.
    errno = 0;
    if (!abfOpenRead(path, handle, 0, h, samplesPerFrame, frameCount, error.error)) {
        error.systemError = errno;
        return std::nullopt;
    }
    Recording r;
    // From here r owns the FILE. fd_ is merely borrowed from it and ends with fclose, so it must
    // not be closed on its own.
    r.file_ = handle.file;
    r.fd_ = fileno(handle.file);
    r.path_ = path;
    r.header_ = h;
    // The factors and the unit are looked up by the physical ADC number, which is the first entry
    // of the sampling sequence and need not be 0.
    abfAdcToUserFactors(h, r.analysedChannel(), r.adcScale_, r.adcShift_);
    setUnitLabels(r.units_, h.sADCUnits[r.analysedChannel()]);
    r.format_.name = h.abf2Version[0] != 0 ? "ABF 2" : "ABF 1";
    r.format_.storedUnit = r.units_.text[0];
    return r;
}

// Null and -1 are left behind so that the other object's destructor does not close the file now
// owned here. Its header is merely copied: it still reports its sample count, but its reads return
// nothing.
Recording::Recording(Recording&& other) noexcept
    : file_(std::exchange(other.file_, nullptr)),
      fd_(std::exchange(other.fd_, -1)),
      path_(std::move(other.path_)),
      header_(other.header_),
      adcScale_(other.adcScale_),
      adcShift_(other.adcShift_),
      units_(other.units_),
      format_(std::move(other.format_)),
      source_(std::move(other.source_)),
      mains_(std::move(other.mains_)) {}

Recording& Recording::operator=(Recording&& other) noexcept {
    // Without this test a self-assignment would close the very file it is meant to keep.
    if (this != &other) {
        if (file_) std::fclose(file_);
        file_ = std::exchange(other.file_, nullptr);
        fd_ = std::exchange(other.fd_, -1);
        path_ = std::move(other.path_);
        header_ = other.header_;
        adcScale_ = other.adcScale_;
        adcShift_ = other.adcShift_;
        units_ = other.units_;
        format_ = std::move(other.format_);
        source_ = std::move(other.source_);
        // The old cache goes with the old file; its line and blocks would be wrong for the new
        // one.
        mains_ = std::move(other.mains_);
    }
    return *this;
}

MainsLine Recording::mainsLine() const {
    std::vector<unsigned char> buffer;
    const auto measure = [&] {
        return measureMainsLine(
            [&](int64_t first, int count, float* out) { readWindow(first, count, out, buffer); },
            sampleCount(), sampleIntervalMs());
    };
    // After a move there is nowhere to keep the result, so each call measures again.
    if (!mains_) return measure();
    std::lock_guard<std::mutex> lock(mains_->mutex);
    // The lock is held during the measurement, so a second thread waits and takes the same line
    // instead of measuring too. The reads made by measure() must therefore never take this mutex,
    // which is not recursive.
    if (!mains_->line) mains_->line = measure();
    return *mains_->line;
}

Recording::HumBlock Recording::keptHumBlock(double mainsHz, int harmonics, int64_t block) const {
    if (!mains_) return nullptr;
    std::lock_guard<std::mutex> lock(mains_->mutex);
    for (const auto& k : mains_->blocks) {
        // The frequency is compared exactly, so callers must pass the same double to find a block
        // again. The returned pointer shares ownership and outlives the block's removal from the
        // list.
        if (k.mainsHz == mainsHz && k.harmonics == harmonics && k.block == block) return k.samples;
    }
    return nullptr;
}

Recording::HumBlock Recording::keepHumBlocks(double mainsHz, int harmonics, int64_t firstBlock,
                                             const std::vector<HumBlock>& made) const {
    if (made.empty()) return nullptr;
    if (!mains_) return made.front();
    std::lock_guard<std::mutex> lock(mains_->mutex);
    auto& blocks = mains_->blocks;
    HumBlock first;
    for (std::size_t i = 0; i < made.size(); ++i) {
        // made[i] stands for block firstBlock + i: with firstBlock 40 and three entries, blocks
        // 40, 41 and 42.
        const int64_t block = firstBlock + static_cast<int64_t>(i);
        HumBlock kept;
        for (const auto& k : blocks) {
            if (k.mainsHz == mainsHz && k.harmonics == harmonics && k.block == block) {
                // The block already kept wins over the caller's, so that all holders share one
                // copy.
                kept = k.samples;
            }
        }
        if (!kept) {
            // Twelve: three groups of blocks, so that the two threads of a run, a group apart,
            // never push out what the other is about to read.
            if (blocks.size() >= 12) blocks.erase(blocks.begin());
            // New blocks go to the back and the front one is dropped. A block found again is not
            // moved, so the order is that of keeping, not of last use.
            blocks.push_back({mainsHz, harmonics, block, made[i]});
            kept = made[i];
        }
        // Held by its own pointer, so it stays valid even if later turns of this loop push the
        // block out.
        if (i == 0) first = kept;
    }
    return first;
}

Recording::~Recording() {
    if (file_) std::fclose(file_);
}

int32_t Recording::sweepSamples() const {
    // The header counts the samples of all channels together: 20000 per episode with 2 channels
    // gives 10000. The test avoids a division by zero.
    return header_.nADCNumChannels > 0 ? header_.lNumSamplesPerEpisode / header_.nADCNumChannels
                                       : 0;
}

int32_t Recording::sweepCount() const {
    int32_t samples = kAbfMaxContinuousFrame, count = 0;
    abfFrameGeometry(header_, samples, count);
    return episodic() ? count : 0;
}

float Recording::countScale() const {
    if (!realSamples()) return adcScale_;
    // readCountWindow divides real values by this; a scale of 0 or NaN would leave no usable
    // counts. For 16-bit data it does not divide, so adcScale_ is returned as it is.
    return std::isfinite(adcScale_) && adcScale_ != 0 ? adcScale_ : 1.0f;
}

int Recording::readRaw(int64_t first, int count, float* out, std::vector<unsigned char>& buffer,
                       bool scaled) const {
    if (count <= 0) return 0;
    const bool int16Data = !realSamples();
    if (source_) {
        // For 16-bit data the source's values are treated as plain counts, and the scaling is done
        // here as convertScans does it for ABF.
        const int got = source_->read(first, count, out, buffer);
        if (int16Data && scaled) {
            for (int k = 0; k < got; ++k) out[k] = out[k] * adcScale_ + adcShift_;
        }
        if (!int16Data && !allFinite(out, got)) replaceNonFinite(first, out, got);
        return got;
    }
    if (fd_ < 0) return 0;
    // With factors 1 and 0 the counts pass through as floats. A float holds each 16-bit integer
    // exactly, so readCountWindow can cast them back without loss.
    const float scale = int16Data && scaled ? adcScale_ : 1.0f;
    const float shift = int16Data && scaled ? adcShift_ : 0.0f;
    // A scan holds one value per channel: 2 channels of 16-bit data make 4 bytes, and sample
    // `first` lies 4 * first bytes into the data.
    const int scanBytes = header_.nADCNumChannels * abfSampleBytes(header_);
    const int64_t position = abfDataStart(header_) + first * scanBytes;
    const std::size_t wanted = static_cast<std::size_t>(count) * scanBytes;
    if (buffer.size() < std::min(wanted, kMaxReadBuffer)) {
        buffer.resize(std::min(wanted, kMaxReadBuffer));
    }
    // Whole scans per read. For 300000 scans of 4 bytes and a fresh buffer of 262144 bytes this is
    // 65536, so four full reads are followed by one of 37856.
    const int chunkScans = static_cast<int>(buffer.size() / scanBytes);
    int done = 0;
    while (done < count) {
        const int asked = std::min(chunkScans, count - done);
        const std::size_t bytes =
            readAt(fd_, buffer.data(), static_cast<std::size_t>(asked) * scanBytes,
                   position + static_cast<int64_t>(done) * scanBytes);
        // The division drops a scan cut off by the end of the file.
        const int got = static_cast<int>(bytes / static_cast<std::size_t>(scanBytes));
        convertScans(buffer.data(), got, scanBytes, int16Data, scale, shift, out + done);
        done += got;
        // A short read means that the file ended or failed, so asking for the next chunk would
        // bring nothing more.
        if (got < asked) break;
    }
    // Done once over the whole stretch rather than per chunk, so that a gap crossing a chunk
    // border is filled from the values before it.
    if (!int16Data && !allFinite(out, done)) replaceNonFinite(first, out, done);
    return done;
}

int Recording::readSamples(int64_t first, int count, float* out,
                           std::vector<unsigned char>& buffer) const {
    return readRaw(first, count, out, buffer, true);
}

// Needs count of at least 1. The result for a position does not depend on where the stretch
// starts, so overlapping reads agree. With 2 as the sample before it, the stretch NaN, NaN, 3,
// inf, 5 becomes 2, 2, 3, 3, 5.
void Recording::replaceNonFinite(int64_t first, float* out, int count) const {
    int k = 0;
    // Leading ones continue the recording's last finite sample before the stretch.
    if (!std::isfinite(out[0])) {
        int end = 0;
        while (end < count && !std::isfinite(out[end])) ++end;
        // At the recording's start there is nothing before, so the search begins at sample 0
        // itself and then goes forward.
        const float fill = finiteNear(first > 0 ? first - 1 : 0);
        std::fill(out, out + end, std::isfinite(fill) ? fill : 0.0f);
        k = end;
    }
    for (; k < count; ++k) {
        // out[k - 1] exists and is finite: either out[0] was finite, or k starts just after the
        // filled lead.
        if (!std::isfinite(out[k])) out[k] = out[k - 1];
    }
}

// The finite sample at `position` or, when it is not finite, the nearest finite one before it,
// else the nearest after it; NaN when the recording has none. Reads in small steps: this runs
// only where a stretch starts inside non-finite samples.
float Recording::finiteNear(int64_t position) const {
    const int64_t total = sampleCount();
    if (total <= 0) return std::nanf("");
    position = std::clamp<int64_t>(position, 0, total - 1);
    std::vector<unsigned char> buffer;
    constexpr int kStep = 4096;
    std::vector<float> values(kStep);
    // Must be readStored: readRaw would patch the values and come back here through
    // replaceNonFinite.
    auto readPlain = [&](int64_t from, int n) { return readStored(from, n, values.data(), buffer); };
    // Backwards in blocks, the latest sample first. From position 10000 the blocks start at 5905,
    // 1809 and 0.
    for (int64_t end = position + 1; end > 0;) {
        const int64_t from = std::max<int64_t>(0, end - kStep);
        const int got = readPlain(from, static_cast<int>(end - from));
        for (int j = got - 1; j >= 0; --j) {
            if (std::isfinite(values[j])) return values[j];
        }
        end = from;
    }
    for (int64_t from = position + 1; from < total; from += kStep) {
        const int got = readPlain(from, static_cast<int>(std::min<int64_t>(kStep, total - from)));
        for (int j = 0; j < got; ++j) {
            if (std::isfinite(values[j])) return values[j];
        }
        if (got == 0) break;
    }
    return std::nanf("");
}

void Recording::readWindow(int64_t first, int count, float* out,
                           std::vector<unsigned char>& buffer) const {
    if (count <= 0) return;
    const int64_t total = sampleCount();
    // The user value of a raw count of 0, which for 16-bit data is the shift and not 0.
    const float missing = realSamples() ? 0.0f : 0.0f * adcScale_ + adcShift_;
    int got = 0;
    int64_t lo = 0;
    if (total > 0) {
        // The samples present that the window reaches, or the nearest one to it.
        lo = std::clamp<int64_t>(first, 0, total - 1);
        const int64_t hi = std::clamp<int64_t>(first + count - 1, 0, total - 1);
        // Where the first present sample lands in `out`. With 100 samples, a window of 8 from -3
        // gives lo 0, hi 4, offset 3 and n 5, and out[0..2] repeat sample 0. A window of 10 from
        // 200 gives lo = hi = 99, offset 0 and n 1, so sample 99 fills it.
        const int offset = static_cast<int>(std::clamp<int64_t>(lo - first, 0, count - 1));
        const int n = static_cast<int>(std::min<int64_t>(hi - lo + 1, count - offset));
        got = readSamples(lo, n, out + offset, buffer);
        if (got > 0) {
            const float before = out[offset];
            const float after = out[offset + got - 1];
            std::fill(out, out + offset, before);
            // Also covers a file that ends before its header says: the last sample read is
            // repeated.
            std::fill(out + offset + got, out + count, after);
            return;
        }
    }
    std::fill(out, out + count, missing);
}

void Recording::readCountWindow(int64_t first, int count, int16_t* out,
                                std::vector<unsigned char>& buffer,
                                std::vector<float>& values) const {
    if (count <= 0) return;
    if (values.size() < static_cast<std::size_t>(count))
        values.resize(static_cast<std::size_t>(count));
    const int64_t total = sampleCount();
    int got = 0;
    int64_t lo = 0;
    if (total > 0) {
        lo = std::clamp<int64_t>(first, 0, total - 1);
        const int64_t hi = std::clamp<int64_t>(first + count - 1, 0, total - 1);
        got = readRaw(lo, static_cast<int>(hi - lo + 1), values.data(), buffer, false);
    }
    if (got <= 0) {
        std::fill(out, out + count, int16_t{0});
        return;
    }
    const float scale = countScale();
    for (int j = 0; j < count; ++j) {
        // `values` begins at sample lo, not at the window's start, so each position is clamped to
        // what was read and made relative to lo. With 100 samples and a window of 8 from -3, j =
        // 0..3 take values[0] and j = 7 takes values[4].
        const int64_t k = std::clamp<int64_t>(first + j, lo, lo + got - 1) - lo;
        const float v = values[static_cast<std::size_t>(k)];
        if (!realSamples()) {
            out[j] = static_cast<int16_t>(v);
            continue;
        }
        const double counts =
            std::nearbyint((static_cast<double>(v) - adcShift_) / static_cast<double>(scale));
        // NaN, possible with a NaN shift, is handled first because clamp lets it through and
        // converting it to an integer is undefined. The clamp likewise keeps the cast within
        // range.
        out[j] = std::isnan(counts) ? int16_t{0}
                                    : static_cast<int16_t>(std::clamp(counts, -32768.0, 32767.0));
    }
}

// Stored real samples [from, from + count) as they are, non-finite ones included.
int Recording::readStored(int64_t from, int count, float* out,
                          std::vector<unsigned char>& buffer) const {
    if (source_) return source_->read(from, count, out, buffer);
    if (fd_ < 0) return 0;
    const int scanBytes = header_.nADCNumChannels * abfSampleBytes(header_);
    const std::size_t wanted = static_cast<std::size_t>(count) * scanBytes;
    // Sized for the whole request, not in chunks; the callers here ask for at most 65536 samples
    // at a time.
    if (buffer.size() < wanted) buffer.resize(wanted);
    const std::size_t bytes =
        readAt(fd_, buffer.data(), wanted, abfDataStart(header_) + from * scanBytes);
    const int got = static_cast<int>(bytes / static_cast<std::size_t>(scanBytes));
    // Takes the bytes as 4-byte reals without a test: both callers are reached for real data
    // alone.
    convertScans(buffer.data(), got, scanBytes, false, 1.0f, 0.0f, out);
    return got;
}

NonFiniteSamples Recording::findNonFinite() const {
    NonFiniteSamples found;
    // 16-bit data cannot hold NaN or infinity, so no pass over the file is made.
    if (!realSamples() || (fd_ < 0 && !source_)) return found;
    const int64_t total = sampleCount();
    constexpr int kStep = 65536;
    std::vector<unsigned char> buffer;
    std::vector<float> values(kStep);
    for (int64_t from = 0; from < total; from += kStep) {
        const int n = static_cast<int>(std::min<int64_t>(kStep, total - from));
        const int got = readStored(from, n, values.data(), buffer);
        // The quick test spares clean blocks the sample-by-sample count.
        if (!allFinite(values.data(), got)) {
            for (int j = 0; j < got; ++j) {
                if (std::isfinite(values[static_cast<std::size_t>(j)])) continue;
                // The old count is tested, so `first` is set just once, at the earliest position.
                if (found.count++ == 0) found.first = from + j;
            }
        }
        if (got < n) break;
    }
    return found;
}

}  // namespace mv
