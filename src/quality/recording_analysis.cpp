#include "quality/recording_analysis.h"

#include "detect/detect_frame.h"
#include "detect/detect_marks.h"
#include "detect/detection_state.h"
#include "detect/event_table.h"
#include "detect/template_events.h"
#include "detect/trigger_scan.h"
#include "platform/progress_state.h"
#include "quality/open_for_analysis.h"
#include "recording/frame_reader.h"
#include "recording/frame_traces.h"

namespace mv {

bool analyseRecording(const DetectParams& inEffect, const std::string& path, RecordingAnalysis& out,
                      std::string& error, Host& host) {
    DetectParams p = inEffect;
    p.sweepDisplay = 'N';
    p.showEvents = 'N';
    const std::optional<AnalysisRecording> opened = openForAnalysis(p, path, error, host);
    if (!opened) return false;
    const FrameGeometry& g = opened->geometry;
    FrameTraces traces;
    traces.allocate(g.readSamples);
    EventTable table;
    table.allocate();
    ProgressState progress;
    progress.interactive = false;
    NoMarks marks;
    DetectionState detection;  // this analysis's own, fresh
    TemplateEvents templates;
    TemplateFeed feed;
    feed.events = &templates;
    feed.frame.reserve(kMaxTriggers);
    const bool withTemplates = templateEventsForRun(p, opened->recording, host, templates);
    for (int k = 1; k <= g.frameCount; ++k) {
        if (!ReadFrame(opened->recording, g, p, k, traces)) host.beep();  // left unfiltered
        detectFrame(p, g, detection, table, traces, k, marks, progress, host,
                    withTemplates ? &feed : nullptr);
    }
    out = RecordingAnalysis{};
    out.sampleIntervalMs = g.sampleIntervalMs;
    out.frames = g.frameCount;
    const int n = table.count();
    out.events.reserve(static_cast<size_t>(n));
    for (int i = 1; i <= n; ++i) {
        const auto r = static_cast<size_t>(i);
        out.events.push_back(
            {table.timeMs[r], table.amplitudePa[r], table.riseTimeMs[r], table.eventType[r]});
    }
    return true;
}

}  // namespace mv
