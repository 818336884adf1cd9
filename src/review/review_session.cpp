/*
 * Opens a review by rebuilding the run's events from its tables, laying earlier decisions over
 * them, and later writes the result files again from the events kept. openReview fills the session
 * in a fixed order: parameters, replay, stored facts, tables, decisions, detectors. Events start
 * with the rounded rows of a table, and measureDetected swaps in freshly measured rows before a
 * save or an addition. Saving and reverting collect their files in one OutputGroup, which commit
 * puts in place or abandons. The session's flags change only after that commit succeeds.
 */
#include "review/review_session.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "base/c_number.h"
#include "detect/template_events.h"
#include "detect/time_parameters.h"
#include "output/export_results.h"
#include "output/method_table.h"
#include "output/param_copy.h"
#include "output/result_names.h"
#include "output/scan_file.h"
#include "platform/atomic_file.h"
#include "platform/progress_state.h"

namespace mv {

namespace {

namespace fs = std::filesystem;

constexpr double kMatchMs = 1.0;  // decisions and detections within this are the same event

// The error_code overload keeps a failed lookup from throwing; such a path counts as absent.
bool exists(const std::string& path) {
    std::error_code ec;
    return fs::exists(path, ec);
}

// Cuts the extension, but only when the last dot lies in the file name: "out/rec.PRN" gives
// "out/rec", while "a.b/rec" comes back unchanged because its dot precedes the last slash.
std::string baseOf(const std::string& tablePath) {
    const auto dot = tablePath.rfind('.');
    const auto slash = tablePath.find_last_of("/\\");
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return tablePath;
    return tablePath.substr(0, dot);
}

std::string seconds(double ms) {
    return printG(ms / 1000.0, 7) + " s";
}

// Pairs each wanted time with the nearest free time of `have` (increasing) within `withinMs`,
// closest pairs first, one to one. Returns, per wanted time, the index in `have` or -1.
std::vector<int> matchTimes(const std::vector<double>& wanted, const std::vector<double>& have,
                            double withinMs = kMatchMs) {
    // A candidate match: w indexes the wanted times, h the available ones, both from 0.
    struct Pair {
        double distance;
        int w, h;
    };
    std::vector<Pair> pairs;
    for (size_t w = 0; w < wanted.size(); ++w) {
        // The binary search needs `have` in increasing order; both ends of the window count as
        // inside.
        auto it = std::lower_bound(have.begin(), have.end(), wanted[w] - withinMs);
        for (; it != have.end() && *it <= wanted[w] + withinMs; ++it) {
            pairs.push_back({std::abs(*it - wanted[w]), static_cast<int>(w),
                             static_cast<int>(it - have.begin())});
        }
    }
    // Taking the closest pairs first over the whole list keeps an earlier time from claiming a
    // later one's partner. With wanted 10.0 and 10.6 and only 10.4 to have, the distances are 0.4
    // and 0.2, so 10.6 gets it and 10.0 stays at -1.
    std::sort(pairs.begin(), pairs.end(),
              [](const Pair& a, const Pair& b) { return a.distance < b.distance; });
    std::vector<int> out(wanted.size(), -1);
    std::vector<char> used(have.size(), 0);
    for (const Pair& p : pairs) {
        // A pair is skipped once either side is taken, which keeps the matching one to one.
        if (out[static_cast<size_t>(p.w)] >= 0 || used[static_cast<size_t>(p.h)]) continue;
        out[static_cast<size_t>(p.w)] = p.h;
        used[static_cast<size_t>(p.h)] = 1;
    }
    return out;
}

// Reads the parameters of the replay, so the session's replay must be open before this is called.
bool twoDetectors(const ReviewSession& s) {
    return severalDetectors(s.replay->params().detector);
}

// Which detector found each event, from the companion of the event table `current` (written
// with it, line for line): known before detection runs again, so that the events to be decided
// show at once. An event of the model is a row of `current` when their times, read from the same
// text, are equal. A missing companion, or one that does not fit the table, leaves them unknown
// until detection has run.
void readFoundBy(ReviewSession& s, const std::vector<EventRow>& current) {
    // With one detector every event is that detector's: none is to be decided.
    if (!twoDetectors(s)) return;
    const std::optional<std::string> bytes = readWholeFile(s.paths.methods);
    if (!bytes) return;
    const std::vector<FoundAt> found = parseMethodTable(*bytes);
    // The companion is paired with the table by row number alone, so with different lengths no row
    // could be trusted to its partner.
    if (found.size() != current.size()) return;
    std::vector<std::pair<float, char>> byTime;
    for (size_t i = 0; i < found.size(); ++i)
        byTime.emplace_back(current[i].timeMs, found[i].foundBy);
    // Ordered by time for the binary search below; the rows of the table need not arrive sorted.
    std::sort(byTime.begin(), byTime.end());
    for (int i = 0; i < s.model.size(); ++i) {
        const ReviewEvent& e = s.model.at(i);
        // The zero beside the time sorts ahead of any positive detector code, so the search lands
        // on the first entry with exactly this time.
        const auto it =
            std::lower_bound(byTime.begin(), byTime.end(), std::make_pair(e.row.timeMs, char(0)));
        // Exact comparison of floats works here because both times were parsed from the same text.
        // Added events are passed over: keptEventTable gives them their own code.
        if (e.added || it == byTime.end() || it->first != e.row.timeMs) continue;
        // A row saved as added in review names no detector, so the event's method is left as it
        // was.
        if (it->second != kAddedInReview) s.model.setFoundBy(i, it->second);
    }
}

// Replaces every detected event's row read from the table by the row detection measures for it.
int measureDetected(ReviewSession& s) {
    const EventTable& table = s.replay->detected();
    std::vector<double> have;
    // The event store counts its rows from 1, while `have` counts from 0. Index 0 of `have` is
    // therefore row 1 of the table, which explains the + 1 wherever a match is used below.
    for (int i = 1; i <= table.count(); ++i) have.push_back(table.timeMs[static_cast<size_t>(i)]);
    std::vector<int> positions;
    std::vector<double> wanted;
    // Added events read back from a saved table: measured again at their triggers.
    for (int i = s.model.size(); i-- > 0;) {
        const ReviewEvent& e = s.model.at(i);
        if (!e.added || e.measured) continue;
        std::string error;
        const std::optional<EventRow> row =
            s.replay->eventAtTrigger(s.replay->sampleOfTime(e.row.timeMs), error);
        // When the trigger yields no event, the row from the saved table stays; this case is not
        // part of the returned count.
        if (row) s.model.setMeasuredRow(i, *row);
    }
    for (int i = 0; i < s.model.size(); ++i) {
        if (s.model.at(i).added || s.model.at(i).measured) continue;
        // positions[k] remembers which model event wanted[k] came from, since added and measured
        // events leave gaps between the two numberings.
        positions.push_back(i);
        wanted.push_back(s.model.at(i).row.timeMs);
    }
    const std::vector<int> match = matchTimes(wanted, have);
    int approximate = 0;
    // Rows are replaced from the last to the first: a new time never passes a neighbour's.
    for (size_t k = positions.size(); k-- > 0;) {
        if (match[k] < 0) {
            ++approximate;
            continue;
        }
        s.model.setMeasuredRow(positions[k], rowOf(table, match[k] + 1));
        // The method is taken from the same table row as the measurements, replacing whatever
        // readFoundBy had set from the companion file.
        if (twoDetectors(s)) {
            s.model.setFoundBy(positions[k], table.foundBy[static_cast<size_t>(match[k] + 1)]);
        }
    }
    return approximate;
}

// The outputs of `table` as the run writes them, finished into `group`. False when any failed.
bool exportInto(ReviewSession& s, const EventTable& table, OutputGroup& group, Host& host) {
    ResultNames names;
    names.directory = s.paths.directory;
    // Naming the group makes the exporters leave their finished files with it instead of putting
    // them in place one by one.
    names.group = &group;
    std::vector<int32_t> episode(kEventRows, 0), epoch(kEventRows, 0);
    ProgressState progress;
    const DetectParams& p = s.replay->params();
    bool ok = exportResults(names.directory, s.paths.recording, table, episode, epoch, p,
                            s.replay->geometry(), progress, host, &names) != 0;
    if (p.exportScan == 'Y') {
        // The scan export stands left of the && so that it runs even after the results failed. Its
        // messages are then collected too, and `ok` on the right preserves the earlier failure.
        ok = exportScanFile(p, table, table.count(), s.replay->recording(), progress, host,
                            &names) != 0 &&
             ok;
    }
    return ok;
}

// Creates one further file for the group. `text` selects writeText; otherwise the bytes are
// written with their exact length, as the copy of the run's table requires.
bool addFile(OutputGroup& group, const std::string& path, const std::string& bytes, bool text,
             Host& host) {
    std::optional<OutputFile> file = createOutputFile(path);
    if (!file) {
        host.showMessage("Error", "Couldn't open the output file: " + path + " (" +
                                      std::generic_category().message(errno) + ").");
        return false;
    }
    if (text) {
        writeText(*file, bytes);
    } else {
        writeBytes(*file, bytes.data(), bytes.size());
    }
    // Must be set before finishing: finishOutputFile looks at the file's group to decide where the
    // finished file goes.
    file->group = &group;
    return finishOutputFile(*file, host);
}

// Drops the file for `path` the group holds (its temporary file removed).
void dropHeld(OutputGroup& group, const std::string& path) {
    for (auto it = group.held.begin(); it != group.held.end(); ++it) {
        if (it->path == path) {
            // Abandoned while the entry still exists, then erased. The erase invalidates the
            // iterator, so the function returns at once.
            abandonOutputFile(*it);
            group.held.erase(it);
            return;
        }
    }
}

std::string firstSaid(const CollectingHost& host, const std::string& otherwise) {
    return host.said.empty() ? otherwise : host.said.front();
}

// Ends each save or revert. On false `problem` is filled, and callers must leave the session's
// state as it is.
bool commit(ReviewSession& s, OutputGroup& group, bool ok, CollectingHost& host,
            ReviewProblem& problem) {
    // Any message counts as a failure, even when the writers returned success. The first message
    // becomes the reason, as later ones often follow from it.
    if (!ok || !host.said.empty()) {
        abandonOutputGroup(group);
        problem = {
            s.paths.directory.empty() ? s.paths.eventTable : s.paths.directory,
            firstSaid(host, "the result files could not be written") + " Nothing was changed."};
        return false;
    }
    if (!commitOutputGroup(group, host)) {
        problem = {s.paths.eventTable,
                   firstSaid(host, "the result files could not be put in place")};
        return false;
    }
    return true;
}

}  // namespace

// The companion files take their names from the event table's path, so they always land in its
// folder. With a table "res/rec.PRN" the run's copy is "res/rec_detected.PRN" and the detector
// list "res/rec_methods.tsv".
ReviewPaths reviewPaths(const std::string& recording, const std::string& directory) {
    ReviewPaths p;
    p.recording = recording;
    p.directory = directory;
    p.eventTable = usualResultFile(directory, recording, ResultKind::eventTable).path;
    const std::string base = baseOf(p.eventTable);
    p.detectedTable = base + "_detected.PRN";
    p.decisions = decisionsPath(p.eventTable);
    p.paramCopy = paramCopyPath(p.eventTable);
    p.methods = base + "_methods.tsv";
    return p;
}

namespace {

// The parameters the results were made with: their copy when there is one, else the ones in
// effect. False, with `problem` set, when the copy is damaged.
bool readStoredParams(ReviewSession& s, const DetectParams& inEffect,
                      std::optional<ParamCopy>& copy, ReviewProblem& problem) {
    const ReviewPaths& paths = s.paths;
    // A missing copy is no error: `copy` stays empty, paramsStored stays false, and openReview
    // then has no facts to check.
    if (!exists(paths.paramCopy)) {
        s.params = inEffect;
        return true;
    }
    std::string error;
    copy = readParamCopy(paths.paramCopy, error);
    if (!copy) {
        problem = {paths.paramCopy, "the parameter copy is damaged: " + error};
        return false;
    }
    s.params = copy->params;
    s.paramsStored = true;
    return true;
}

// The copy's facts against the recording opened; and the stored parameters against the ones in
// effect, as a run would use them (time parameters clamped to the sample interval).
bool checkStoredFacts(ReviewSession& s, const ParamCopy& copy, const DetectParams& inEffect,
                      ReviewProblem& problem) {
    const RecordedOn now = recordedOn(s.replay->recording());
    const RecordedOn& was = copy.facts;
    // Every fact the copy records is compared; each one that differs is said.
    std::vector<std::string> differ;
    const std::string name = fs::path(s.replay->recording().path()).filename().string();
    // A copy without a recorded file name is accepted; the remaining facts still have to agree.
    if (!was.file.empty() && was.file != name)
        differ.push_back("file " + was.file + ", not " + name);
    if (was.samples != now.samples) {
        differ.push_back(std::to_string(was.samples) + " samples, not " +
                         std::to_string(now.samples));
    }
    if (was.channel != now.channel) {
        differ.push_back("channel " + std::to_string(was.channel) + ", not " +
                         std::to_string(now.channel));
    }
    // The interval may differ by a thousandth of the present one, which absorbs rounding in the
    // stored text: at 100 us, 100.05 passes and 100.2 does not.
    if (std::abs(was.sampleIntervalUs - now.sampleIntervalUs) > 1e-3f * now.sampleIntervalUs) {
        differ.push_back("a sample interval of " + printG(was.sampleIntervalUs, 6) + " us, not " +
                         printG(now.sampleIntervalUs, 6) + " us");
    }
    if (!differ.empty()) {
        std::string said;
        for (const std::string& d : differ) said += (said.empty() ? "" : "; ") + d;
        problem = {s.paths.eventTable,
                   "these results belong to another recording: they were made from " + said};
        return false;
    }
    // Clamping a copy of the parameters in effect keeps a value that the sample interval would
    // alter anyway from being listed as a difference. Differences found here are only noted and do
    // not stop the review.
    DetectParams effective = inEffect;
    clampTimeParameters(effective, s.replay->geometry().sampleIntervalMs);
    s.differingParams = differingParams(s.replay->params(), effective);
    return true;
}

// The decisions file, when there is one, and whether the results were made again after it.
// False, with `problem` set, when it is damaged.
bool readDecisionsFile(ReviewSession& s, std::optional<std::vector<Decision>>& decisions,
                       ReviewProblem& problem) {
    const ReviewPaths& paths = s.paths;
    // Without a file `decisions` stays empty, which differs from a file holding an empty list;
    // `rerun` also stays false.
    if (!exists(paths.decisions)) return true;
    std::string error;
    const std::optional<std::string> bytes = readWholeFile(paths.decisions);
    if (bytes) decisions = parseDecisions(*bytes, error);
    if (!bytes) error = "it cannot be read";
    if (!decisions) {
        problem = {paths.decisions, "the decisions file is damaged: " + error};
        return false;
    }
    std::error_code ec1, ec2;
    // A table newer than the decisions means a run has replaced it since. Equal times do not
    // count, and both saving and reverting add the decisions after the table so that their own
    // output does not look like a new run.
    s.rerun =
        fs::last_write_time(paths.eventTable, ec1) > fs::last_write_time(paths.decisions, ec2);
    return true;
}

// The tables belong to the recording: sweep columns as it has sweeps, no event past its end.
bool checkTablesFit(const ReviewSession& s, const std::vector<const EventTableFile*>& tables,
                    ReviewProblem& problem) {
    const double durationMs = static_cast<double>(s.replay->recording().sampleCount()) *
                              s.replay->geometry().sampleIntervalMs;
    for (const EventTableFile* f : tables) {
        if (f->episodic != s.replay->geometry().episodicFrames) {
            problem = {s.paths.eventTable,
                       std::string("these results belong to another recording: ") +
                           (f->episodic ? "they have" : "they lack") +
                           " the sweep columns of an episodic recording"};
            return false;
        }
        for (size_t i = 0; i < f->rows.size(); ++i) {
            // One millisecond of slack allows for times rounded in the table: in a recording of
            // 60000 ms an event at 60000.6 passes, one at 60001.5 is refused.
            if (f->rows[i].timeMs <= durationMs + 1.0) continue;
            problem = {f == tables.front() ? s.paths.eventTable : s.paths.detectedTable,
                       "these results belong to another recording: the event at " +
                           seconds(f->rows[i].timeMs) + " (line " + std::to_string(i + 3) +
                           ") lies past its end (" + seconds(durationMs) + ")"};
            return false;
        }
    }
    return true;
}

// The decisions over the run's events: added events read back from the saved table while it
// is the review's own (not after a new run), then the decisions applied.
void restoreDecisions(ReviewSession& s, const EventTableFile& current,
                      const std::vector<Decision>& decisions) {
    // After a new run the table holds no added events of the review, so applyDecisions measures
    // each of them again from the recording.
    if (s.rerun) {
        applyDecisions(s, decisions);
        return;
    }
    std::vector<double> have;
    for (const EventRow& r : current.rows) have.push_back(r.timeMs);
    std::vector<double> wanted;
    std::vector<const Decision*> added;
    for (const Decision& d : decisions) {
        if (!d.added) continue;
        wanted.push_back(d.timeS * 1000.0);
        added.push_back(&d);
    }
    const std::vector<int> match = matchTimes(wanted, have);
    std::vector<Decision> rest;
    std::vector<ReviewEvent> withAdded = s.model.events();
    // An added event found in the saved table is rebuilt from its row without running a
    // measurement now, which keeps opening quick; measureDetected does that later.
    for (size_t k = 0; k < added.size(); ++k) {
        if (match[k] < 0) continue;
        ReviewEvent e;
        e.row = current.rows[static_cast<size_t>(match[k])];
        // The decision's time replaces the row's, because measureDetected turns this time back
        // into the sample of the trigger. The other values are provisional, hence measured =
        // false.
        e.row.timeMs = static_cast<float>(wanted[k]);
        e.added = true;
        e.measured = false;
        e.status = added[k]->status;
        e.decidedAt = added[k]->decidedAt;
        withAdded.push_back(e);
    }
    // The model must hold these events before applyDecisions runs, as that starts from the model's
    // events.
    s.model = ReviewModel(std::move(withAdded));
    for (size_t k = 0; k < added.size(); ++k) {
        // Added decisions without a row in the table get a second chance: applyDecisions looks for
        // an event at their time in the recording.
        if (match[k] < 0) rest.push_back(*added[k]);
    }
    for (const Decision& d : decisions) {
        if (!d.added) rest.push_back(d);
    }
    applyDecisions(s, rest);
}

}  // namespace

std::unique_ptr<ReviewSession> openReview(const std::string& recording,
                                          const std::string& directory,
                                          const DetectParams& inEffect, ReviewProblem& problem) {
    auto s = std::make_unique<ReviewSession>();
    s->paths = reviewPaths(recording, directory);
    const ReviewPaths& paths = s->paths;
    if (!exists(recording)) {
        problem = {recording, "no such file"};
        return nullptr;
    }
    if (!exists(paths.eventTable)) {
        problem = {recording, "it has no results: there is no event table " + paths.eventTable +
                                  " (analyse it first, or choose the folder its results are in)"};
        return nullptr;
    }
    std::optional<ParamCopy> copy;
    // Comes before the replay is opened, because the replay is built with these parameters.
    if (!readStoredParams(*s, inEffect, copy, problem)) return nullptr;
    std::string error;
    s->replay = DetectionReplay::open(recording, s->params, error);
    if (!s->replay) {
        problem = {recording, error};
        return nullptr;
    }
    if (copy && !checkStoredFacts(*s, *copy, inEffect, problem)) return nullptr;
    std::optional<EventTableFile> current = readEventTableFile(paths.eventTable, error);
    if (!current) {
        problem = {paths.eventTable, "the event table is damaged: " + error};
        return nullptr;
    }
    std::optional<std::vector<Decision>> decisions;
    // Must precede the choice of the detection's table below, which depends on the `rerun` flag
    // set here.
    if (!readDecisionsFile(*s, decisions, problem)) return nullptr;
    std::optional<EventTableFile> detection;
    // After a new run the kept copy belongs to the previous run, so the current table is itself
    // the detection. detectionKept then stays false, and the next save writes a new copy over the
    // old one.
    if (exists(paths.detectedTable) && !s->rerun) {
        detection = readEventTableFile(paths.detectedTable, error);
        if (!detection) {
            problem = {paths.detectedTable, "the run's event table is damaged: " + error};
            return nullptr;
        }
        s->detectionKept = true;
    } else {
        detection = current;
    }
    if (!checkTablesFit(*s, {&*current, &*detection}, problem)) return nullptr;
    // Kept as raw bytes so that a save or a revert can write the run's table exactly, without
    // formatting its numbers again.
    s->detectionBytes = detection->bytes;
    std::vector<ReviewEvent> events;
    for (const EventRow& row : detection->rows) {
        ReviewEvent e;
        e.row = row;
        // Table rows carry printed values; the flag tells measureDetected to replace them.
        e.measured = false;
        events.push_back(e);
    }
    s->model = ReviewModel(std::move(events));
    if (decisions) restoreDecisions(*s, *current, *decisions);
    // Last, because restoreDecisions builds a new model and the methods have to be set on the
    // final one.
    if (severalDetectors(s->params.detector)) readFoundBy(*s, current->rows);
    return s;
}

// Works on a copy of the events and replaces the model once at the end. Decisions without an event
// are appended to `unmatched`, which is not emptied here.
void applyDecisions(ReviewSession& s, const std::vector<Decision>& decisions) {
    std::vector<ReviewEvent> events = s.model.events();
    // The detected events only, in time order (added ones sit among them), with their places.
    std::vector<std::pair<double, size_t>> detectedAt;
    for (size_t i = 0; i < events.size(); ++i) {
        if (!events[i].added) detectedAt.emplace_back(events[i].row.timeMs, i);
    }
    // matchTimes searches by bisection, so the times must be increasing; the second member carries
    // each event's place in `events` through the sort.
    std::sort(detectedAt.begin(), detectedAt.end());
    std::vector<double> have;
    for (const auto& [timeMs, at] : detectedAt) have.push_back(timeMs);
    std::vector<double> wanted;
    std::vector<const Decision*> detected;
    for (const Decision& d : decisions) {
        if (d.added) continue;
        wanted.push_back(d.timeS * 1000.0);
        detected.push_back(&d);
    }
    const std::vector<int> match = matchTimes(wanted, have);
    for (size_t k = 0; k < detected.size(); ++k) {
        if (match[k] < 0) {
            s.unmatched.push_back(*detected[k]);
            continue;
        }
        // Two steps back: the match is a place in the sorted times, and that entry holds the index
        // in `events`.
        ReviewEvent& e = events[detectedAt[static_cast<size_t>(match[k])].second];
        e.status = detected[k]->status;
        e.decidedAt = detected[k]->decidedAt;
    }
    for (const Decision& d : decisions) {
        if (!d.added) continue;
        std::string error;
        // The stored time is that of a trigger, so the event is measured at that very sample;
        // addEventAt instead lets the program look for one around the chosen place.
        const std::optional<EventRow> row =
            s.replay->eventAtTrigger(s.replay->sampleOfTime(d.timeS * 1000.0), error);
        if (!row) {
            s.unmatched.push_back(d);
            continue;
        }
        ReviewEvent e;
        e.row = *row;
        e.added = true;
        e.status = d.status;
        e.decidedAt = d.decidedAt;
        events.push_back(e);
    }
    s.model = ReviewModel(std::move(events));
}

std::optional<int> addEventAt(ReviewSession& s, int64_t place, const std::string& now,
                              ReviewProblem& problem) {
    std::string error;
    const std::optional<EventRow> row = s.replay->eventAt(place, error);
    if (!row) {
        problem = {s.paths.recording, error};
        return std::nullopt;
    }
    // Done before adding, so that the new measured time is ordered among measured times and the
    // returned position is not upset by rows changing afterwards. A failed search has already
    // returned with the model untouched.
    measureDetected(s);
    return s.model.add(*row, now);
}

EventTable keptEventTable(ReviewSession& s, int* approximate) {
    const int notFound = measureDetected(s);
    if (approximate) *approximate = notFound;
    const EventTable& detected = s.replay->detected();
    EventTable t;
    // The columns have to exist before putRow and the detector codes below are written.
    t.allocate();
    t.episodePrePa = detected.episodePrePa;
    t.episodeTriggeredPa = detected.episodeTriggeredPa;
    t.episodePostPa = detected.episodePostPa;
    t.episodeDirectPa = detected.episodeDirectPa;
    t.rejectedTriggers = detected.rejectedTriggers;
    t.detectorNote = detected.detectorNote;
    // With one detector the model keeps no method per event: all are that detector's.
    const char method = s.replay->params().detector.method;
    // Stands in for the missing per-event method; a detector setting that is neither deconvolution
    // nor template fit counts as the derivative.
    const char alone = method == kDetectDeconvolution ? kFoundByTemplate
                       : method == kDetectTemplateFit ? kFoundByFit
                                                      : kFoundByDerivative;
    int count = 0;
    for (const ReviewEvent& e : s.model.events()) {
        // Events beyond the store's capacity are left out, so the count cannot pass
        // kMaxStoredEvents.
        if (!e.kept() || count >= kMaxStoredEvents) continue;
        putRow(t, ++count, e.row);
        t.foundBy[static_cast<size_t>(count)] =
            e.added ? kAddedInReview : (twoDetectors(s) ? e.foundBy : alone);
    }
    // Element 0 holds the number of events and the rows start at 1: three kept events fill rows 1
    // to 3 and leave 3 here.
    t.timeMs[0] = static_cast<float>(count);
    return t;
}

bool saveReview(ReviewSession& s, ReviewProblem& problem) {
    const EventTable table = keptEventTable(s);
    CollectingHost host;
    OutputGroup group;
    bool ok = exportInto(s, table, group, host);
    // Skipped once the copy exists: by then the event table on disk may hold reviewed events, and
    // the copy is the remaining record of the run.
    if (ok && !s.detectionKept) {
        ok = addFile(group, s.paths.detectedTable, s.detectionBytes, false, host);
    }
    if (ok) ok = addFile(group, s.paths.decisions, decisionsText(decisionsOf(s.model)), true, host);
    if (!commit(s, group, ok, host, problem)) return false;
    // Reached only after the commit, so a failed save leaves the session still marked as unsaved
    // and its unmatched decisions still listed.
    s.detectionKept = true;
    s.rerun = false;
    s.unmatched.clear();
    s.model.markSaved();
    return true;
}

bool revertToDetection(ReviewSession& s, ReviewProblem& problem) {
    CollectingHost host;
    OutputGroup group;
    bool ok = exportInto(s, s.replay->detected(), group, host);
    if (ok) {
        // The export has already put a newly formatted event table in the group. It is dropped so
        // that the run's own bytes can take that path, leaving one file per path.
        dropHeld(group, s.paths.eventTable);
        ok = addFile(group, s.paths.eventTable, s.detectionBytes, false, host);
    }
    // An empty decisions file is written instead of deleting the old one, so the group replaces it
    // together with the tables.
    if (ok) ok = addFile(group, s.paths.decisions, decisionsText({}), true, host);
    if (!commit(s, group, ok, host, problem)) return false;
    s.model.clearDecisions();
    s.unmatched.clear();
    s.rerun = false;
    return true;
}

}  // namespace mv
