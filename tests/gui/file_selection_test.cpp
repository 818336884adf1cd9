// The open dialog's starting folder and what its choices mean, without the dialog.
#include "app/gui/file_selection.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QString>

#include <filesystem>

#include "support/temp_dir.h"

namespace mv {
namespace {

namespace fs = std::filesystem;

TEST(NearestExistingDirectory, WalksUpToAnExistingFolder) {
    test::TempDir dir;
    fs::create_directories(dir.path / "a");
    const std::string base = dir.path.string();
    EXPECT_EQ(nearestExistingDirectory(base + "/a"), base + "/a");
    // Several missing levels and a trailing slash are climbed in one call: neither b nor c exists,
    // so base/a is the first folder found.
    EXPECT_EQ(nearestExistingDirectory(base + "/a/b/c/"), base + "/a");
    // A backslash separates folders too, so "gone" is dropped as one level and not taken as part
    // of a name.
    EXPECT_EQ(nearestExistingDirectory(base + "\\gone"), base);
    // The climb ends at the root. A name without any separator has nothing to climb to and comes
    // back unchanged, although no such folder exists.
    EXPECT_EQ(nearestExistingDirectory("/no-such-top-folder/x"), "/");
    EXPECT_EQ(nearestExistingDirectory("nothing-here"), "nothing-here");
}

TEST(SelectionFromChoice, OneFile) {
    // The folder is passed by reference: "/old" must be overwritten by the folder of the choice,
    // or kept when nothing was chosen.
    std::string dataDir = "/old";
    const FileSelection s = selectionFromChoice({"/data/cell.abf"}, dataDir);
    EXPECT_TRUE(s.singleFile);
    EXPECT_EQ(s.files, std::vector<std::string>{"/data/cell.abf"});
    EXPECT_EQ(s.title, "cell.abf");
    EXPECT_EQ(dataDir, "/data");
}

TEST(SelectionFromChoice, SeveralFiles) {
    std::string dataDir = "/old";
    const FileSelection s = selectionFromChoice({"/data/a.abf", "/data/b.dat"}, dataDir);
    EXPECT_FALSE(s.singleFile);
    EXPECT_EQ(s.files.size(), 2u);
    // With several files, firstEntry holds their common folder, without a trailing slash.
    EXPECT_EQ(s.firstEntry, "/data");
    EXPECT_EQ(dataDir, "/data");
}

TEST(SelectionFromChoice, SingleFileWithoutExtensionRunsNothing) {
    std::string dataDir = "/old";
    const FileSelection s = selectionFromChoice({"/data/cell"}, dataDir);
    EXPECT_FALSE(s.singleFile);
    EXPECT_TRUE(s.files.empty());
}

TEST(SelectionFromChoice, NothingChosen) {
    std::string dataDir = "/old";
    const FileSelection s = selectionFromChoice({}, dataDir);
    EXPECT_TRUE(s.files.empty());
    EXPECT_EQ(dataDir, "/old");
}

// The command line accepts the names the open dialog offers, and only those.
TEST(IsDataFileName, TheOpenDialogsNames) {
    // The last extension decides, so x.abf.bak is refused, and a bare "abf" has none. All-lower
    // and all-upper case pass, mixed case such as cell.Nwb does not.
    const struct {
        const char* name;
        bool accepted;
    } cases[] = {{"cell.abf", true},    {"CELL.ABF", true},   {"cell.dat", true},
                 {"/d/CELL.DAT", true}, {"x.abf.bak", false}, {"notes.txt", false},
                 {"abf", false},        {"cell.nwb", true},   {"CELL.ATF", true},
                 {"cell.h5", false},    {"cell.Nwb", false}};
    // The patterns are cut from between the filter's parentheses, so the closing one must be its
    // last character.
    const QString filter = QString::fromLatin1(kDataFileFilter);
    const QStringList patterns =
        filter.mid(filter.indexOf('(') + 1).chopped(1).split(' ', Qt::SkipEmptyParts);
    for (const auto& c : cases) {
        EXPECT_EQ(isDataFileName(c.name), c.accepted) << c.name;
        bool offered = false;
        // Wildcards are matched against the name alone, "/d/CELL.DAT" as "CELL.DAT", because *
        // does not match across a slash.
        const QString file = QString::fromLatin1(c.name).section('/', -1);
        for (const QString& p : patterns) {
            offered = offered ||
                      QRegularExpression::fromWildcard(p, Qt::CaseSensitive).match(file).hasMatch();
        }
        EXPECT_EQ(offered, c.accepted) << c.name;
    }
}

}  // namespace
}  // namespace mv
