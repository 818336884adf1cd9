// The result names of a batch: the usual names while they are free, and the second forms and
// numbers when a name was already given to another recording or another result.
#include "output/result_names.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "output/output_names.h"
#include "support/temp_dir.h"
#include "support/test_host.h"

namespace mv {
namespace {

namespace fs = std::filesystem;

struct Claim {
    const char* data;  // relative to the test's directory
    ResultKind kind;
    const char* created;   // file name of the path created
    const char* pathLine;  // file name of the name on the path line
};

struct ResultNamesTest : ::testing::Test {
    test::TempDir dir;
    test::RecordingHost host;
    ResultNames names;

    void expectClaims(std::initializer_list<Claim> claims) {
        for (const Claim& c : claims) {
            SCOPED_TRACE(std::string(c.data) + " " + resultKindLabel(c.kind));
            const ResultFile got = claimResultFile(names, dir.file(c.data), c.kind, host);
            EXPECT_EQ(got.path.substr(fileNameStart(got.path)), c.created);
            EXPECT_EQ(got.name.substr(fileNameStart(got.name)), c.pathLine);
            // Both in the data file's folder (no output directory).
            EXPECT_EQ(got.path.substr(0, fileNameStart(got.path)),
                      dir.file(c.data).substr(0, fileNameStart(dir.file(c.data))));
        }
    }
};

TEST_F(ResultNamesTest, FreeNamesAreTheUsualOnes) {
    using K = ResultKind;
    expectClaims({
        {"08901003.abf", K::eventTable, "08901003.PRN", "08901003.PRN"},
        {"08901003.abf", K::summary, "08901S03.PRN", "08901S03.PRN"},
        {"08901003.abf", K::episodeSummary, "08901Z03.PRN", "08901Z03.PRN"},
        {"08901003.abf", K::raster, "08901W03.PRN", "08901W03.PRN"},
        {"08901003.abf", K::rasterEpisodes, "08901R03.PRN", "08901R03.PRN"},
        {"08901003.abf", K::scan, "08901003d.sca", "08901003d.sca"},
        {"cell1.abf", K::eventTable, "CELL1.PRN", "cell1.PRN"},
        {"cell1.abf", K::summary, "CESL1.PRN", "ceSl1.PRN"},
        {"ab.abf", K::summary, "SAB.PRN", "Sab.PRN"},
        {"cell1.abf", K::scan, "cell1d.sca", "cell1d.sca"},
    });
    EXPECT_EQ(names.renamed, 0);
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(ResultNamesTest, ATakenNameGetsTheSecondFormThenANumber) {
    using K = ResultKind;
    expectClaims({
        // The marker goes in front of the character it would have covered.
        {"08901003.abf", K::summary, "08901S03.PRN", "08901S03.PRN"},
        {"08901103.abf", K::summary, "08901S103.PRN", "08901S103.PRN"},
        {"08901003.abf", K::episodeSummary, "08901Z03.PRN", "08901Z03.PRN"},
        {"08901103.abf", K::episodeSummary, "08901Z103.PRN", "08901Z103.PRN"},
        {"08901103.abf", K::raster, "08901W03.PRN", "08901W03.PRN"},  // free: kept
        // Names that differ only in letter case.
        {"Cell1.abf", K::eventTable, "CELL1.PRN", "Cell1.PRN"},
        {"cell1.abf", K::eventTable, "CELL1_cell1.PRN", "cell1_cell1.PRN"},
        {"CELL1.abf", K::eventTable, "CELL1_CELL1.PRN", "CELL1_CELL1.PRN"},
        {"Cell1.abf", K::summary, "CESL1.PRN", "CeSl1.PRN"},
        {"cell1.abf", K::summary, "CESLL1.PRN", "ceSll1.PRN"},
        {"CELL1.abf", K::summary, "CESLL1_2.PRN", "CESLL1_2.PRN"},
        // Scan files keep the letter case of the data file: no clash here.
        {"Cell1.abf", K::scan, "Cell1d.sca", "Cell1d.sca"},
        {"cell1.abf", K::scan, "cell1d.sca", "cell1d.sca"},
        // A base name too short for the second form goes straight to the numbers.
        {"ab.abf", K::summary, "SAB.PRN", "Sab.PRN"},
        {"AB.abf", K::summary, "SAB_2.PRN", "SAB_2.PRN"},
    });
    EXPECT_EQ(names.renamed, 7);
    ASSERT_EQ(host.messages.size(), 7u);
    // Each renaming names both recordings, the name wanted and the name given.
    const test::Message& m = host.messages[2];
    EXPECT_EQ(m.caption, "MORVELAN");
    EXPECT_EQ(m.text, "The event table of " + dir.file("cell1.abf") +
                          " was written as CELL1_cell1.PRN: CELL1.PRN holds the event table of " +
                          dir.file("Cell1.abf") + ".");
}

TEST_F(ResultNamesTest, OneRecordingNamedTwiceKeepsItsNames) {
    std::filesystem::create_directories(dir.path / "sub");
    expectClaims({{"sub/cell1.abf", ResultKind::eventTable, "CELL1.PRN", "cell1.PRN"},
                  {"sub/../sub/./cell1.abf", ResultKind::eventTable, "CELL1.PRN", "cell1.PRN"}});
    EXPECT_EQ(names.renamed, 0);
}

TEST_F(ResultNamesTest, TheEventTableKeepsItsNameBeforeTheRecordingsOtherResults) {
    // The marker falls on an 's': the summary's usual name is the recording's own table's.
    expectClaims({{"08901s03.abf", ResultKind::eventTable, "08901S03.PRN", "08901s03.PRN"},
                  {"08901s03.abf", ResultKind::summary, "08901SS03.PRN", "08901Ss03.PRN"}});
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_NE(host.messages[0].text.find("08901S03.PRN holds the event table of " +
                                         dir.file("08901s03.abf")),
              std::string::npos);
}

TEST_F(ResultNamesTest, AnOutputDirectoryTellsSameNamesFromOtherFoldersApart) {
    names.directory = dir.file("out");
    const char* folders[] = {"a", "b", "c"};
    const char* tables[] = {"X.PRN", "X_x.PRN", "X_x_2.PRN"};
    const char* scans[] = {"xd.sca", "x_2d.sca", "x_3d.sca"};
    for (int i = 0; i < 3; ++i) {
        const std::string data = dir.file(std::string(folders[i]) + "/x.abf");
        const ResultFile table = claimResultFile(names, data, ResultKind::eventTable, host);
        EXPECT_EQ(table.path, dir.file("out") + "/" + tables[i]);
        const ResultFile scan = claimResultFile(names, data, ResultKind::scan, host);
        EXPECT_EQ(scan.path, dir.file("out") + "/" + scans[i]);
        EXPECT_EQ(scan.name, scan.path);
    }
    // The path line names the file in the output directory.
    EXPECT_EQ(claimResultFile(names, dir.file("a/x.abf"), ResultKind::eventTable, host).name,
              dir.file("out") + "/x.PRN");
    EXPECT_EQ(names.renamed, 4);
}

TEST_F(ResultNamesTest, RelativeNamesStayTakenOnceTheFileExists) {
    // Relative names resolve against the working directory; a name must compare the same
    // before its file is created and after.
    const fs::path before = fs::current_path();
    fs::current_path(dir.path);
    const ResultFile first = claimResultFile(names, "08901003.abf", ResultKind::summary, host);
    test::writeFileBytes(dir.file(first.path), "written\r\n");
    const ResultFile second = claimResultFile(names, "08901103.abf", ResultKind::summary, host);
    fs::current_path(before);
    EXPECT_EQ(first.path, "08901S03.PRN");
    EXPECT_EQ(second.path, "08901S103.PRN");
}

}  // namespace
}  // namespace mv
