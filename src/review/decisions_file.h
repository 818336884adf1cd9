// The record of a review beside the results (NAME_review.tsv): one line per decided or added
// event, tab-separated: event time in seconds, status, "added" or "detected", and the UTC time
// of the decision; under a header line. Lines end in CR LF like the other result files.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "review/review_model.h"

namespace mv {

inline constexpr const char* kDecisionsHeader = "event time (s)\tstatus\torigin\tdecided";

struct Decision {
    double timeS = 0.0;
    EventStatus status = EventStatus::detected;
    bool added = false;
    std::string decidedAt;

    bool operator==(const Decision&) const = default;
};

// The decisions of `model`: every event that was decided or added, in time order.
std::vector<Decision> decisionsOf(const ReviewModel& model);

// The file's text ('\n' line ends; the writer makes them CR LF).
std::string decisionsText(const std::vector<Decision>& decisions);

// Nothing, with `error` naming the line and what is wrong, when the text is not a decisions file.
std::optional<std::vector<Decision>> parseDecisions(const std::string& bytes, std::string& error);

// NAME_review.tsv for the event table NAME.PRN.
std::string decisionsPath(const std::string& eventTablePath);

// The time now, as the decisions file writes it ("2026-12-15T16:04:05Z").
std::string utcNow();

}  // namespace mv
