// The events of one analysed recording as the summaries read them. Taken from the run's event
// store by one small function, so that the rest of this layer depends on no core record.
#pragma once

#include <string>
#include <vector>

namespace mv {

struct EventTable;
struct DetectParams;
struct FrameGeometry;
class Recording;

struct SummaryEvent {
    double timeMs = 0.0;       // trigger time from the start of the recording
    float amplitudePa = 0.0f;  // signed
    float riseTimeMs = -1.0f;  // 10-90 %; -1 when not measured (likewise below)
    float halfWidthMs = -1.0f;
    float chargePaMs = -1.0f;  // pA ms = fC
    char type = '1';
};

struct RecordingEvents {
    std::string recording;      // the path as given
    double durationMs = 0.0;    // analysed
    float triggerLevel = 0.0f;  // pA/ms, signed
    int rejectedTriggers = 0;   // events the rejection rules removed
    float sampleIntervalMs = 0.0f;
    std::vector<SummaryEvent> events;  // in time order
};

// The stored events of a finished run of the opened `recording` (`frames` frames of `geometry`
// analysed with `params`).
RecordingEvents recordingEventsOf(const Recording& recording, const EventTable& table,
                                  const DetectParams& params, const FrameGeometry& geometry,
                                  int frames);

// The direction of the events: that of most amplitudes, or of the trigger when there are none.
int eventSign(const RecordingEvents& r);

}  // namespace mv
