/*
 * Checks the INI reader and writer, in memory and on disk. parseIni turns bytes into lines that
 * iniBytes gives back unchanged, iniValue looks a key up, and setIniValue changes or adds one line
 * and leaves the rest alone. The file tests then run the usual cycle of readIniFile, setIniValue
 * and writeIniFile in a temporary folder. They check the bytes on disk and also what must survive
 * a write: permissions, links, and a folder without leftovers.
 */
#include "platform/ini_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "support/temp_dir.h"

namespace mv {
namespace {

// The parsed form has to remember each line's own ending, a byte-order mark and a missing final
// line end. If any were normalised while parsing, saving would alter lines nobody had set.
TEST(IniFile, ParseKeepsEveryByte) {
    const std::string files[] = {
        "",
        "[A]\r\nx=1\r\n",
        "[A]\nx=1\n",
        "[A]\r\nx=1\ny=2",  // mixed ends, no final line end
        "\xEF\xBB\xBF[A]\r\n; note\r\n\r\n  x = 1 \r\n",
        "\n\n\r\n",
        "a\rb\r\n",  // a lone CR stays inside its line
    };
    for (const auto& bytes : files) EXPECT_EQ(iniBytes(parseIni(bytes)), bytes) << bytes;
}

// In `expected`, nullopt means the key is not found, while an empty string means it is there with
// nothing after the '='.
struct Lookup {
    const char* file;
    const char* section;
    const char* key;
    std::optional<std::string> expected;
};

TEST(IniFile, LooksUpLikeThePrivateProfileCalls) {
    const Lookup cases[] = {
        // Labels ending in a blank find their own lines and hand-edited ones without the blank.
        {"[Parameters]\r\nIndividual traces =1\r\n", "Parameters", "Individual traces ", "1"},
        {"[Parameters]\r\nIndividual traces=0\r\n", "Parameters", "Individual traces ", "0"},
        {"[Parameters]\r\nPSC decay complete (pA) =2.5\r\n", "Parameters",
         "PSC decay complete (pA) ", "2.5"},
        {"[Parameters]\r\nPSC decay complete (pA)=2.5\r\n", "Parameters",
         "PSC decay complete (pA) ", "2.5"},
        // Sections and keys ignore ASCII case and blanks around them.
        {"[parameters]\nAXES=1\n", "Parameters", "Axes", "1"},
        {"[ Parameters ]\n  Axes  =  1  \n", "Parameters", "Axes", "1"},
        {"\xEF\xBB\xBF[Parameters]\r\nAxes=1\r\n", "Parameters", "Axes", "1"},
        // A label is a prefix of no other: whole names only.
        {"[P]\r\nIndividual=1\r\n", "P", "Individual traces ", std::nullopt},
        {"[P]\r\nIndividual traces extra=1\r\n", "P", "Individual traces ", std::nullopt},
        // Labels with punctuation; '#' starts a key, ';' a comment.
        {"[P]\r\n# of 256pt/blocks to export=8\r\n", "P", "# of 256pt/blocks to export", "8"},
        {"[P]\r\nCal. pos. (1..25)=15\r\n", "P", "Cal. pos. (1..25)", "15"},
        {"[P]\r\nDiff. trigger ([+-]pa/ms)=-3\r\n", "P", "Diff. trigger ([+-]pa/ms)", "-3"},
        {"[P]\r\nAutomatic Vertical Scaling:All,One,Ten,Full,Same=F\r\n", "P",
         "Automatic Vertical Scaling:All,One,Ten,Full,Same", "F"},
        {"[P]\r\n% trig. level to mark event start=20\r\n", "P",
         "% trig. level to mark event start", "20"},
        {"[P]\r\n;Axes=1\r\n", "P", "Axes", std::nullopt},
        {"[P]\r\n  ; Axes=1\r\n", "P", "Axes", std::nullopt},
        // Values: everything after the first '=', blanks around removed; empty is not missing.
        {"[P]\r\nFrames=\r\n", "P", "Frames", ""},
        {"[P]\r\nFrames=1..3=4\r\n", "P", "Frames", "1..3=4"},
        {"[P]\r\nFrames\r\n", "P", "Frames", std::nullopt},
        // Keys belong to their section only; the first section and the first key win.
        {"[A]\r\nx=1\r\n[B]\r\ny=2\r\n", "A", "y", std::nullopt},
        {"x=0\r\n[A]\r\nx=1\r\n", "A", "x", "1"},
        {"[A]\r\nx=1\r\nx=2\r\n[A]\r\nx=3\r\n", "A", "x", "1"},
        {"[A]\r\nx=1\r\n", "B", "x", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(iniValue(parseIni(c.file), c.section, c.key), c.expected)
            << c.file << " [" << c.section << "] " << c.key;
    }
}

// A key that exists is rewritten in place with the caller's spelling and a CR LF end: "axes=0"
// becomes "Axes=1", although the section is spelt [PARAMETERS]. Lines that are not set keep their
// blanks, their case and their own line ends.
TEST(IniFile, WriteKeepsEverythingElseByteForByte) {
    const std::string before =
        "; settings kept by hand\n"
        "[Other]\n"
        "Frames=99\n"
        "unknown = x  \n"
        "\n"
        "[PARAMETERS]\r\n"
        "; a comment in the section\r\n"
        "axes=0\r\n"
        "Some Old Key=7\r\n"
        "individual traces = 0\n"
        "\r\n"
        "[Last]\n"
        "z=1";
    IniFile ini = parseIni(before);
    setIniValue(ini, "Parameters", "Axes", "1");
    setIniValue(ini, "Parameters", "Individual traces ", "1");
    // [Other] already has a Frames key, which must stay 99. The new key goes after the last key of
    // [PARAMETERS] and before the blank line that closes the section, so the gap before [Last]
    // stays.
    setIniValue(ini, "Parameters", "Frames", "1..5");
    setIniValue(ini, "Parameters", "Zero Lines?", "0");
    // The last line, "z=1", has no line end. It must get one before the new section is appended,
    // or the header would become part of z's value.
    setIniValue(ini, "New", "k", "v");
    const std::string after =
        "; settings kept by hand\n"
        "[Other]\n"
        "Frames=99\n"
        "unknown = x  \n"
        "\n"
        "[PARAMETERS]\r\n"
        "; a comment in the section\r\n"
        "Axes=1\r\n"
        "Some Old Key=7\r\n"
        "Individual traces =1\r\n"
        "Frames=1..5\r\n"
        "Zero Lines?=0\r\n"
        "\r\n"
        "[Last]\n"
        "z=1\r\n"
        "[New]\r\n"
        "k=v\r\n";
    EXPECT_EQ(iniBytes(ini), after);
}

// Sections appear in the order of their first write. StatusBoxOn is set after [Parameters] exists,
// yet it joins the earlier [General] and does not open a second one, whose keys a lookup would not
// find because the first section wins.
TEST(IniFile, NewFileHasKeysInWriteOrderWithCrLf) {
    IniFile ini;
    setIniValue(ini, "General", "Font", "comic sans ms");
    setIniValue(ini, "General", "Font size", "13");
    setIniValue(ini, "Parameters", "Axes", "0");
    setIniValue(ini, "General", "StatusBoxOn", "0");
    EXPECT_EQ(iniBytes(ini),
              "[General]\r\nFont=comic sans ms\r\nFont size=13\r\nStatusBoxOn=0\r\n"
              "[Parameters]\r\nAxes=0\r\n");
}

// Each CR and each LF in a value becomes one blank, so CR LF leaves two and a lone LF leaves one.
// The whole value stays on the line of its key, and the text after the breaks is never read as a
// key or section.
TEST(IniFile, LineBreaksInAValueCannotAddKeysOrSections) {
    IniFile ini = parseIni("[Parameters]\r\nAxes=0\r\n");
    setIniValue(ini, "Parameters", "Frames", "1..3\r\nAxes=1\n[Evil]\r\nk=v");
    EXPECT_EQ(iniBytes(ini), "[Parameters]\r\nAxes=0\r\nFrames=1..3  Axes=1 [Evil]  k=v\r\n");
    EXPECT_EQ(iniValue(ini, "Parameters", "Axes"), "0");
    EXPECT_EQ(iniValue(ini, "Evil", "k"), std::nullopt);
}

// A missing file is reported apart from one that cannot be read, so a caller can treat a first
// start differently from an error.
TEST(IniFile, ReadsMissingAndFailedFiles) {
    test::TempDir dir;
    // Starts with a section in it, so that the check for no lines proves that a failed lookup of
    // the file also empties what was there before.
    IniFile ini = parseIni("[A]\r\n");
    EXPECT_EQ(readIniFile(dir.file("none.ini"), ini), IniLoad::missing);
    EXPECT_TRUE(ini.lines.empty());
    std::string error;
    // A folder stands in for an unreadable file: reading it as a file fails for every user, which
    // permissions would not ensure for root.
    EXPECT_EQ(readIniFile(dir.path.string(), ini, &error), IniLoad::failed);
    EXPECT_NE(error.find(dir.path.string()), std::string::npos) << error;
    test::writeFileBytes(dir.file("a.ini"), "[A]\nx=1");
    EXPECT_EQ(readIniFile(dir.file("a.ini"), ini), IniLoad::read);
    EXPECT_EQ(iniValue(ini, "A", "x"), "1");
}

// The write must keep the mode of the file it replaces. A new file put in its place would
// otherwise come with default permissions, so an unusual mode, 0640, is set first.
TEST(IniFile, WriteReplacesTheFileAndLeavesNoTemporary) {
    test::TempDir dir;
    const std::string path = dir.file("p.mvl");
    test::writeFileBytes(path, "[A]\nx=1\n");
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    IniFile ini;
    ASSERT_EQ(readIniFile(path, ini), IniLoad::read);
    setIniValue(ini, "A", "x", "2");
    std::string error;
    ASSERT_EQ(writeIniFile(ini, path, &error), 1) << error;
    // Only the line that was set gets CR LF; the header keeps its LF.
    EXPECT_EQ(test::readFileBytes(path), "[A]\nx=2\r\n");
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The mask drops the file type bits of st_mode and leaves the permission bits.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // Only p.mvl may be in the folder; a second entry would be a temporary file left behind.
    int entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path)) ++entries;
    EXPECT_EQ(entries, 1);
}

// Renaming a new file onto the link's own path would turn the link into a plain file and leave its
// target with the old text. The write therefore has to land in the file the link points to.
TEST(IniFile, WriteFollowsASymbolicLink) {
    test::TempDir dir;
    const std::string real = dir.file("real.ini");
    const std::string link = dir.file("link.ini");
    test::writeFileBytes(real, "[A]\r\nx=1\r\n");
    std::filesystem::create_symlink(real, link);
    IniFile ini;
    ASSERT_EQ(readIniFile(link, ini), IniLoad::read);
    setIniValue(ini, "A", "y", "2");
    ASSERT_EQ(writeIniFile(ini, link), 1);
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(test::readFileBytes(real), "[A]\r\nx=1\r\ny=2\r\n");
}

// A failure returns 0 and gives a message with both the path and the system's reason.
TEST(IniFile, WriteFailureIsReportedAndChangesNothing) {
    test::TempDir dir;
    IniFile ini;
    setIniValue(ini, "A", "x", "1");
    std::string error;
    EXPECT_EQ(writeIniFile(ini, dir.file("no/such/dir/p.mvl"), &error), 0);
    EXPECT_NE(error.find("no/such/dir/p.mvl"), std::string::npos) << error;
    EXPECT_NE(error.find("No such file"), std::string::npos) << error;

    // A directory in the way is not replaced.
    std::filesystem::create_directory(dir.file("d.ini"));
    // Emptied so that the later check proves the second call wrote its own message.
    error.clear();
    EXPECT_EQ(writeIniFile(ini, dir.file("d.ini"), &error), 0);
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("d.ini")));
    EXPECT_FALSE(error.empty());
    // The one entry is d.ini: neither the missing folders nor a temporary file were created.
    int entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path)) ++entries;
    EXPECT_EQ(entries, 1);
}

// A folder that cannot take the file; a plain file where the folder should be fails for every
// user, root included (a read-only folder would not stop root).
TEST(IniFile, WriteWhereTheFolderIsAPlainFileFails) {
    test::TempDir dir;
    const std::string plain = dir.file("plain");
    test::writeFileBytes(plain, "[A]\r\nx=1\r\n");
    IniFile ini = parseIni("[A]\r\nx=2\r\n");
    std::string error;
    // The path runs through a plain file as if it were a folder, which the system reports as "Not
    // a directory".
    EXPECT_EQ(writeIniFile(ini, plain + "/p.mvl", &error), 0);
    EXPECT_NE(error.find("Not a directory"), std::string::npos) << error;
    EXPECT_EQ(test::readFileBytes(plain), "[A]\r\nx=1\r\n");
    // A default-constructed directory_iterator is the end, so the distance is the number of
    // entries: just the plain file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path),
                            std::filesystem::directory_iterator()),
              1);
}

}  // namespace
}  // namespace mv
