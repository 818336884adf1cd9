/*
 * Turns the header and geometry of a recording into "key: value" text and prints it for a list of
 * files. Each file is examined on a private copy of the parameters with a host that gathers
 * messages, and those messages are folded into one error line when the examination fails. The
 * printing loop sends summaries to one stream and errors to the other, and carries on after a file
 * that fails.
 */
#include "shell/recording_summary.h"

#include <cstdarg>
#include <optional>

#include "base/c_number.h"
#include "platform/host.h"
#include "recording/abf_header.h"
#include "recording/frame_geometry.h"
#include "recording/unit_labels.h"

namespace mv {

namespace {

// The messages said, on one line: each one's lines joined by ": ", the messages by "; ".
std::string oneLine(const std::vector<std::string>& said) {
    // Two messages "Cannot open\r\nx.abf\n" and "Stopped" come out as "Cannot open: x.abf;
    // Stopped".
    std::string messages;
    for (const std::string& text : said) {
        if (!messages.empty()) messages += "; ";
        std::string line;
        for (char c : text) {
            // Dropping the carriage return lets "\r\n" count as a single line break.
            if (c == '\r') continue;
            line += c == '\n' ? std::string(": ") : std::string(1, c);
        }
        // Line breaks at the end of a message have become ": " by now. The loop takes off as many
        // as there are, so "Failed\n\n" ends as "Failed" and not as "Failed: : ".
        while (line.size() >= 2 && line.compare(line.size() - 2, 2, ": ") == 0)
            line.resize(line.size() - 2);
        messages += line;
    }
    return messages;
}

void appendLine(std::string& text, const char* format, ...) {
    // vsnprintf cuts a longer line to 599 characters plus the terminator. The newline is appended
    // afterwards, so even a cut line, such as one with a very long path, still ends properly.
    char line[600];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    text += line;
    text += '\n';
}

}  // namespace

bool describeRecording(const DetectParams& params, const std::string& path, std::string& text,
                       std::string& error) {
    // examineRecording writes the frame length and frame list into the record it is given, hence
    // the copy.
    DetectParams p = params;
    CollectingHost collect;
    FrameGeometry geometry;
    const std::optional<Recording> recording = examineRecording(p, path, collect, &geometry);
    if (!recording) {
        const std::string messages = oneLine(collect.said);
        // The host may have been told nothing, so the path stands in and the caller never prints
        // an empty reason.
        error = messages.empty() ? path + " cannot be read" : messages;
        return false;
    }
    const AbfHeader& h = recording->header();
    const UnitLabels& labels = recording->units();
    const bool int16Data = h.nDataFormat == 0;
    const char* mode = h.nOperationMode == kAbfEpisodic ? "episodic"
                       : h.nOperationMode == 3          ? "gap-free"
                                                        : "continuous";
    // Cleared only after a successful examination: on failure `text` keeps what the caller had in
    // it, just as `error` is left alone on success.
    text.clear();
    appendLine(text, "file: %s", path.c_str());
    const RecordingFormat& format = recording->format();
    appendLine(text, "format: %s", format.name.c_str());
    if (!format.analysed.empty()) {
        // Another format than ABF: what was analysed and how its unit became pA.
        appendLine(text, "analysed: %s", format.analysed.c_str());
        // A recording that is not episodic counts as one sweep.
        appendLine(text, "sweeps: %d", recording->episodic() ? recording->sweepCount() : 1);
        appendLine(text, "stored unit: %s (times %s to pA)", format.storedUnit.c_str(),
                   printG(format.unitToPa, 6).c_str());
    }
    // A non-zero first number selects the four-part ABF 2 version; with zero there, the version is
    // the header's single real number, shown with two decimals. Recordings of another format get
    // neither line.
    if (format.analysed.empty() && h.abf2Version[0] != 0) {
        appendLine(text, "file version: %d.%d.%d.%d (ABF 2)", h.abf2Version[0], h.abf2Version[1],
                   h.abf2Version[2], h.abf2Version[3]);
    } else if (format.analysed.empty()) {
        appendLine(text, "file version: %s",
                   printF(static_cast<double>(h.fFileVersionNumber), 2).c_str());
    }
    appendLine(text, "header bytes: %d", h.headerBytes);
    appendLine(text, "operation mode: %d (%s)", h.nOperationMode, mode);
    appendLine(text, "channels: %d", h.nADCNumChannels);
    appendLine(text, "analysed channel: %d", recording->analysedChannel());
    appendLine(text, "sample interval (ms): %s",
               printG(static_cast<double>(geometry.sampleIntervalMs), 6).c_str());
    appendLine(text, "frame length: %d", geometry.frameSamples);
    appendLine(text, "frame count: %d", geometry.frameCount);
    appendLine(text, "episodic frames: %d", geometry.episodicFrames ? 1 : 0);
    appendLine(text, "units: %s", labels.text[0]);
    appendLine(text, "derivative units: %s", labels.text[1]);
    appendLine(text, "scale (pA per count): %s%s",
               printG(static_cast<double>(recording->adcScale()), 7).c_str(),
               int16Data ? "" : " (not applied: the samples are reals in user units)");
    appendLine(text, "shift: %s", printG(static_cast<double>(recording->adcShift()), 6).c_str());
    appendLine(text, "data format: %s", int16Data ? "int16" : "float32");
    // The cast makes the argument match %lld, since the compiler need not check the types passed
    // to appendLine.
    appendLine(text, "data offset: %lld", static_cast<long long>(abfDataStart(h)));
    appendLine(text, "samples in the data section: %d", h.lActualAcqLength);
    appendLine(text, "samples of the analysed channel: %lld",
               static_cast<long long>(abfChannelSamples(h)));
    return true;
}

int printRecordingInfo(const DetectParams& params, const std::vector<std::string>& paths,
                       std::FILE* out, std::FILE* err) {
    // Goes to 1 at the first failure and is not reset by later files that succeed.
    int status = 0;
    bool first = true;
    for (const std::string& path : paths) {
        std::string text, error;
        if (describeRecording(params, path, text, error)) {
            // The separator is written before a summary, and only once one has been printed. For a
            // bad file followed by two good ones, `out` gets one blank line, between the good
            // ones.
            if (!first) std::fputc('\n', out);
            std::fputs(text.c_str(), out);
            first = false;
        } else {
            std::fprintf(err, "morvelan: %s\n", error.c_str());
            status = 1;
        }
    }
    std::fflush(out);
    return status;
}

}  // namespace mv
