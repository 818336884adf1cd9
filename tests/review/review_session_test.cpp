// The review of a recording's results: opened from the run's files, decided, saved, reopened,
// re-applied after a new run, reverted; the files written compared with what the run's exporter
// writes for exactly the events kept.
#include <gtest/gtest.h>

#include <filesystem>

#include "output/export_results.h"
#include "output/method_table.h"
#include "output/param_copy.h"
#include "output/scan_file.h"
#include "platform/progress_state.h"
#include "review/decisions_file.h"
#include "review/review_session.h"
#include "review_fixture.h"

namespace mv::test {
namespace {

namespace fs = std::filesystem;

// Runs the detection on a synthetic recording, then opens, decides, saves, reopens and reverts a
// review of it, comparing the files on disk and the model's events with the run's. The fixture
// leaves the run's rows in runTable and its result files beside the recording, and a session is
// opened from those files. This helper records a failure but still returns the null pointer, so
// the callers assert the result before they use it. Rows of an event table count from 1 and events
// of the model from 0, which is why indexes shift by one between the two.
std::unique_ptr<ReviewSession> open(const std::string& abf, const DetectParams& params) {
    ReviewProblem problem;
    std::unique_ptr<ReviewSession> s = openReview(abf, "", params, problem);
    EXPECT_TRUE(s) << problem.text();
    return s;
}

// The run's rows without the rows `dropped` (from 1), with `added` put in time order.
EventTable tableOf(const EventTable& run, std::vector<int> dropped, const EventRow& added) {
    // Starting from a copy of the run's table keeps whatever putRow does not write as the run left
    // it.
    EventTable t = run;
    std::vector<EventRow> rows;
    for (int i = 1; i <= run.count(); ++i) {
        if (std::find(dropped.begin(), dropped.end(), i) == dropped.end())
            rows.push_back(rowOf(run, i));
    }
    rows.push_back(added);
    // The added row stands last until this sort. The rows are then numbered anew from 1, so a
    // dropped row leaves no gap.
    std::sort(rows.begin(), rows.end(),
              [](const EventRow& a, const EventRow& b) { return a.timeMs < b.timeMs; });
    for (size_t i = 0; i < rows.size(); ++i) putRow(t, static_cast<int>(i) + 1, rows[i]);
    // Slot 0 of the times carries the number of events; with three rows dropped and one added it
    // is the run's count less two.
    t.timeMs[0] = static_cast<float>(rows.size());
    return t;
}

// Divides by the synthetic recording's interval of 0.05 ms and rounds to the nearest sample by
// adding 0.5 before the cut, which works for times from zero up. 1015 ms gives sample 20300.
int64_t sampleAt(double ms) {
    return static_cast<int64_t>(ms / 0.05 + 0.5);
}

using ReviewSessionTest = ReviewFixture;

// The parameters handed to open stand for those in the dialog. The session has to detect with the
// ones stored beside the results and report the differing one by its label, so the rows come out
// equal to the run's.
TEST_F(ReviewSessionTest, DetectsTheRunsEventsAgainWithTheStoredParameters) {
    DetectParams other = runParams;
    other.diffTrigger = -9.0f;  // the dialog holds another trigger now
    auto s = open(abf, other);
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->paramsStored);
    EXPECT_EQ(s->differingParams, std::vector<std::string>{"Diff. trigger ([+-]pa/ms)"});
    const EventTable& again = s->replay->detected();
    ASSERT_EQ(again.count(), runTable.count());
    ASSERT_EQ(s->model.size(), runTable.count());
    for (int i = 1; i <= runTable.count(); ++i) EXPECT_EQ(rowOf(again, i), rowOf(runTable, i));
}

// Asks for an event at a known onset, as adding by hand does, and expects the same row that the
// detection gave there, field for field.
TEST_F(ReviewSessionTest, AddingAtTheOnsetOfADetectedEventGivesItsRow) {
    auto s = open(abf, harness.params);
    ASSERT_TRUE(s);
    const SyntheticTrace trace = reviewTraceWithMissed();
    int compared = 0;
    for (int i = 1; i <= runTable.count(); ++i) {
        const EventRow run = rowOf(runTable, i);
        for (const SyntheticEvent& e : trace.events) {
            // An onset belongs to a row when it lies 0 to 3 ms before the row's time. The closest
            // onsets, 210 and 216 ms, are 6 ms apart, so a row cannot match two of them.
            if (e.onsetMs > run.timeMs || e.onsetMs < run.timeMs - 3.0) continue;
            std::string error;
            const std::optional<EventRow> added = s->replay->eventAt(sampleAt(e.onsetMs), error);
            ASSERT_TRUE(added) << error;
            EXPECT_EQ(*added, run) << "event " << i << " at " << run.timeMs << " ms";
            ++compared;
        }
    }
    // A row without an onset near it would pass through the loop unchecked; the equal count shows
    // that none did.
    EXPECT_EQ(compared, runTable.count());
    // The trace holds 20 events beside the small one, so this allows for two not found but fails
    // on an almost empty table.
    EXPECT_GE(compared, 18);
}

// A save may add two files here, the copy of the detected table and a decisions file with nothing
// but its header. Both are checked and taken out of the second snapshot, after which the folder
// must be equal to the first one, byte for byte.
TEST_F(ReviewSessionTest, SavingWithoutDecisionsWritesTheRunsFilesAgain) {
    const auto before = snapshot();
    auto s = open(abf, harness.params);
    ASSERT_TRUE(s);
    ReviewProblem problem;
    ASSERT_TRUE(saveReview(*s, problem)) << problem.text();
    auto after = snapshot();
    // The snapshot is keyed by bare file names, so the session's full paths are cut down to those.
    const std::string detected = fs::path(s->paths.detectedTable).filename().string();
    const std::string decisions = fs::path(s->paths.decisions).filename().string();
    EXPECT_EQ(after[detected], before.at(fs::path(table()).filename().string()));
    EXPECT_EQ(after[decisions], std::string(kDecisionsHeader) + "\r\n");
    after.erase(detected);
    after.erase(decisions);
    EXPECT_EQ(after, before);
}

// A review already decided and saved: three of the run's events rejected and the one the detector
// missed added. The tests start with the session still open and its decisions on disk.
class DecidedReview : public ReviewFixture {
  protected:
    std::unique_ptr<ReviewSession> s;
    EventRow added;
    // Rows of the run's table, counted from 1. SetUp also uses each as the last digit of the
    // seconds in its decision time, so they have to be single digits.
    std::vector<int> rejectedRows{2, 5, 9};

    void SetUp() override {
        // The base writes the recording and runs the batch, which makes the result files that open
        // reads, so it comes first.
        ReviewFixture::SetUp();
        s = open(abf, harness.params);
        ASSERT_TRUE(s);
        // The detector missed the small event.
        for (int i = 1; i <= runTable.count(); ++i)
            ASSERT_GT(std::abs(runTable.timeMs[static_cast<size_t>(i)] - kMissedOnsetMs), 5.0);
        // Rejecting before adding keeps row - 1 the right index wherever the added event is put.
        for (int row : rejectedRows)
            ASSERT_TRUE(s->model.reject(row - 1, "2026-01-01T00:00:0" + std::to_string(row) + "Z"));
        ReviewProblem problem;
        // The index returned holds for the model as it is now, so the row is copied from it at
        // once and kept for the comparison with the exporter.
        const std::optional<int> at =
            addEventAt(*s, sampleAt(kMissedOnsetMs), "2026-01-01T00:01:00Z", problem);
        ASSERT_TRUE(at) << problem.text();
        added = s->model.at(*at).row;
        ASSERT_TRUE(saveReview(*s, problem)) << problem.text();
    }
};

TEST_F(DecidedReview, TheAddedEventIsTheMissedOne) {
    EXPECT_NEAR(added.timeMs, kMissedOnsetMs, 1.5);
    EXPECT_NEAR(added.amplitudePa, kMissedAmplitudePa, 1.5);
    // Three rejected and one added: 20 detected events would leave 18.
    EXPECT_EQ(s->model.keptCount(), runTable.count() - 3 + 1);
    EXPECT_EQ(s->model.addedCount(), 1);
    EXPECT_FALSE(s->model.unsaved());
}

TEST_F(DecidedReview, SavedFilesAreTheExportersForExactlyTheKeptEvents) {
    // The run's exporter, on the run's rows less the rejected ones plus the added one, into a
    // folder of its own.
    const EventTable expected = tableOf(runTable, rejectedRows, added);
    TempDir other;
    RecordingHost host;
    ProgressState progress;
    ResultNames names;
    // Another folder keeps the exporter from overwriting the saved files that its own are compared
    // with.
    names.directory = other.path.string();
    std::vector<int32_t> episode(kEventRows), epoch(kEventRows);
    std::string error;
    // The replay is opened for the geometry and the recording that the exporters take; the rows
    // come from the expected table.
    auto replay = DetectionReplay::open(abf, runParams, error);
    ASSERT_TRUE(replay) << error;
    ASSERT_EQ(exportResults(names.directory, abf, expected, episode, epoch, runParams,
                            replay->geometry(), progress, host, &names),
              1);
    ASSERT_EQ(exportScanFile(runParams, expected, expected.count(), replay->recording(), progress,
                             host, &names),
              1);
    for (ResultKind kind : {ResultKind::eventTable, ResultKind::summary}) {
        const std::string saved = readFileBytes(usualResultFile("", abf, kind).path);
        const std::string want = readFileBytes(usualResultFile(names.directory, abf, kind).path);
        // Two empty texts would compare equal, so the exporter's file must hold something first.
        ASSERT_FALSE(want.empty());
        EXPECT_EQ(afterFirstLine(saved), afterFirstLine(want)) << resultKindLabel(kind);
    }
    EXPECT_EQ(readFileBytes(scan()),
              readFileBytes(usualResultFile(names.directory, abf, ResultKind::scan).path));
}

TEST_F(DecidedReview, TheDecisionsFileRoundTrips) {
    const std::string bytes = readFileBytes(s->paths.decisions);
    std::string error;
    const auto read = parseDecisions(bytes, error);
    ASSERT_TRUE(read) << error;
    const std::vector<Decision> made = decisionsOf(s->model);
    // Three rejections and one addition; the events left undecided have no entry.
    ASSERT_EQ(read->size(), 4u);
    ASSERT_EQ(read->size(), made.size());
    for (size_t i = 0; i < made.size(); ++i) {
        // The time went through text in seconds, so it is compared to within a microsecond, and
        // the other cells exactly.
        EXPECT_NEAR(read->at(i).timeS, made[i].timeS, 1e-6);
        EXPECT_EQ(read->at(i).status, made[i].status);
        EXPECT_EQ(read->at(i).added, made[i].added);
        EXPECT_EQ(read->at(i).decidedAt, made[i].decidedAt);
    }
    EXPECT_EQ(std::count_if(read->begin(), read->end(), [](const Decision& d) { return d.added; }),
              1);
    // Written again, the text is the same.
    std::string crlf;
    // The text ends its lines with a bare line feed and the file with \r\n, so the line feeds are
    // widened before the bytes are compared.
    for (char c : decisionsText(*read)) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    EXPECT_EQ(crlf, bytes);
}

TEST_F(DecidedReview, ReopeningShowsTheDecisions) {
    auto again = open(abf, harness.params);
    ASSERT_TRUE(again);
    // No run came between the save and this opening, so the results do not count as new and no
    // decision is left without its event.
    EXPECT_FALSE(again->rerun);
    EXPECT_TRUE(again->unmatched.empty());
    ASSERT_EQ(again->model.size(), s->model.size());
    for (int i = 0; i < s->model.size(); ++i) {
        EXPECT_EQ(again->model.at(i).status, s->model.at(i).status) << i;
        EXPECT_EQ(again->model.at(i).added, s->model.at(i).added) << i;
        EXPECT_EQ(again->model.at(i).decidedAt, s->model.at(i).decidedAt) << i;
    }
    // Saving what was reopened writes the same files.
    const auto before = snapshot();
    ReviewProblem problem;
    ASSERT_TRUE(saveReview(*again, problem)) << problem.text();
    // Comparing whole snapshots also shows that the second save left no further file behind.
    EXPECT_EQ(snapshot(), before);
}

// Decisions saved with an added event among them come back on reopening, wherever the rejected
// events lie against the added one.
struct DecisionCase {
    // Becomes the end of the test's name, so it has to be unique and free of spaces.
    const char* name;
    // A plain function pointer: the lambdas below can capture nothing, and they reach
    // kMissedOnsetMs because it is a constant at namespace scope.
    bool (*rejects)(double timeMs);  // whether the run's event at `timeMs` is rejected
    bool addMissed;
};

// EitherSideOfTheAdded rejects events between 615 and 1415 ms. EveryOtherWithoutAdding goes by the
// whole hundreds of the time: 210 gives 2 and is rejected, 130 gives 1 and is kept.
const DecisionCase kDecisionCases[] = {
    {"AllAfterTheAdded", [](double t) { return t > kMissedOnsetMs; }, true},
    {"AllBeforeTheAdded", [](double t) { return t < kMissedOnsetMs; }, true},
    {"EitherSideOfTheAdded", [](double t) { return std::abs(t - kMissedOnsetMs) < 400.0; }, true},
    {"EveryOtherWithoutAdding", [](double t) { return static_cast<int>(t / 100.0) % 2 == 0; },
     false},
};

// ReviewFixture is already a ::testing::Test, and TestWithParam would bring in a second one, so
// only the parameter interface is added.
class DecisionRoundTrip : public ReviewFixture,
                          public ::testing::WithParamInterface<DecisionCase> {};

TEST_P(DecisionRoundTrip, ReopeningKeepsEveryDecision) {
    const DecisionCase& c = GetParam();
    auto s = open(abf, harness.params);
    ASSERT_TRUE(s);
    int rejected = 0;
    // A rejected event stays in the model, so the size and the indexes stand still during the
    // loop.
    for (int i = 0; i < s->model.size(); ++i) {
        if (!c.rejects(s->model.at(i).row.timeMs)) continue;
        ASSERT_TRUE(s->model.reject(i, "2026-01-01T00:00:00Z"));
        ++rejected;
    }
    // With fewer than two rejections the case would not show how several decisions are matched to
    // their events.
    ASSERT_GE(rejected, 2);
    ReviewProblem problem;
    if (c.addMissed) {
        ASSERT_TRUE(addEventAt(*s, sampleAt(kMissedOnsetMs), "2026-01-01T00:01:00Z", problem))
            << problem.text();
    }
    ASSERT_TRUE(saveReview(*s, problem)) << problem.text();

    auto again = open(abf, harness.params);
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->unmatched.empty()) << again->unmatched.size() << " not found again";
    EXPECT_EQ(again->model.rejectedCount(), rejected);
    EXPECT_EQ(again->model.addedCount(), c.addMissed ? 1 : 0);
    // The sizes must agree before the loop, which reads both models by the same index.
    ASSERT_EQ(again->model.size(), s->model.size());
    for (int i = 0; i < s->model.size(); ++i) {
        EXPECT_EQ(again->model.at(i).status, s->model.at(i).status) << i;
        EXPECT_EQ(again->model.at(i).added, s->model.at(i).added) << i;
    }
}

// The case's name replaces the running number, so a failure ends in AllAfterTheAdded and not in 0.
INSTANTIATE_TEST_SUITE_P(Decisions, DecisionRoundTrip, ::testing::ValuesIn(kDecisionCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DecidedReview, ANewRunGetsTheDecisionsReappliedAndTheUnmatchedListed) {
    // Reject the -20 pA event too, then run again with a minimum amplitude that drops it.
    int small = -1;
    // The event is looked up by time, since its index depends on what was detected and added
    // before it. Its neighbours at 1015 and 1230 ms are far outside the 3 ms.
    for (int i = 0; i < s->model.size(); ++i)
        if (std::abs(s->model.at(i).row.timeMs - 1100.0) < 3.0) small = i;
    ASSERT_GE(small, 0);
    ASSERT_TRUE(s->model.reject(small, "2026-01-01T00:02:00Z"));
    ReviewProblem problem;
    ASSERT_TRUE(saveReview(*s, problem)) << problem.text();
    // Dating the decisions five seconds back makes them clearly older than the results of the next
    // run, even where file times are coarse.
    fs::last_write_time(s->paths.decisions,
                        fs::last_write_time(s->paths.decisions) - std::chrono::seconds(5));
    // A limit of 25 pA drops the -20 pA event and leaves those of -30 pA. The batch also refills
    // runTable, so the counts below refer to the new run.
    runBatch("Events must be larger than X pA=25");

    auto again = open(abf, harness.params);
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->rerun);
    ASSERT_EQ(again->unmatched.size(), 1u);
    EXPECT_NEAR(again->unmatched[0].timeS * 1000.0, s->model.at(small).row.timeMs, 0.01);
    // Of the four rejections one has lost its event, so three come back. The added event is in no
    // row of the new run, hence the one more in the size.
    EXPECT_EQ(again->model.rejectedCount(), 3);
    EXPECT_EQ(again->model.addedCount(), 1);
    EXPECT_EQ(again->model.size(), runTable.count() + 1);
    // The next save keeps the new run's table as the detection.
    const std::string newRun = readFileBytes(table());
    ASSERT_TRUE(saveReview(*again, problem)) << problem.text();
    EXPECT_EQ(readFileBytes(again->paths.detectedTable), newRun);
}

TEST_F(DecidedReview, RevertPutsBackTheRunsTableByteForByte) {
    const std::string runs = readFileBytes(s->paths.detectedTable);
    // The saved table has to differ from the run's at this point, or a revert that did nothing
    // would pass.
    ASSERT_NE(readFileBytes(table()), runs);
    ReviewProblem problem;
    ASSERT_TRUE(revertToDetection(*s, problem)) << problem.text();
    EXPECT_EQ(readFileBytes(table()), runs);
    EXPECT_EQ(s->model.size(), runTable.count());
    EXPECT_EQ(s->model.rejectedCount(), 0);
    // Opening again shows that the revert reached the files and not just the open model.
    auto again = open(abf, harness.params);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->model.rejectedCount(), 0);
    EXPECT_EQ(again->model.addedCount(), 0);
}

TEST_F(DecidedReview, AFolderThatCannotBeWrittenLeavesEveryFileAsItWas) {
    // One more rejection gives the save a change to write, and the model something that must still
    // count as unsaved after the failure.
    ASSERT_TRUE(s->model.reject(0, "2026-01-01T00:03:00Z"));
    const auto before = snapshot();
    // The decisions file cannot be replaced: a folder stands in its way.
    fs::remove(s->paths.decisions);
    // A folder of the same name blocks the replacement without touching access rights, which might
    // not bind the user who runs the tests.
    fs::create_directory(s->paths.decisions);
    auto expected = before;
    // The snapshot takes in regular files only, so the folder does not show up in it and the
    // decisions file's entry has to go.
    expected.erase(fs::path(s->paths.decisions).filename().string());
    ReviewProblem problem;
    EXPECT_FALSE(saveReview(*s, problem));
    EXPECT_NE(problem.reason.find(s->paths.decisions), std::string::npos) << problem.reason;
    // The table, the summary and the other results must still be those of the earlier save, with
    // no new file left among them.
    EXPECT_EQ(snapshot(), expected);
    EXPECT_TRUE(s->model.unsaved());
}

// Results that cannot be reviewed: one problem naming the file, nothing changed on disk.
// A run of both detectors: the review detects with both again, knows which found each event
// from the run's companion table before detecting, and shows those of one detector only as to
// be decided.
class BothDetectorsReview : public ReviewFixture {
  protected:
    // Takes the place of the base's SetUp instead of calling it, because the detector has to be
    // set before the batch runs.
    void SetUp() override {
        harness.set("Enable Sweep Display=0");
        harness.set("Detector:Derivative,Template deconvolution,Both,Template fit,All three=B");
        ASSERT_TRUE(writeExample(abf, reviewTraceWithMissed()));
        runBatch();
    }
    // Built from the event table's folder, so it follows the results to wherever they are put.
    std::string methods() const {
        return (fs::path(table()).parent_path() / "CELL_methods.tsv").string();
    }
};

TEST_F(BothDetectorsReview, SingleMethodEventsAreToBeDecidedAndTheCompanionFollowsTheSave) {
    const std::string runMethods = readFileBytes(methods());
    ASSERT_FALSE(runMethods.empty());
    auto s = open(abf, harness.params);
    ASSERT_TRUE(s);
    int single = 0;
    // The comparison adds 0 or 1: a foundBy of 3 stands for both detectors, and any other value
    // counts as one detector only.
    for (int i = 1; i <= runTable.count(); ++i) single += runTable.foundBy[i] != 3;
    ASSERT_GE(single, 1);  // the -4 pA event lies below the derivative's trigger
    // Known from the companion, before detection runs again.
    ASSERT_FALSE(s->replay->passDone());
    int toDecide = 0;
    for (const ReviewEvent& e : s->model.events()) toDecide += e.toBeDecided();
    EXPECT_EQ(toDecide, single);
    // Detected again with both detectors: the run's rows and methods.
    const EventTable& again = s->replay->detected();
    ASSERT_EQ(again.count(), runTable.count());
    for (int i = 1; i <= runTable.count(); ++i) {
        EXPECT_EQ(rowOf(again, i), rowOf(runTable, i)) << i;
        EXPECT_EQ(again.foundBy[i], runTable.foundBy[i]) << i;
    }
    // Saved without decisions, the companion is the run's; with one event rejected and one
    // added, it lists the kept ones and the added one as such.
    ReviewProblem problem;
    ASSERT_TRUE(saveReview(*s, problem)) << problem.text();
    EXPECT_EQ(readFileBytes(methods()), runMethods);
    int first = -1;
    // The loop stops at the first event still to be decided; without one, first stays -1 and the
    // assertion below ends the test.
    for (int i = 0; i < s->model.size() && first < 0; ++i) {
        if (s->model.at(i).toBeDecided()) first = i;
    }
    ASSERT_GE(first, 0);
    EXPECT_STREQ(statusText(s->model.at(first)), "to be decided");
    ASSERT_TRUE(s->model.reject(first, "2026-12-15T20:00:00Z"));
    EXPECT_STREQ(statusText(s->model.at(first)), "rejected");
    // The trace has no onset between 1480 and 1600 ms, so the addition does not land on an event
    // placed there.
    ASSERT_TRUE(addEventAt(*s, sampleAt(1560.0), "2026-12-15T20:00:01Z", problem))
        << problem.text();
    ASSERT_TRUE(saveReview(*s, problem)) << problem.text();
    const std::vector<FoundAt> saved = parseMethodTable(readFileBytes(methods()));
    EXPECT_EQ(static_cast<int>(saved.size()), runTable.count());  // one out, one in
    EXPECT_EQ(std::count_if(saved.begin(), saved.end(),
                            [](const FoundAt& f) { return f.foundBy == kAddedInReview; }),
              1);
}

// The file with the line that starts with `key` replaced by `line` (appended when none does).
void replaceLine(const std::string& path, const std::string& key, const std::string& line) {
    // With the line feed in the search, the key matches only at the start of a line, and never in
    // the first line of the file. Of several matches the last is taken.
    std::string bytes = readFileBytes(path);
    const auto at = bytes.rfind("\n" + key);
    if (at == std::string::npos) {
        bytes += line + "\r\n";
    } else {
        // The match is at the line feed before the line, so the text starts one further on and is
        // end - at - 1 characters long. The line's own break is kept.
        const auto end = bytes.find("\r\n", at + 1);
        bytes.replace(at + 1, end - at - 1, line);
    }
    writeFileBytes(path, bytes);
}

// The event table with the time cell of event `event` (from 1) written as `time`.
void setTimeCell(ReviewFixture& f, int event, const std::string& time) {
    std::string bytes = readFileBytes(f.table());
    size_t at = 0;
    for (int line = 0; line < event + 1; ++line) at = bytes.find('\n', at) + 1;
    // These are the starts of the second and the third cell; the time is the third and ends at the
    // next tab.
    const size_t first = bytes.find('\t', at) + 1;
    const size_t second = bytes.find('\t', first) + 1;
    const size_t end = bytes.find('\t', second);
    bytes.replace(second, end - second, time);
    writeFileBytes(f.table(), bytes);
}

// Finds the cell by the same steps as setTimeCell, so that one event's time can be given to
// another digit for digit.
std::string timeCell(ReviewFixture& f, int event) {
    const std::string bytes = readFileBytes(f.table());
    size_t at = 0;
    for (int line = 0; line < event + 1; ++line) at = bytes.find('\n', at) + 1;
    const size_t first = bytes.find('\t', at) + 1;
    const size_t second = bytes.find('\t', first) + 1;
    return bytes.substr(second, bytes.find('\t', second) - second);
}

std::string copyOf(ReviewFixture& f) {
    return paramCopyPath(f.table());
}

// One way to spoil the results after a good run, with the problem that opening them must give. The
// function gets the fixture to reach its paths and helpers.
struct BadInput {
    const char* name;
    void (*spoil)(ReviewFixture&);
    const char* file;    // the file the problem names (suffix)
    const char* reason;  // part of its reason
};

class BadResults : public ReviewFixture, public ::testing::WithParamInterface<BadInput> {};

TEST_P(BadResults, AreRefusedNamingTheFileAndChangeNothing) {
    GetParam().spoil(*this);
    // Taken after the spoiling, so it is the damaged state that opening must leave untouched.
    const auto before = snapshot();
    ReviewProblem problem;
    // Calls openReview directly, since the helper open would record the expected refusal as a
    // failure.
    EXPECT_FALSE(openReview(abf, "", harness.params, problem));
    EXPECT_TRUE(problem.file.ends_with(GetParam().file)) << problem.file;
    EXPECT_NE(problem.reason.find(GetParam().reason), std::string::npos) << problem.reason;
    EXPECT_EQ(snapshot(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Review, BadResults,
    ::testing::Values(
        BadInput{"NoResults", [](ReviewFixture& f) { fs::remove(f.table()); }, "cell.abf",
                 "has no results"},
        BadInput{"OtherRecording",
                 [](ReviewFixture& f) {
                     // The recording is replaced by one of 50000 samples, while the results beside
                     // it still come from the one of 40000.
                     SyntheticTrace longer = reviewTrace();
                     longer.sampleCount = 50000;
                     ASSERT_TRUE(writeExample(f.abf, longer));
                 },
                 ".PRN", "belong to another recording"},
        BadInput{"DamagedDecisions",
                 [](ReviewFixture& f) {
                     writeFileBytes(f.dir.file("CELL_review.tsv"),
                                    std::string(kDecisionsHeader) + "\r\n1.5\trejected\r\n");
                 },
                 "_review.tsv", "line 2: 2 cells, 4 expected"},
        BadInput{"TimePastTheEndInTheMiddle",
                 [](ReviewFixture& f) { setTimeCell(f, 3, "70.000000"); }, ".PRN", "line 6: time"},
        BadInput{"InfiniteTime", [](ReviewFixture& f) { setTimeCell(f, 3, "inf"); }, ".PRN",
                 "line 5: not an event row"},
        BadInput{"HugeTime", [](ReviewFixture& f) { setTimeCell(f, 2, "1e400"); }, ".PRN",
                 "line 4: not an event row"},
        BadInput{"TimeWithText", [](ReviewFixture& f) { setTimeCell(f, 2, "1.5xyz"); }, ".PRN",
                 "line 4: not an event row"},
        BadInput{"EqualTimes", [](ReviewFixture& f) { setTimeCell(f, 3, timeCell(f, 2)); }, ".PRN",
                 "line 5: time"},
        BadInput{"CopyOfAnotherRecording",
                 [](ReviewFixture& f) { replaceLine(copyOf(f), "File=", "File=other.abf"); },
                 ".PRN", "file other.abf, not cell.abf"},
        BadInput{"CopyWithNanTrigger",
                 [](ReviewFixture& f) {
                     // The C library reads nan as a number, and ordering comparisons with it are
                     // false, so a range test written as two comparisons need not catch it.
                     replaceLine(copyOf(f), "Diff. trigger", "Diff. trigger ([+-]pa/ms)=nan");
                 },
                 "_params.mvl", "the parameter copy is damaged: Diff. trigger"},
        BadInput{"CopyWithFrameLengthThree",
                 [](ReviewFixture& f) {
                     replaceLine(copyOf(f), "Frame length", "Frame length (samples)=3");
                 },
                 "_params.mvl", "Frame length (samples)=3"},
        BadInput{"CopyWithDamagedSamples",
                 [](ReviewFixture& f) {
                     // The lowest value of a signed 64-bit integer: it can be read without
                     // overflow, yet it is no count.
                     replaceLine(copyOf(f), "Samples=", "Samples=-9223372036854775808");
                 },
                 "_params.mvl", "Samples=-9223372036854775808: not a count"},
        BadInput{"CopyWithNanInterval",
                 [](ReviewFixture& f) {
                     replaceLine(copyOf(f), "Sample interval", "Sample interval (us)=nan");
                 },
                 "_params.mvl", "not a sample interval"},
        BadInput{"DamagedTable",
                 [](ReviewFixture& f) {
                     // Keeps the first line with its break and puts a single line after it that is
                     // neither a heading nor a row.
                     std::string t = readFileBytes(f.table());
                     writeFileBytes(f.table(), t.substr(0, t.find('\n') + 1) + "garbage\r\n");
                 },
                 ".PRN", "the event table is damaged"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace mv::test
