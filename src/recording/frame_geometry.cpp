/*
 * Turns a recording and the detection parameters into the numbers that cut it into frames, and
 * reports through the host when that fails. Examining a recording opens it, computes its geometry
 * from the length the user asked for, and only then writes the result back into the parameters.
 * Because a recording can replace the frame length, the user's own value travels beside it and is
 * recovered before the next geometry is computed.
 */
#include "recording/frame_geometry.h"

#include <cstdio>
#include <system_error>

#include "recording/abf_errors.h"
#include "recording/abf_reader.h"

namespace mv {

// A reason already given in `error` is used as it stands; otherwise the error number is put into
// words twice, briefly for `problem` and by abfErrorText for the message shown.
void reportOpenFailure(Host& host, const char* message, const RecordingOpenError& error,
                       const std::string& path) {
    FileProblem problem{FileProblem::Kind::error, path, ""};
    if (!error.reason.empty()) {
        problem.reason = error.reason;
        host.showFileProblem("Error", std::string(message) + path + " " + error.reason, problem);
        return;
    }
    if (const char* text = abfProblemText(error.error)) {
        problem.reason = text;
        // The system's own explanation is added only for these two errors, and only when a system
        // error number was recorded.
        if ((error.error == kAbfErrOpen || error.error == kAbfErrDataFile) &&
            error.systemError != 0) {
            problem.reason += " (" + std::generic_category().message(error.systemError) + ")";
        }
    } else {
        problem.reason = "cannot be read (reader error " + std::to_string(error.error) + ")";
    }
    char reason[512];
    if (!abfErrorText(error.error, path, reason, sizeof reason)) {
        std::snprintf(reason, sizeof reason, "Unknown error number: %d\r\n", error.error);
    }
    host.showFileProblem("Error", std::string(message) + reason, problem);
}

int frameGeometry(const Recording& recording, int32_t frameLength, bool overrideFrameLength,
                  FrameGeometry& out) {
    const AbfHeader& h = recording.header();
    int32_t samplesPerFrame = frameLength;
    int32_t count = 0;
    // `samplesPerFrame` goes in as the requested length and comes back as the length to use, while
    // `frameLength` still holds the request.
    if (const int error = abfFrameGeometry(h, samplesPerFrame, count); error != kAbfOk) {
        return error;
    }
    int32_t frameSamples = samplesPerFrame;
    bool episodic = false;
    if (recording.episodic()) {
        if (overrideFrameLength) {
            // Zero has to be refused here because the length divides the sample count below.
            if (frameLength == 0) return kAbfErrFrameLength;
            // Compared unsigned, a negative length counts as a huge one and so also becomes the
            // sweep length.
            if (static_cast<uint32_t>(frameLength) > static_cast<uint32_t>(samplesPerFrame)) {
                frameLength = samplesPerFrame;
            }
            frameSamples = frameLength;
            // Frames ignore sweep borders here: 25000 channel samples at a length of 4000 give 6
            // frames, and the last 1000 samples belong to none.
            count = static_cast<int32_t>(recording.sampleCount() / frameLength);
        } else {
            episodic = true;
            frameLength = frameSamples = samplesPerFrame;
        }
    }
    if (frameSamples < 1 || frameSamples > kAbfMaxFrameSamples) return kAbfErrFrameLength;
    out.frameLength = frameLength;
    out.frameSamples = frameSamples;
    out.frameCount = count;
    out.readSamples = frameSamples + kStretchExtra;
    out.sampleIntervalMs = recording.sampleIntervalMs();
    out.frameDurationMs = static_cast<float>(frameSamples) * out.sampleIntervalMs;
    out.episodicFrames = episodic;
    return kAbfOk;
}

bool frameGeometryFor(const Recording& recording, const DetectParams& params, FrameGeometry& out,
                      Host& host, const char* message) {
    const int error =
        frameGeometry(recording, userFrameLength(params), isYes(params.overrideFrameLength), out);
    if (error == kAbfOk) return true;
    reportOpenFailure(host, message, {error, 0, {}}, recording.path());
    return false;
}

std::optional<Recording> openRecording(const std::string& path, Host& host, const char* message,
                                       const RecordingChoice& choice) {
    RecordingOpenError error;
    std::optional<Recording> recording = Recording::open(path, error, choice);
    if (!recording) reportOpenFailure(host, message, error, path);
    return recording;
}

int32_t userFrameLength(const DetectParams& params) {
    // The stored request counts only while `frameLength` still equals the held value; once the
    // user edits it, the edit wins.
    const bool held =
        params.requestedFrameLength > 0 && params.frameLength == params.heldFrameLength;
    return held ? params.requestedFrameLength : params.frameLength;
}

void adoptFrameGeometry(DetectParams& params, const FrameGeometry& geometry) {
    // Must be read before the fields below are overwritten, since it is derived from them. With
    // 5000 asked and sweeps of 10000, 5000 is kept as the request and 10000 as held, so the next
    // recording is again cut by 5000.
    const int32_t asked = userFrameLength(params);
    const bool own = geometry.frameLength != asked;
    params.requestedFrameLength = own ? asked : 0;
    params.heldFrameLength = own ? geometry.frameLength : 0;
    params.frameLength = geometry.frameLength;
    std::snprintf(params.frameList, sizeof params.frameList, "1..%d", geometry.frameCount);
    params.firstFrame = 1;
    params.lastFrame = geometry.frameCount;
}

std::optional<Recording> examineRecording(DetectParams& params, const std::string& path, Host& host,
                                          FrameGeometry* geometry) {
    static constexpr const char* kMessage = "Error opening file in GetInfo\n";
    std::optional<Recording> recording = openRecording(path, host, kMessage, {params.series});
    // A local geometry keeps both `params` and the caller's `geometry` unchanged until opening and
    // cutting have succeeded.
    FrameGeometry g;
    if (!recording || !frameGeometryFor(*recording, params, g, host, kMessage)) {
        return std::nullopt;
    }
    adoptFrameGeometry(params, g);
    if (geometry) *geometry = g;
    return recording;
}

}  // namespace mv
