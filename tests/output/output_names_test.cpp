/*
 * Checks how the names of result files are built from the name of a recording. The data file name
 * leads to the event table path and to the scan path, and it is the table path that is then marked
 * with a letter to name further results. The cases use both styles of path separator.
 */
#include "output/output_names.h"

#include <gtest/gtest.h>

namespace mv {
namespace {

struct NameCase {
    const char* data;
    const char* table;
    const char* summary;
    const char* scan;
};

TEST(OutputNames, FromTheDataFileName) {
    // Only the last dot of the file name starts the extension: a.b.abf has the base name a.b,
    // whose three characters make the marker replace the a.
    const NameCase cases[] = {
        {"08901003.abf", "08901003.PRN", "08901S03.PRN", "08901003d.sca"},
        {"/lab/cell1.abf", "/lab/cell1.PRN", "/lab/ceSl1.PRN", "/lab/cell1d.sca"},
        {"C:\\lab\\a.b.abf", "C:\\lab\\a.b.PRN", "C:\\lab\\S.b.PRN", "C:\\lab\\a.bd.sca"},
        // Without an extension the suffixes are appended.
        {"/lab/cell", "/lab/cell.PRN", "/lab/cSll.PRN", "/lab/celld.sca"},
        // A '.' in a directory name is not an extension.
        {"/data/run.3/cell", "/data/run.3/cell.PRN", "/data/run.3/cSll.PRN",
         "/data/run.3/celld.sca"},
        {"C:\\run.3\\cell", "C:\\run.3\\cell.PRN", "C:\\run.3\\cSll.PRN", "C:\\run.3\\celld.sca"},
        // Base names shorter than three characters keep the marker inside the file name.
        {"abc.abf", "abc.PRN", "Sbc.PRN", "abcd.sca"},
        {"ab.abf", "ab.PRN", "Sab.PRN", "abd.sca"},
        {"/d/x.abf", "/d/x.PRN", "/d/Sx.PRN", "/d/xd.sca"},
        {"/d/.abf", "/d/.PRN", "/d/S.PRN", "/d/d.sca"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data);
        // The marker covers the third character from the end of the base name: in 08901003 that is
        // index 5, which gives 08901S03.
        const std::string table = eventTablePath(c.data);
        EXPECT_EQ(table, c.table);
        EXPECT_EQ(markedPath(table, 'S'), c.summary);
        EXPECT_EQ(scanFilePath(c.data), c.scan);
    }
}

TEST(OutputNames, EachMarkerOverTheSameCharacter) {
    EXPECT_EQ(markedPath("08901003.PRN", 'Z'), "08901Z03.PRN");
    EXPECT_EQ(markedPath("08901003.PRN", 'W'), "08901W03.PRN");
    EXPECT_EQ(markedPath("08901003.PRN", 'R'), "08901R03.PRN");
}

// Covering a character loses it, so 08901003 and 08901103 would both become 08901S03. Inserting in
// front of that character keeps them apart, as 08901S103.
TEST(OutputNames, InsertedMarkerKeepsTheWholeBaseName) {
    const std::pair<const char*, const char*> cases[] = {
        {"08901103.PRN", "08901S103.PRN"},
        {"/lab/cell1.PRN", "/lab/ceSll1.PRN"},
        {"/data/run.3/cell.PRN", "/data/run.3/cSell.PRN"},
        {"abc.PRN", "Sabc.PRN"},
        {"/d/ab.PRN", "/d/Sab.PRN"},  // shorter than three: in front, as markedPath does
    };
    for (const auto& [table, inserted] : cases) {
        EXPECT_EQ(insertedMarkerPath(table, 'S'), inserted) << table;
    }
}

}  // namespace
}  // namespace mv
