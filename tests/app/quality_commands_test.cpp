// --suggest and --validate as a user runs them: what they print and write, and that bad input
// ends with a message, exit status 1 and nothing written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "base/c_number.h"
#include "console_fixture.h"
#include "support/psc_train.h"

namespace mv::test {
namespace {

// Gives the recording a folder of its own, apart from dir where the tests save parameters, so that
// dataFiles shows exactly what a command left beside the recording. The member order matters: abf
// is built from data, and data from dir of the base class.
struct QualityCommands : ConsoleTest {
    std::string data = dir.file("data");
    std::string abf = data + "/train.abf";

    // Writes a train of events as the recording, creating the folder if needed. The assertion ends
    // only this method, so after a failed write the calling test goes on and fails at its own
    // checks. noiseKind 1 selects the noise with mains hum.
    void write(double seconds, int noiseKind = 0) {
        std::filesystem::create_directories(data);
        PscTrainSettings settings;
        settings.seconds = seconds;
        settings.noiseKind = noiseKind;
        settings.snrLow = 1.0;
        settings.snrHigh = 10.0;
        ASSERT_TRUE(writeSyntheticAbf(abf, makePscTrain(settings).abf));
    }
    std::vector<std::string> dataFiles() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(data)) {
            names.push_back(e.path().filename().string());
        }
        // A directory is listed in no fixed order; sorting lets the tests compare whole lists and
        // pick files by index.
        std::sort(names.begin(), names.end());
        return names;
    }
};

// The events are inward, so the trigger must be negative in the printed proposal as well as in the
// saved file; the searched texts end in the minus sign for that reason.
TEST_F(QualityCommands, SuggestPrintsAndSavesTheProposal) {
    write(20.0);
    const std::string saved = dir.file("suggested.mvl");
    const ProgramRun run = morvelan("--suggest '" + abf + "' --save-params '" + saved + "'");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("inward (falling current), certain"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\"Diff. trigger ([+-]pa/ms)\" = -"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Expected false triggers: "), std::string::npos);
    const std::string params = readFileBytes(saved);
    EXPECT_NE(params.find("Diff. trigger ([+-]pa/ms)=-"), std::string::npos) << params;
    EXPECT_NE(params.find("Duration of trigger (ms)=1\r\n"), std::string::npos) << params;
    // No hum: the [Deconvolution] section holds the method proposed, and only when it is not
    // the default derivative trigger.
    const auto proposed = run.out.find("Proposed method:      ");
    // The position is used as an offset just below, so the test must stop here if the label is not
    // found.
    ASSERT_NE(proposed, std::string::npos) << run.out;
    // 22 is the length of the label with its padding, so the comparison reads the 11 characters of
    // the method's name and the space after it. Either outcome is accepted, but the saved file
    // must agree with the one printed.
    if (run.out.compare(proposed + 22, 11, "derivative ") == 0) {
        EXPECT_EQ(params.find("[Deconvolution]"), std::string::npos) << params;
    } else {
        EXPECT_NE(params.find("Detector:Derivative,Template deconvolution,Both,Template fit,All three=T\r\n"),
                  std::string::npos)
            << params;
        EXPECT_NE(params.find("Deconvolution threshold (SD)="), std::string::npos) << params;
        EXPECT_EQ(params.find("Remove mains hum?=1"), std::string::npos) << params;
    }
    // The proposal was saved outside this folder, and nothing may have been added beside the
    // recording.
    EXPECT_EQ(dataFiles(), std::vector<std::string>{"train.abf"});
}

// Mains hum found (the coloured rig model: 50 Hz with harmonics): the proposal removes it, and
// its trigger is the one for the derivative without the hum.
TEST_F(QualityCommands, SuggestProposesHumRemovalWhenItFindsHum) {
    write(20.0, 1);
    const std::string saved = dir.file("suggested.mvl");
    const ProgramRun run = morvelan("--suggest '" + abf + "' --save-params '" + saved + "'");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The position found is where the next search starts, so the two hum settings must follow the
    // trigger that belongs to them.
    const std::size_t at = run.out.find("With the hum removed: \"Diff. trigger ([+-]pa/ms)\" = -");
    ASSERT_NE(at, std::string::npos) << run.out;
    EXPECT_NE(
        run.out.find("\"Remove mains hum?\" = 1, \"Mains frequency (Hz, 0: measure)\" = 50", at),
        std::string::npos)
        << run.out;
    const std::string params = readFileBytes(saved);
    EXPECT_NE(params.find("[Deconvolution]\r\n"), std::string::npos) << params;
    EXPECT_NE(params.find("Remove mains hum?=1\r\n"), std::string::npos) << params;
    EXPECT_NE(params.find("Mains frequency (Hz, 0: measure)=50\r\n"), std::string::npos) << params;
    // The saved trigger is the hum-free proposal, below the one printed for the hum in.
    const auto triggerAfter = [](const std::string& text, const std::string& key) {
        // Reads the number right after the key; stod stops at the first character that is not part
        // of it. A missing key gives 0, which fails the checks below, since the saved trigger must
        // be under 0 and smaller in size than the printed one.
        const std::size_t k = text.find(key);
        return k == std::string::npos ? 0.0 : std::stod(text.substr(k + key.size()));
    };
    const double saved_ = triggerAfter(params, "Diff. trigger ([+-]pa/ms)=");
    // The key includes the "Proposal:" label, because the same parameter name also stands in the
    // line for the trigger with the hum removed.
    const double withHum =
        triggerAfter(run.out, "Proposal:             \"Diff. trigger ([+-]pa/ms)\" = ");
    EXPECT_LT(saved_, 0.0);
    // Both triggers are negative, so sizes are compared: a saved -4 against a printed -6 would
    // pass, -6 against -4 would not.
    EXPECT_LT(std::abs(saved_), std::abs(withHum)) << run.out;
}

TEST_F(QualityCommands, ValidateWritesTableAndPictureBesideTheResults) {
    write(20.0);
    const std::string saved = dir.file("suggested.mvl");
    // The suggested parameters are the input of the validation that follows, so a failure here
    // ends the test.
    ASSERT_EQ(morvelan("--suggest '" + abf + "' --save-params '" + saved + "'").exitCode, 0);
    // The bytes are kept to show later that injecting events leaves the recording itself
    // unchanged.
    const std::string before = readFileBytes(abf);
    const std::string args = "--params '" + saved + "' --validate '" + abf + "' --seed 9";
    const ProgramRun first = morvelan(args);
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_NE(first.out.find("Injected:           400 events (seed 9)"), std::string::npos)
        << first.out;
    const std::vector<std::string> files = dataFiles();
    // The recording, the picture and the table. Capitals sort before small letters, so the two
    // TRAIN files come first and train.abf last.
    ASSERT_EQ(files.size(), 3u);
    // Named after the results: the event table's name with "_validation".
    EXPECT_EQ(files[0], "TRAIN_validation.png");
    EXPECT_EQ(files[1], "TRAIN_validation.tsv");
    const std::string png = data + "/" + files[0], tsv = data + "/" + files[1];
    const std::string table = readFileBytes(tsv);
    // rfind with position 0 can match only at the very start, so this asks whether the table
    // begins with these column names.
    EXPECT_EQ(table.rfind("amplitude_from_pA\tamplitude_to_pA\tinjected\tfound\trecall\t", 0), 0u);
    // Nine line breaks: the line of column names and eight more.
    EXPECT_EQ(std::count(table.begin(), table.end(), '\n'), 9);
    // A PNG file starts with one byte that is not a letter, followed by the letters PNG, hence the
    // substring from index 1.
    EXPECT_EQ(readFileBytes(png).substr(1, 3), "PNG");
    EXPECT_EQ(readFileBytes(abf), before);
    // The same seed, the same table.
    ASSERT_EQ(morvelan(args).exitCode, 0);
    // The second run writes to the same names, so this compares a newly written table with the
    // bytes read before it.
    EXPECT_EQ(readFileBytes(tsv), table);
    // With --save-params the fitted shape becomes the deconvolution template (events of the
    // train: rise 0.4 ms, decay 4 ms).
    const std::string withTemplate = dir.file("template.mvl");
    const ProgramRun saving = morvelan(args + " --save-params '" + withTemplate + "'");
    ASSERT_EQ(saving.exitCode, 0) << saving.err;
    EXPECT_NE(saving.out.find("Template:           rise "), std::string::npos) << saving.out;
    const std::string file = readFileBytes(withTemplate);
    // Reads the text between "key=" and the carriage return as a number. A missing key gives -1,
    // which lies outside both ranges accepted below, 0.3 to 0.5 and 3.6 to 4.4.
    const auto valueOf = [&](const std::string& key) {
        const auto at = file.find(key + "=");
        if (at == std::string::npos) return -1.0;
        const auto from = at + key.size() + 1;
        return readDouble(file.substr(from, file.find('\r', from) - from).c_str());
    };
    EXPECT_NE(file.find("[Deconvolution]"), std::string::npos) << file;
    EXPECT_NEAR(valueOf("Template rise tau (ms)"), 0.4, 0.1) << file;
    EXPECT_NEAR(valueOf("Template decay tau (ms)"), 4.0, 0.4) << file;
}

// With --outdir the report goes there, as the batch's results do, and nothing beside the
// recording (whose folder may be read-only).
TEST_F(QualityCommands, ValidateWritesIntoTheOutputFolder) {
    write(20.0);
    const std::string out = dir.file("results");
    // The output folder is made beforehand, outside the recording's folder, so the two can be
    // checked separately.
    std::filesystem::create_directories(out);
    const ProgramRun run = morvelan("--validate '" + abf + "' --seed 3 --outdir '" + out + "'");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(dataFiles(), std::vector<std::string>{"train.abf"});
    EXPECT_EQ(readFileBytes(out + "/TRAIN_validation.tsv").rfind("amplitude_from_pA\t", 0), 0u);
    EXPECT_EQ(readFileBytes(out + "/TRAIN_validation.png").substr(1, 3), "PNG");
}

// One command with one kind of bad recording; message is a part of the error text that must
// appear.
struct BadInput {
    const char* option;
    double seconds;  // 0: no file; below 0: a flat recording of that many seconds
    const char* message;
};

class QualityBadInput : public QualityCommands, public ::testing::WithParamInterface<BadInput> {};

TEST_P(QualityBadInput, MessageExitOneNothingWritten) {
    const BadInput c = GetParam();
    // Made even when no recording is written, because dataFiles lists this folder at the end and
    // the listing throws if it does not exist.
    std::filesystem::create_directories(data);
    if (c.seconds > 0.0) write(c.seconds);
    if (c.seconds < 0.0) {
        SyntheticTrace flat;
        // The sign only marks the kind of recording: -30 gives 30 * 20000 = 600000 samples.
        flat.sampleCount = static_cast<int64_t>(-c.seconds * 20000.0);
        flat.holdingPa = -20.0f;
        ASSERT_TRUE(writeExample(abf, flat));
    }
    const std::string saved = dir.file("never.mvl");
    const ProgramRun run =
        morvelan(std::string(c.option) + " '" + abf + "' --save-params '" + saved + "'");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(saved));
    // Where a recording was written it must be the only file, and otherwise the folder must be
    // empty, so no table or picture was left behind.
    EXPECT_EQ(dataFiles().size(), c.seconds != 0.0 ? 1u : 0u);
}

// Both commands meet each fault. Five seconds are too few where the 20 of the tests above are
// enough; the flat recording lasts 30, so its length is not what gets it refused.
INSTANTIATE_TEST_SUITE_P(Cases, QualityBadInput,
                         ::testing::Values(BadInput{"--suggest", 5.0, "too short"},
                                           BadInput{"--validate", 5.0, "too short"},
                                           BadInput{"--suggest", -30.0, "the recording is flat"},
                                           BadInput{"--validate", -30.0, "the recording is flat"},
                                           BadInput{"--suggest", 0.0, "cannot read the recording"},
                                           BadInput{"--validate", 0.0,
                                                    "cannot read the recording"}));

}  // namespace
}  // namespace mv::test
