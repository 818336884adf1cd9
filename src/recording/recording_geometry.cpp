/*
 * Fills the detection parameters from a recording's header and opens its data file for reading.
 * GetInfo settles the frame length, frame count and frame range and closes the file again.
 * OpenRecording reads the header anew, takes the frame length for episodic files from the
 * parameters, so GetInfo must run first, and leaves a FILE open in p.rec.dataFile until
 * CloseRecording. Both return 1, or 0 after telling the host the reason through reportFailure.
 */
#include "recording/recording_geometry.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <system_error>

#include "base/path_names.h"
#include "platform/host.h"
#include "recording/abf_errors.h"
#include "recording/abf_reader.h"
#include "recording/frame_traces.h"

namespace mv {

namespace {

void reportFailure(Host& host, const char* message, int error, const std::string& path) {
    // Saved first: the system's reason for a failed open (missing, no permission).
    const int systemError = errno;
    FileProblem problem{FileProblem::Kind::error, path, ""};
    if (const char* text = abfProblemText(error)) {
        problem.reason = text;
        // errno is added for these two errors alone. For others, such as a frame length refused
        // after abfClose, it may stem from an unrelated call.
        if ((error == kAbfErrOpen || error == kAbfErrDataFile) && systemError != 0) {
            problem.reason += " (" + std::generic_category().message(systemError) + ")";
        }
    } else {
        problem.reason = "cannot be read (reader error " + std::to_string(error) + ")";
    }
    char reason[512];
    if (!abfErrorText(error, path, reason, sizeof reason)) {
        std::snprintf(reason, sizeof reason, "Unknown error number: %d\r\n", error);
    }
    host.showFileProblem("Error", std::string(message) + reason, problem);
}

// The file name without directory (either separator) and without its last extension.
void setBaseName(RecordingInfo& rec, const std::string& path) {
    // "cell.01.abf" becomes "cell.01"; a name without a dot stays whole.
    std::string base = afterLastSeparator(path);
    const auto dot = base.find_last_of('.');
    if (dot != std::string::npos) base.resize(dot);
    // Leaves one byte of the zeroed array as the terminator.
    if (base.size() >= sizeof rec.fileBaseName) base.resize(sizeof rec.fileBaseName - 1);
    std::memset(rec.fileBaseName, 0, sizeof rec.fileBaseName);
    std::memcpy(rec.fileBaseName, base.data(), base.size());
}

float channelIntervalMs(const AbfHeader& h) {
    // The header's interval lies between successive values of the whole stream: 50 with 2 channels
    // gives 0.1 ms for one channel.
    return h.fADCSampleInterval * static_cast<float>(h.nADCNumChannels) / 1000.0f;
}

}  // namespace

int GetInfo(DetectParams& p, const std::string& path, Host& host) {
    AbfHeader h;
    abfInitHeader(h);
    AbfHandle handle;
    int32_t samplesPerFrame = p.frameLength;
    int32_t count = 0;
    int error = 0;
    // p is written only after the checks have passed, so a failure leaves the parameters as they
    // were.
    if (!abfOpenRead(path, handle, 0, h, samplesPerFrame, count, error)) {
        reportFailure(host, "Error opening file in GetInfo\n", error, path);
        return 0;
    }
    int32_t frameLength = p.frameLength;
    int32_t frameSamples = samplesPerFrame;
    int32_t episodic = 0;
    if (h.nOperationMode == kAbfEpisodic) {
        if (isYes(p.overrideFrameLength)) {
            // Caught here because the frame count below divides by this length.
            if (frameLength == 0) {
                abfClose(handle, error);
                reportFailure(host, "Error opening file in GetInfo\n", kAbfErrFrameLength, path);
                return 0;
            }
            // Compared as unsigned, so a negative length counts as huge and is also cut to
            // samplesPerFrame.
            if (static_cast<uint32_t>(frameLength) > static_cast<uint32_t>(samplesPerFrame)) {
                frameLength = samplesPerFrame;
            }
            frameSamples = frameLength;
            // Sweep borders are ignored and only whole frames count: 100000 samples in frames of
            // 3000 give 33, and the last 1000 belong to none.
            count = static_cast<int32_t>(abfChannelSamples(h) / frameLength);
        } else {
            episodic = 1;
            // Without the override each sweep is a frame, and the requested length is replaced in
            // the parameters too.
            frameLength = frameSamples = samplesPerFrame;
        }
    }
    setBaseName(p.rec, path);
    p.frameLength = frameLength;
    p.episodicFrames = episodic;
    p.rec.frameSamples = frameSamples;
    p.rec.frameCount = count;
    p.rec.sampleIntervalMs = channelIntervalMs(h);
    p.rec.frameDurationMs = static_cast<float>(frameSamples) * p.rec.sampleIntervalMs;
    std::snprintf(p.frameList, sizeof p.frameList, "1..%d", count);
    p.firstFrame = 1;
    p.lastFrame = count;
    abfClose(handle, error);
    return 1;
}

int OpenRecording(DetectParams& p, const std::string& path, AbfHeader& h, UnitLabels& labels,
                  Host& host) {
    // Comes first so that a file still open is not leaked and a failed call leaves dataFile null.
    CloseRecording(p);
    abfLibraryInit();
    abfInitHeader(h);
    AbfHandle handle;
    int32_t samplesPerFrame = p.frameLength;
    int32_t count = 0;
    int error = 0;
    if (!abfOpenRead(path, handle, 0, h, samplesPerFrame, count, error)) {
        reportFailure(host, "Error opening file\n", error, path);
        return 0;
    }
    // Continuous frames take the length the frame count was made with (the request capped);
    // episodic frames the parameter, which GetInfo has set.
    const int32_t frameSamples = h.nOperationMode == kAbfEpisodic ? p.frameLength : samplesPerFrame;
    // Checked before p.rec is touched, so a refused length leaves the earlier geometry in place.
    if (frameSamples < 1 || frameSamples > kAbfMaxFrameSamples) {
        abfClose(handle, error);
        reportFailure(host, "Error opening file\n", kAbfErrFrameLength, path);
        return 0;
    }
    RecordingInfo& rec = p.rec;
    rec.panelCount = 2;
    rec.frameSamples = frameSamples;
    rec.readSamples = frameSamples + kStretchExtra;
    rec.sampleIntervalMs = channelIntervalMs(h);
    rec.frameDurationMs = static_cast<float>(frameSamples) * rec.sampleIntervalMs;
    const int64_t dataStart = abfDataStart(h);
    // Held at the largest 32-bit value, since a plain narrowing of a greater offset would change
    // it to an unrelated number.
    rec.dataOffset = static_cast<int32_t>(dataStart > std::numeric_limits<int32_t>::max()
                                              ? std::numeric_limits<int32_t>::max()
                                              : dataStart);
    // Set before the next two calls, which look up the factors and the unit by it.
    p.adcChannel = h.nADCSamplingSeq[0];
    abfAdcToUserFactors(h, p.adcChannel, rec.adcScale, rec.adcShift);
    setUnitLabels(labels, h.sADCUnits[p.adcChannel]);

    // A failed close is reported but does not stop the opening: the header has already been read
    // into h.
    if (!abfClose(handle, error)) reportFailure(host, "error closing file\n", error, path);
    rec.dataFile = std::fopen(path.c_str(), "rb");
    if (!rec.dataFile) {
        // No library call may come between fopen and this one, because reportFailure takes the
        // reason from errno.
        reportFailure(host, "Error opening file\n", kAbfErrDataFile, path);
        return 0;
    }
    return 1;
}

void CloseRecording(DetectParams& p) {
    if (p.rec.dataFile) std::fclose(p.rec.dataFile);
    // Cleared so that a second call, such as the one at the start of OpenRecording, does not close
    // the file twice.
    p.rec.dataFile = nullptr;
}

}  // namespace mv
