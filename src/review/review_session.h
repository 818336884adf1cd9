// A review of one recording's results: opening them (the event table, the parameters stored
// beside them, an earlier review's decisions), the decisions, adding events, saving the result
// files again from the kept and added events, and going back to the run's detection.
//
// Files, for the event table NAME.PRN of the recording (beside it, or in the results folder):
// - NAME_params.mvl: the parameters the run used and the recording they were used on (written by
//   every run); the review detects and measures with these, not with the parameters in effect.
// - NAME_detected.PRN: the run's event table as the run wrote it, kept by the first save.
// - NAME_review.tsv: the decisions (decisions_file.h).
// Saving writes, through one output group (all files new or all as they were): the event table,
// summary statistics, episode summary and rasters and the scan file as the run wrote them (the
// same parameters decide which), the detection's copy at the first save, and the decisions.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "params/detect_params.h"
#include "platform/host.h"
#include "review/decisions_file.h"
#include "review/detection_replay.h"
#include "review/event_table_file.h"
#include "review/review_model.h"

namespace mv {

struct ReviewPaths {
    std::string recording;
    std::string directory;  // the results folder; empty: beside the recording
    std::string eventTable;
    std::string detectedTable;
    std::string decisions;
    std::string paramCopy;
    std::string methods;  // which detector found each event, after a run of both
};

ReviewPaths reviewPaths(const std::string& recording, const std::string& directory);

// Why a review could not be opened, saved or reverted: the file concerned and the reason.
struct ReviewProblem {
    std::string file;
    std::string reason;
    std::string text() const { return file + ": " + reason; }
};

struct ReviewSession {
    ReviewPaths paths;
    std::unique_ptr<DetectionReplay> replay;
    DetectParams params;        // as stored with the results (or in effect without a copy)
    bool paramsStored = false;  // read from NAME_params.mvl
    std::vector<std::string> differingParams;  // labels whose stored value is not the one in effect
    ReviewModel model;
    std::string detectionBytes;       // the run's event table as the run wrote it
    bool detectionKept = false;       // NAME_detected.PRN holds it already
    bool rerun = false;               // the run wrote the table again after the last review
    std::vector<Decision> unmatched;  // decisions that found no event when re-applied
};

// Opens the review of `recording`'s results in `directory` (empty: beside it). `inEffect` are the
// program's parameters, used only when the results have no parameter copy and to say which
// stored values differ. Nothing, with `problem` set, when there are no results, they do not
// belong to this recording, or a file is damaged; nothing on disk is changed.
std::unique_ptr<ReviewSession> openReview(const std::string& recording,
                                          const std::string& directory,
                                          const DetectParams& inEffect, ReviewProblem& problem);

// Re-applies `decisions` to the session's events: a detected event's decision goes to the
// event within 1 ms of its time (nearest first, each event once); an added one is measured again
// at its time. Those that find no event go to `session.unmatched`.
void applyDecisions(ReviewSession& session, const std::vector<Decision>& decisions);

// Adds the event the program finds at sample `place`; its position, or nothing with `problem`.
std::optional<int> addEventAt(ReviewSession& session, int64_t place, const std::string& now,
                              ReviewProblem& problem);

// The run's event store for exactly the kept and added events (time order), the episode
// columns as detection filled them. Detected events whose detection cannot be found again keep
// the values read from the table (counted in `approximate` when given).
EventTable keptEventTable(ReviewSession& session, int* approximate = nullptr);

// Saves as described above; false with `problem` set when any file could not be written (every
// file then stays as it was; the writers' messages are in the reason).
bool saveReview(ReviewSession& session, ReviewProblem& problem);

// Puts the run's detection back: the event table byte for byte as the run wrote it, the other
// result files from the detected events, the decisions cleared (an empty decisions file).
bool revertToDetection(ReviewSession& session, ReviewProblem& problem);

}  // namespace mv
