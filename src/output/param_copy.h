// The parameter copy a run leaves beside its results (NAME_params.mvl beside NAME.PRN): the
// parameters the run used, as a parameter file, and the facts of the recording they were used
// on, so that a review of the results detects and measures as the run did and can tell results
// that belong to another recording.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "params/detect_params.h"
#include "platform/host.h"
#include "recording/recording.h"

namespace mv {

struct OutputGroup;

inline constexpr const char* kParamCopySection = "Parameters";
inline constexpr const char* kParamCopyRecording = "Recording";

// The facts of the recording a run analysed, as its parameter copy holds them.
struct RecordedOn {
    std::string file;  // the data file's name, without its folder
    int64_t samples = 0;
    int channel = 0;                // the analysed (physical) ADC channel
    int channels = 0;               // channels sampled
    float sampleIntervalUs = 0.0f;  // of the analysed channel
};

RecordedOn recordedOn(const Recording& recording);

// NAME_params.mvl for the event table NAME.PRN (everything from the last '.' of the file name
// replaced).
std::string paramCopyPath(const std::string& eventTablePath);

// The bytes of the copy: the [Parameters] section of a parameter file with every row, then
// [Recording] with the facts.
std::string paramCopyBytes(const DetectParams& params, const RecordedOn& facts);

// Writes the copy to `path` (finished into `group` when given, else put in place at once).
// Failures are shown through `host`; returns whether it was written.
bool writeParamCopy(const DetectParams& params, const RecordedOn& facts, const std::string& path,
                    OutputGroup* group, Host& host);

// Reads a copy: the parameters over the defaults, and the facts. Nothing, with `error` set,
// when the file cannot be read or holds no [Recording] section.
struct ParamCopy {
    DetectParams params;
    RecordedOn facts;
};
std::optional<ParamCopy> readParamCopy(const std::string& path, std::string& error);

}  // namespace mv

namespace mv {

// The labels of the parameter rows that decide results (not those of the display) whose values
// differ between `a` and `b` as a parameter file writes them, in table order.
std::vector<std::string> differingParams(const DetectParams& a, const DetectParams& b);

}  // namespace mv
