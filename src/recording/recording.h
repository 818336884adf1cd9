// An open recording: the data file, opened once from its path, with the facts of its header and
// the reads of its analysed channel (the first sampled one).
//
// The object owns the file (closed when it goes; movable, not copyable). Reads are positioned
// (no shared file position), so a const Recording may be read from one thread while another
// reads its header facts. Positions count samples of the analysed channel from 0 at the start
// of the data section.
//
// Samples that are not finite (NaN, ±inf; only 4-byte real data can hold them) are read as the
// last finite sample before them, or, when the recording has none before them, as the first
// one after them (0 when it has no finite sample at all): the same continuation as past the
// end of the data, so that such a stretch never becomes an event of infinite size.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "recording/abf_header.h"
#include "recording/hum_filter.h"
#include "recording/stored_samples.h"
#include "recording/unit_labels.h"

namespace mv {

// Why a recording could not be opened: an AbfError number, and the system's errno where the
// file itself could not be opened (0 otherwise). The readers of other formats than ABF give
// their reason as text (a phrase after the file's name), which is then said instead.
struct RecordingOpenError {
    int error = 0;
    int systemError = 0;
    std::string reason;
};

// Choices made when opening: the NWB series to analyse (empty: the first voltage-clamp series
// with the series recorded with it as its sweeps).
struct RecordingChoice {
    std::string series;
};

// Where a recording holds samples that are not finite.
struct NonFiniteSamples {
    int64_t count = 0;   // samples of the analysed channel that are NaN or infinite
    int64_t first = -1;  // position of the first of them; -1 when there is none
};

class Recording {
  public:
    // Opens `path` and reads and checks its header. The format is told by the file's first
    // bytes: an HDF5 signature (NWB 2), an "ATF" first line (Axon text), else ABF. On failure
    // returns nothing with the reason in `error`; the file is not left open.
    static std::optional<Recording> open(const std::string& path, RecordingOpenError& error,
                                         const RecordingChoice& choice = {});

    Recording(Recording&& other) noexcept;
    Recording& operator=(Recording&& other) noexcept;
    Recording(const Recording&) = delete;
    Recording& operator=(const Recording&) = delete;
    ~Recording();

    const std::string& path() const { return path_; }
    // The whole header as the reader filled it (the ABF 1.x fields, whatever the version).
    const AbfHeader& header() const { return header_; }
    // The format read and what was decided about it (series or columns analysed, unit).
    const RecordingFormat& format() const { return format_; }

    int channelCount() const { return header_.nADCNumChannels; }
    int analysedChannel() const { return header_.nADCSamplingSeq[0]; }  // physical ADC number
    // The analysed channel's own sample interval in ms (the stream's interval × channels).
    float sampleIntervalMs() const {
        return header_.fADCSampleInterval * static_cast<float>(header_.nADCNumChannels) / 1000.0f;
    }
    int64_t sampleCount() const { return abfChannelSamples(header_); }  // of the analysed channel
    bool episodic() const { return header_.nOperationMode == kAbfEpisodic; }
    int32_t sweepSamples() const;  // samples of one channel per sweep (episodic recordings)
    int32_t sweepCount() const;    // sweeps (episodic recordings; see abfFrameGeometry)
    bool realSamples() const { return header_.nDataFormat != 0; }  // 4-byte reals, else int16
    // User value = count × adcScale + adcShift for 16-bit data; real data is stored in user
    // units already.
    float adcScale() const { return adcScale_; }
    float adcShift() const { return adcShift_; }
    // The factor that turns user values back into counts: adcScale, or for real data 1 when
    // adcScale is 0 or not finite.
    float countScale() const;
    // [0] the analysed channel's unit, [1] its derivative's.
    const UnitLabels& units() const { return units_; }

    // Reads samples [first, first + count) of the analysed channel, in user units, into
    // out[0 .. count-1]; the stretch must lie inside 0 .. sampleCount(). Returns how many were
    // read: fewer when the file ends early. `buffer` is scratch, grown to at most 256 KB and
    // reused; a failed allocation throws std::bad_alloc.
    int readSamples(int64_t first, int count, float* out, std::vector<unsigned char>& buffer) const;

    // The window [first, first + count) at any position, in user units: positions outside the
    // samples present repeat the nearest sample present (all raw 0 when there is none).
    void readWindow(int64_t first, int count, float* out, std::vector<unsigned char>& buffer) const;
    // The same window as stored counts: 16-bit data as stored, real data converted back with
    // round((value - adcShift) / countScale()), kept to the 16-bit range.
    // `values` is scratch like `buffer`.
    void readCountWindow(int64_t first, int count, int16_t* out, std::vector<unsigned char>& buffer,
                         std::vector<float>& values) const;

    // The mains line of the recording (measureMainsLine), measured on the first call and kept:
    // the frames of a run, on either thread, and the deconvolution all use the same.
    MainsLine mainsLine() const;

    // Blocks of the current through the hum notches of `mainsHz` with `harmonics` harmonics
    // (hum_removal.h). They depend only on their positions, so every thread and every reader may
    // share them: the last twelve kept are found by keptHumBlock (nullptr for one not kept), and
    // keepHumBlocks keeps blocks firstBlock, firstBlock + 1, ... made by a caller (a block that
    // another thread kept meanwhile stays, to the bit the same) and returns the first one.
    using HumBlock = std::shared_ptr<const std::vector<float>>;
    HumBlock keptHumBlock(double mainsHz, int harmonics, int64_t block) const;
    HumBlock keepHumBlocks(double mainsHz, int harmonics, int64_t firstBlock,
                           const std::vector<HumBlock>& made) const;

    // Counts the samples that are not finite (one pass over a recording of real samples; none
    // for 16-bit data).
    NonFiniteSamples findNonFinite() const;

  private:
    Recording() = default;
    int readRaw(int64_t first, int count, float* out, std::vector<unsigned char>& buffer,
                bool scaled) const;
    void replaceNonFinite(int64_t first, float* out, int count) const;
    float finiteNear(int64_t position) const;
    int readStored(int64_t from, int count, float* out, std::vector<unsigned char>& buffer) const;

    std::FILE* file_ = nullptr;
    int fd_ = -1;
    std::string path_;
    AbfHeader header_;
    float adcScale_ = 1.0f;
    float adcShift_ = 0.0f;
    UnitLabels units_;
    RecordingFormat format_;
    // The samples of a recording in another format than ABF (file_ is then null).
    std::shared_ptr<const StoredSamples> source_;
    struct MainsCache {
        std::mutex mutex;
        std::optional<MainsLine> line;
        struct Kept {
            double mainsHz;
            int harmonics;
            int64_t block;
            HumBlock samples;
        };
        std::vector<Kept> blocks;  // the most recent last
    };
    std::unique_ptr<MainsCache> mains_ = std::make_unique<MainsCache>();
};

}  // namespace mv
