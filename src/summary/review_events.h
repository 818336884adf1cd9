// The events of a review as the summaries read them: the kept and added ones (not the
// rejected), with the recording's figures taken once from the review's session.
#pragma once

#include <vector>

#include "review/review_session.h"
#include "summary/recording_events.h"

namespace mv {

// The recording of `session` without events: path, analysed duration, trigger level and sample
// interval. Its average event reads through the recording the session holds open
// (`session.replay->recording()`).
RecordingEvents reviewedRecording(const ReviewSession& session);

// `base` with the kept and added events of `model` in time order; `modelIndex` gets each one's
// position in the model.
RecordingEvents withKeptEvents(const RecordingEvents& base, const ReviewModel& model,
                               std::vector<int>& modelIndex);

}  // namespace mv
