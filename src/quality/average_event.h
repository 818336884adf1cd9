// The recording's own event shape: the isolated Type I events averaged on their trigger, and a
// difference of exponentials fitted to that average (onset, rise and decay time constants), so
// that injected copies carry the shape without the residual noise of the average.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "quality/recording_analysis.h"

namespace mv {

inline constexpr int kMinAveragedEvents = 10;

// Where the isolated events are taken from: from this much before the trigger (baseline and
// pre-event stretch plus the reach of the realignment) to this much after it.
inline constexpr double kAverageBeforeMs = 7.0;
inline constexpr double kAverageAfterMs = 51.0;

// The samples of the analysed channel by position from the start of the recording: the whole
// trace in memory, or only stretches of it (the summaries read only the events' surroundings).
struct SampleSource {
    virtual ~SampleSource() = default;
    // Positions in the recording.
    virtual int64_t size() const = 0;
    // The `count` samples from position `from`, or null when they are not all at hand.
    virtual const float* span(int64_t from, int64_t count) const = 0;
};

// The whole trace; a span must end before the trace's last sample.
struct WholeTrace final : SampleSource {
    explicit WholeTrace(const std::vector<float>& current) : current_(current) {}
    int64_t size() const override { return static_cast<int64_t>(current_.size()); }
    const float* span(int64_t from, int64_t count) const override {
        if (from < 0 || from + count > size()) return nullptr;
        return current_.data() + from;
    }

  private:
    const std::vector<float>& current_;
};

// How the shared averaging runs for the summaries.
struct AverageOptions {
    // Below kMinAveragedEvents the few events are still averaged (no fit, no realignment).
    bool averageFew = false;
    // At most this many events, evenly spread over the recording; 0: all.
    int maxEvents = 0;
    // No other detection this long before an event (the tail of an event shortly before would
    // lie under the baseline and the rise); 6 ms for the injection check.
    double quietBeforeMs = 6.0;
    // Rounds of realignment on the fitted rise, each followed by a fit (1 for the injection
    // check). At an SNR of 5 the realignment follows the noise and widens the rise (by up to
    // 12 % on trains whose triggers lie within 0.1 ms SD of the onsets); 0 keeps the triggers.
    int realignRounds = 1;
    // Each event moved first to where it reaches half its peak, so that the average's rise is
    // not widened by where on the rise the trigger fell.
    bool alignOnHalfRise = false;
};

struct EventShapeFit {
    int averaged = 0;        // events in the average
    bool fallback = false;   // fewer than kMinAveragedEvents: the fallback shape
    int sign = -1;           // direction of the events
    float riseTauMs = 0.5f;  // fitted (or fallback) time constants
    float decayTauMs = 5.0f;
    float onsetMs = 0.0f;        // fitted onset relative to the trigger
    float peakPa = 0.0f;         // fitted peak of the average, signed
    std::vector<float> average;  // from -preMs to +50 ms around the (realigned) trigger, baseline 0
    std::vector<float> spread;   // SD of the events about the average, sample by sample
    float preMs = 0.0f;
    std::string name;  // how the output names the shape
};

// 10-90 % rise time of the unit difference of exponentials with these time constants.
double riseTime1090Ms(double riseTauMs, double decayTauMs);

// Averages the Type I events of `analysis` that have no other detection from 6 ms before to
// 50 ms after them, on the raw `current` (sample interval `dt`), less each one's mean from 6 to
// 3 ms before its trigger; fits the shape by least squares on a grid (onset in steps of two
// samples from 3 ms before to 0.5 ms after the trigger, 30 rise constants 0.05 .. 10 ms and 40
// decay constants 0.5 .. 200 ms, log-spaced, decay at least 1.5 × rise; then a grid of 1 % steps
// over +-20 % of the best and +-3 samples of its onset); then moves each event by
// up to 1 ms to where the rise of the fitted shape matches it best, averages and fits again (the
// trigger of a noisy event comes early or late, which smears the rise). With fewer than
// kMinAveragedEvents events the fallback is rise 0.5 ms, decay 5 ms, in the direction `sign`.
EventShapeFit averageEvent(const std::vector<float>& current, float dt,
                           const RecordingAnalysis& analysis, int sign);

// The same from any sample source, with the options of the summaries.
EventShapeFit averageEvent(const SampleSource& samples, float dt,
                           const std::vector<DetectedEvent>& events, int sign,
                           const AverageOptions& options);

// The trigger positions (samples) of the isolated Type I events that the average takes, before
// any cap on their number: what a source of stretches must hold.
std::vector<int64_t> isolatedTypeIPositions(const std::vector<DetectedEvent>& events, float dt,
                                            int64_t recordingSamples, double quietBeforeMs = 6.0);

// At most `maxEvents` of `positions`, evenly spread (all of them for 0 or fewer).
std::vector<int64_t> evenlySpread(const std::vector<int64_t>& positions, int maxEvents);

// The fitted shape at the samples of `fit.average` (zero before the fitted onset); empty for the
// fallback shape.
std::vector<float> fittedCurve(const EventShapeFit& fit, float dt);

}  // namespace mv
