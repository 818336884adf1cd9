// Where a console batch puts its results: beside each recording, or all into --outdir (for
// recordings on a read-only share), under names that never let one recording's results replace
// another's.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cctype>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/console_fixture.h"
#include "support/example_recordings.h"

namespace mv {
namespace {

namespace fs = std::filesystem;
using test::ConsoleDataTest;
using test::kTrigger;
using test::ProgramRun;

const std::string kEpisodes =
    " --set 'Output Episode Summary?=1' --set 'Output raster file?=1'"
    " --set 'Output Rasters w/ Epis?=1' --set 'Trigger delay (ms)=50'"
    " --set 'Period to Ignore (ms)=10' --set 'Trigger duration (ms)=100'";

// File name -> bytes of every file in `folder` but the recordings and the parameter copies.
std::map<std::string, std::string> resultsIn(const std::string& folder) {
    std::map<std::string, std::string> out;
    for (const auto& entry : fs::directory_iterator(folder)) {
        // Recordings, and the parameter copies (which name no path; see below) aside.
        if (entry.path().extension() == ".abf" || entry.path().extension() == ".mvl") continue;
        out[entry.path().filename().string()] = test::readFileBytes(entry.path().string());
    }
    return out;
}

std::string pathLine(const std::string& text) {
    return text.substr(0, text.find("\r\n"));
}

std::string afterPathLine(const std::string& text) {
    return text.substr(text.find("\r\n") + 2);
}

std::string upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::vector<std::string> names(const std::map<std::string, std::string>& files) {
    std::vector<std::string> out;
    for (const auto& [name, bytes] : files) out.push_back(name);
    return out;
}

struct ConsoleOutdir : ConsoleDataTest {
    void writeSet(const std::string& folder) {
        fs::create_directories(folder);
        ASSERT_TRUE(test::writeExample(folder + "/cell01.abf", test::gapFreeExample()));
        ASSERT_TRUE(test::writeExample(folder + "/quiet.abf", test::quietExample()));
        ASSERT_TRUE(test::writeExample(folder + "/sweeps.abf", test::episodicExample(),
                                       test::kEpisodicExampleSweep));
    }
};

TEST_F(ConsoleOutdir, AReadOnlyFolderWithOutdirGivesTheResultsWrittenBesideTheData) {
    // The reference: the same recordings analysed where they lie.
    const std::string beside = dir.file("beside");
    writeSet(beside);
    const std::string files = " cell01.abf quiet.abf sweeps.abf";
    ASSERT_EQ(morvelan("--quiet " + kTrigger + kEpisodes + files, beside).exitCode, 0);
    const std::map<std::string, std::string> reference = resultsIn(beside);

    writeSet(data);
    ASSERT_EQ(::chmod(data.c_str(), 0555), 0);
    const ProgramRun run = morvelan(kTrigger + kEpisodes + " --outdir ../out/nested" + files, data);
    ::chmod(data.c_str(), 0755);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(resultsIn(data).empty());  // nothing written beside the data

    const std::string out = dir.file("out/nested");  // created with its parent
    const std::map<std::string, std::string> written = resultsIn(out);
    EXPECT_EQ(names(written), names(reference));
    EXPECT_EQ(written.size(), 4u + 4u + 2u + 2u);  // PRN, S, scan each; Z, W, R for the sweeps
    for (const auto& [name, bytes] : written) {
        SCOPED_TRACE(name);
        if (name.ends_with(".sca")) {
            EXPECT_EQ(bytes, reference.at(name));  // byte for byte: no path inside
            continue;
        }
        // Byte for byte after the path line, which names the file written, as the program
        // named it (in the recording's letter case).
        EXPECT_EQ(afterPathLine(bytes), afterPathLine(reference.at(name)));
        EXPECT_EQ(upper(pathLine(bytes)), upper("../out/nested/" + name));
    }
    EXPECT_EQ(pathLine(written.at("CELL01.PRN")), "../out/nested/cell01.PRN");
    // Each event table has its parameter copy beside it.
    for (const char* copy : {"CELL01_params.mvl", "QUIET_params.mvl", "SWEEPS_params.mvl"})
        EXPECT_TRUE(fs::exists(out + "/" + copy)) << copy;
    // The closing line counts the rows of the event tables written.
    std::size_t events = 0;
    for (const char* table : {"CELL01.PRN", "QUIET.PRN", "SWEEPS.PRN"}) {
        events += test::crlfLines(written.at(table)).size() - 2;
    }
    EXPECT_NE(run.err.find("\n3 recordings analysed, 0 failed, " + std::to_string(events) +
                           " events; results in ../out/nested\n"),
              std::string::npos)
        << run.err;
}

TEST_F(ConsoleOutdir, SameNamesFromTwoFoldersAreKeptApart) {
    for (const char* folder : {"a", "b"}) {
        fs::create_directories(data + "/" + folder);
        ASSERT_TRUE(
            test::writeExample(data + "/" + folder + "/cell01.abf", test::gapFreeExample()));
    }
    const ProgramRun run =
        morvelan("--quiet " + kTrigger + " --outdir out a/cell01.abf b/cell01.abf", data);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::map<std::string, std::string> written = resultsIn(data + "/out");
    EXPECT_EQ(names(written),
              (std::vector<std::string>{"CELL01.PRN", "CELL01_cell01.PRN", "CELS01.PRN",
                                        "CELSL01.PRN", "cell01_2d.sca", "cell01d.sca"}));
    EXPECT_EQ(pathLine(written.at("CELL01_cell01.PRN")), "out/cell01_cell01.PRN");
    EXPECT_EQ(run.err,
              "morvelan: b/cell01.abf: warning: CELL01.PRN holds the event table of "
              "a/cell01.abf; event table written as CELL01_cell01.PRN\n"
              "morvelan: b/cell01.abf: warning: CELS01.PRN holds the summary statistics of "
              "a/cell01.abf; summary statistics written as CELSL01.PRN\n"
              "morvelan: b/cell01.abf: warning: cell01d.sca holds the scan file of "
              "a/cell01.abf; scan file written as cell01_2d.sca\n");
}

// The batch of the four names that clash beside their data: every result of every recording is
// there afterwards, each naming its own file, the first of each pair under its usual names, and
// each renaming said on standard error (also with --quiet) naming both recordings.
TEST_F(ConsoleOutdir, FourClashingNamesBesideTheData) {
    const std::vector<std::string> recordings = {"08901003", "08901103", "Cell1", "cell1"};
    std::string files;
    for (const std::string& name : recordings) {
        ASSERT_TRUE(test::writeExample(data + "/" + name + ".abf", test::gapFreeExample()));
        files += " " + name + ".abf";
    }
    const ProgramRun run = morvelan("--quiet " + kTrigger + files, data);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::map<std::string, std::string> written = resultsIn(data);
    // Each recording's own path line, by the file it is in.
    const std::map<std::string, std::string> expected = {
        {"08901003.PRN", "08901003.PRN"},
        {"08901S03.PRN", "08901S03.PRN"},
        {"08901003d.sca", ""},
        {"08901103.PRN", "08901103.PRN"},
        {"08901S103.PRN", "08901S103.PRN"},
        {"08901103d.sca", ""},
        {"CELL1.PRN", "Cell1.PRN"},
        {"CESL1.PRN", "CeSl1.PRN"},
        {"Cell1d.sca", ""},
        {"CELL1_cell1.PRN", "cell1_cell1.PRN"},
        {"CESLL1.PRN", "ceSll1.PRN"},
        {"cell1d.sca", ""},
    };
    EXPECT_EQ(names(written), names(expected));
    for (const auto& [name, line] : expected) {
        if (!line.empty()) {
            EXPECT_EQ(pathLine(written.at(name)), line) << name;
        }
    }
    // Copies of one recording: the same contents under each name.
    EXPECT_EQ(afterPathLine(written.at("CELL1_cell1.PRN")), afterPathLine(written.at("CELL1.PRN")));
    EXPECT_EQ(afterPathLine(written.at("08901S103.PRN")),
              afterPathLine(written.at("08901S03.PRN")));
    EXPECT_EQ(run.err,
              "morvelan: 08901103.abf: warning: 08901S03.PRN holds the summary statistics of "
              "08901003.abf; summary statistics written as 08901S103.PRN\n"
              "morvelan: cell1.abf: warning: CELL1.PRN holds the event table of Cell1.abf; "
              "event table written as CELL1_cell1.PRN\n"
              "morvelan: cell1.abf: warning: CESL1.PRN holds the summary statistics of "
              "Cell1.abf; summary statistics written as CESLL1.PRN\n");

    // Without --quiet the closing line says how many were renamed.
    const ProgramRun loud = morvelan(kTrigger + files, data);
    EXPECT_NE(loud.err.find("\n4 recordings analysed, 0 failed, 28 events; results in . (3 result "
                            "files renamed so that no recording's results replace another's)\n"),
              std::string::npos)
        << loud.err;
}

}  // namespace
}  // namespace mv
