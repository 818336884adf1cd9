/*
 * Turns a run's parameters and the facts of its recording into INI text and back, and compares two
 * parameter sets by their written form. All three jobs bind a parameter table to a DetectParams,
 * whose fields the table's rows point at, so the parameter section is written from and read into
 * that object. Reading refuses a copy at the first thing that does not hold, so a caller gets
 * either a checked copy or an error text.
 */
#include "output/param_copy.h"

#include <cerrno>
#include <cmath>
#include <cstring>

#include "base/c_number.h"
#include "base/path_names.h"
#include "params/dialog_descriptor.h"
#include "params/param_files.h"
#include "params/param_table.h"
#include "platform/atomic_file.h"
#include "platform/ini_file.h"

namespace mv {

namespace {

// The parameter table bound to `params`.
struct BoundTable {
    // The rows hold pointers into the bound object, so that object must outlive this table and
    // stay where it is.
    DialogSpec dialog;
    ParamEntry rows[kParamRows];
    PageLayout pages;
    bool ok = false;
    explicit BoundTable(DetectParams& params) {
        // Building the table over a copy cannot fail on the program's own table.
        NullHost quiet;
        ok = buildParamTable(dialog, params, rows, pages, quiet) == 1;
    }
};

}  // namespace

RecordedOn recordedOn(const Recording& recording) {
    RecordedOn facts;
    facts.file = afterLastSeparator(recording.path());
    facts.samples = recording.sampleCount();
    facts.channel = recording.analysedChannel();
    facts.channels = recording.channelCount();
    // Milliseconds to microseconds: 0.1 ms is kept as 100.
    facts.sampleIntervalUs = recording.sampleIntervalMs() * 1000.0f;
    return facts;
}

std::string paramCopyPath(const std::string& eventTablePath) {
    std::string base = eventTablePath;
    const auto dot = base.rfind('.');
    // A '.' before the file name belongs to a folder and is left alone: "run.3/cell" gives
    // "run.3/cell_params.mvl".
    if (dot != std::string::npos && dot >= fileNameStart(base)) base.resize(dot);
    return base + "_params.mvl";
}

std::string paramCopyBytes(const DetectParams& inEffect, const RecordedOn& facts) {
    // The table binds to an object it could write to, so it gets a copy and the caller's
    // parameters stay untouched.
    DetectParams params = inEffect;
    BoundTable table(params);
    IniFile ini;
    if (table.ok) {
        putParamSection(ini, kParamCopySection, table.dialog);
        // Reals in full, so that reading the copy gives back the very values the run used.
        for (int i = 0; i < kParamRows; ++i) {
            const ParamEntry& row = table.rows[i];
            if (!row.value || !row.label || rowKind(row) != PT_REAL) continue;
            // Written under the same label as in putParamSection, so it has to come after that
            // call. Nine significant digits tell any two floats apart: the next float above 1
            // prints as 1.00000012, while six digits would read back as 1.
            setIniValue(ini, kParamCopySection, row.label,
                        printG(*static_cast<const float*>(row.value), 9));
        }
    }
    setIniValue(ini, kParamCopyRecording, "File", facts.file);
    setIniValue(ini, kParamCopyRecording, "Samples", std::to_string(facts.samples));
    setIniValue(ini, kParamCopyRecording, "Channel", std::to_string(facts.channel));
    setIniValue(ini, kParamCopyRecording, "Channels", std::to_string(facts.channels));
    setIniValue(ini, kParamCopyRecording, "Sample interval (us)",
                printG(facts.sampleIntervalUs, 9));
    return iniBytes(ini);
}

bool writeParamCopy(const DetectParams& params, const RecordedOn& facts, const std::string& path,
                    OutputGroup* group, Host& host) {
    std::optional<OutputFile> file = createOutputFile(path);
    if (!file) {
        // The text comes from errno, so no call that may change it belongs between
        // createOutputFile and this line.
        errorBox(host,
                 "Couldn't open the output file: " + path + " (" + std::strerror(errno) + ").");
        return false;
    }
    const std::string bytes = paramCopyBytes(params, facts);
    writeBytes(*file, bytes.data(), bytes.size());
    // Must be set before finishOutputFile, because the group decides whether the file waits for
    // the recording's other results or is put in place at once.
    file->group = group;
    return finishOutputFile(*file, host);
}

std::optional<ParamCopy> readParamCopy(const std::string& path, std::string& error) {
    IniFile ini;
    const IniLoad load = readIniFile(path, ini, &error);
    if (load == IniLoad::missing) {
        error = "no such file";
        return std::nullopt;
    }
    // The file exists but could not be read; the error text is left to readIniFile, which was
    // given `error`.
    if (load != IniLoad::read) return std::nullopt;
    const auto samples = iniValue(ini, kParamCopyRecording, "Samples");
    const auto channel = iniValue(ini, kParamCopyRecording, "Channel");
    const auto interval = iniValue(ini, kParamCopyRecording, "Sample interval (us)");
    // Checked before the parameters, so an ordinary parameter file without these facts is refused
    // for that reason and not for one of its values.
    if (!samples || !channel || !interval) {
        error = "it holds no [Recording] section with Samples, Channel and Sample interval (us)";
        return std::nullopt;
    }
    ParamCopy copy;
    // Bound to the result itself, so getParamSection fills copy.params directly.
    BoundTable table(copy.params);
    ParamReadNotes notes;
    notes.checkRanges = true;
    if (table.ok) getParamSection(ini, kParamCopySection, table.dialog, &notes);
    // A single complaint about a parameter refuses the whole copy; the first one becomes the error
    // text.
    if (!notes.lines.empty()) {
        error = notes.lines.front();
        return std::nullopt;
    }
    // The facts of the recording: whole numbers in their ranges and a finite interval, else the
    // copy is damaged (and would name a recording that cannot be).
    const double sampleCount = readDouble(samples->c_str());
    const double channelNumber = readDouble(channel->c_str());
    // "Channels" is not among the required keys; a copy without it counts as one channel.
    const double channelCount =
        readDouble(iniValue(ini, kParamCopyRecording, "Channels").value_or("1").c_str());
    const float intervalUs = readFloat(interval->c_str());
    // The checks run on doubles before the casts further down, since converting NaN or an
    // out-of-range value to an integer is undefined. Comparing with floor turns away fractions
    // such as 12.5.
    const auto whole = [](double v, double lo, double hi) {
        return std::isfinite(v) && v >= lo && v <= hi && v == std::floor(v);
    };
    // The upper limit lies below 2^53 (about 9.007e15), so every whole number up to it is exact in
    // a double.
    if (!whole(sampleCount, 1, 9.0e15)) {
        error = "Samples=" + *samples + ": not a count of samples";
        return std::nullopt;
    }
    // The channel is a physical number counted from 0, so it is not held against the count:
    // channel 7 with one channel sampled passes.
    if (!whole(channelNumber, 0, 65535) || !whole(channelCount, 1, 65536)) {
        error = "Channel=" + *channel + ": not a channel of a recording";
        return std::nullopt;
    }
    if (!std::isfinite(intervalUs) || !(intervalUs > 0.0f)) {
        error = "Sample interval (us)=" + *interval + ": not a sample interval";
        return std::nullopt;
    }
    copy.facts.file = iniValue(ini, kParamCopyRecording, "File").value_or("");
    copy.facts.samples = static_cast<int64_t>(sampleCount);
    copy.facts.channel = static_cast<int>(channelNumber);
    copy.facts.channels = static_cast<int>(channelCount);
    copy.facts.sampleIntervalUs = intervalUs;
    return copy;
}

}  // namespace mv

namespace mv {

std::vector<std::string> differingParams(const DetectParams& a, const DetectParams& b) {
    DetectParams ca = a, cb = b;
    BoundTable ta(ca), tb(cb);
    std::vector<std::string> out;
    if (!ta.ok || !tb.ok) return out;
    IniFile ia, ib;
    // The nine-digit rewrite of paramCopyBytes is not repeated here, so two reals that
    // putParamSection prints alike count as equal.
    putParamSection(ia, kParamCopySection, ta.dialog);
    putParamSection(ib, kParamCopySection, tb.dialog);
    // What only the display and the run's stepping use does not change a result.
    const void* shown[] = {&ca.autoScaleMode, &ca.showAxes,     &ca.showTraces,    &ca.calPosition,
                           &ca.zeroLines,     &ca.sweepDisplay, &ca.showEvents,    &ca.liveStats,
                           &ca.traceMax,      &ca.traceMin,     &ca.fileInfoLoaded};
    for (int i = 0; i < kParamRows; ++i) {
        // The addresses in `shown` lie in `ca`, so the rows must come from `ta`; the other table
        // only supplies its written values.
        const ParamEntry& row = ta.rows[i];
        if (!row.value || !row.label) continue;
        const auto* at = static_cast<const char*>(row.value);
        bool display = false;
        for (const void* f : shown) display = display || at == f;
        // The trace limits are arrays: any element of them.
        const auto* maxBegin = reinterpret_cast<const char*>(ca.traceMax);
        const auto* minBegin = reinterpret_cast<const char*>(ca.traceMin);
        display = display || (at >= maxBegin && at < maxBegin + sizeof ca.traceMax) ||
                  (at >= minBegin && at < minBegin + sizeof ca.traceMin);
        if (display) continue;
        // The values are compared as optionals, so a label written for only one of the two sets
        // also counts as a difference.
        if (iniValue(ia, kParamCopySection, row.label) !=
            iniValue(ib, kParamCopySection, row.label))
            out.emplace_back(row.label);
    }
    return out;
}

}  // namespace mv
