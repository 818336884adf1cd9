// The deconvolution detector run over an opened recording, and the events it found handed to
// the frame-by-frame detection, which measures each at its place as it measures a trigger.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "detect/deconvolution.h"
#include "params/detect_params.h"
#include "platform/host.h"
#include "recording/recording.h"

namespace mv {

// Which method found an event (a digit of the methods table).
inline constexpr char kFoundByDerivative = 1;
inline constexpr char kFoundByTemplate = 2;
inline constexpr char kFoundByBoth = 3;
inline constexpr char kFoundByFit = 4;  // the template fit (a bit: 5, 6, 7 with the others)

// The events found by deconvolution for the run of one recording, in channel sample positions
// (increasing). With `derivativeToo` the derivative trigger runs as well and both lists are
// merged frame by frame.
struct TemplateEvents {
    std::vector<int64_t> positions;
    // The methods that found each (kFoundByTemplate, kFoundByFit or both), or empty when the
    // deconvolution found them all.
    std::vector<char> foundBy;
    bool derivativeToo = false;
    // The thresholds the recording's run used, as its output and the methods table say them
    // (one line per method).
    std::string thresholdText;
};

// "deconvolution threshold 5.21 pA (4.50 SD of the deconvolved trace's noise of 1.158 pA,
// measured where no event is)", with ", whitened from N quiet stretches of 0.2 s" when whitened:
// the trace reads in pA of an event of the template's shape.
std::string deconvolutionThresholdText(const DeconvolutionOutcome& found, float thresholdSd);

// The run's template events as the frames take them: the list, where the last frame stopped,
// and room for one frame's positions (reserved once, so that a frame allocates nothing).
struct TemplateFeed {
    const TemplateEvents* events = nullptr;
    std::size_t next = 0;
    std::vector<int> frame;
};

// The deconvolution runs on means of `deconvolutionStep` consecutive samples: its band limit
// keeps nothing beyond a few times bandHz, so a rate of kDecimatedRatePerBandHz x bandHz (2.5
// kHz for the 100 Hz default) loses nothing it uses and costs an eighth of the transforms at 20
// kHz. The events' positions stand at the middle of the samples averaged.
inline constexpr double kDecimatedRatePerBandHz = 25.0;
int deconvolutionStep(double sampleIntervalMs, float bandHz);

// Runs the deconvolution detector over `recording` with the detector settings of `params`, the
// events' direction from the sign of "Diff. trigger ([+-]pa/ms)". Memory does not grow with
// the recording (blocks); throws std::bad_alloc when a block's buffers cannot be had. With
// `readAhead` the next block is read on a second thread while one is filtered (the same result).
DeconvolutionOutcome findRecordingTemplateEvents(const Recording& recording,
                                                 const DetectParams& params,
                                                 bool readAhead = false);

// What noise alone gives the deconvolution detector over `recording` with the detector settings
// of `params` (measureDeconvolutionNoise on the same decimated trace the run deconvolves).
DeconvolutionNoise measureRecordingDeconvolutionNoise(const Recording& recording,
                                                      const DetectParams& params);

// The same for the prewhitened template fit (template_fit.h), on the same decimated trace.
DeconvolutionOutcome findRecordingFitEvents(const Recording& recording, const DetectParams& params);
DeconvolutionNoise measureRecordingFitNoise(const Recording& recording, const DetectParams& params);

// "template fit threshold 5.02 (4.50 SD of the criterion's noise of 1.05, measured where no
// event is), whitened from N quiet stretches of 0.2 s".
std::string fitThresholdText(const DeconvolutionOutcome& found, float thresholdSd);

// Two methods' events as one list: an event of `b` within `near` samples of one of `a` is that
// event's (found by both: the bits or'ed), the others are added at their place.
void mergeMethods(const std::vector<int64_t>& a, char byA, const std::vector<int64_t>& b, char byB,
                  int64_t near, std::vector<int64_t>& positions, std::vector<char>& foundBy);

// The events of the deconvolution detector for a run with `params`, when they ask for them.
// What it could not do as asked is a warning through `host` naming the file and what was done
// instead; false when the derivative trigger alone is to be used (not asked for, or nothing
// usable found).
bool templateEventsForRun(const DetectParams& params, const Recording& recording, Host& host,
                          TemplateEvents& out, bool readAhead = false);

// The frame positions (0 .. frameSamples + 2047) of the events of frame `frameNumber`.
// `first` is advanced past the events before the frame, so successive frames walk the list once;
// it is then the index of the frame's first event.
void templateEventsOfFrame(const TemplateEvents& events, int frameNumber, int frameSamples,
                           std::size_t& first, std::vector<int>& out);

}  // namespace mv
