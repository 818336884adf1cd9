/*
 * Runs startUp against a private home and configuration directory and compares the records it
 * fills with the bytes it leaves in the settings file. The tests cover a first start, the rule for
 * each general key, the keeping of content the program does not know, and the two ways the file
 * can be out of reach. Start-up both reads and rewrites the file, so most tests check each value
 * twice, in memory and on disk. The last test changes the records after a start and compares what
 * the two save functions write.
 */
#include "shell/start_up.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "params/value_convert.h"
#include "platform/ini_file.h"
#include "shell/settings.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"
#include "support/test_host.h"

namespace mv {
namespace {

// A home and a configuration directory of their own, and fresh records for one program start.
struct StartUpTest : ::testing::Test {
    // Members are initialised in the order declared: the paths need `dir`, and the two environment
    // settings need the paths. Both variables are therefore set before a test calls start(), and
    // `dir` is destroyed last.
    test::TempDir dir;
    std::string home = dir.file("home");
    std::string config = dir.file("config");
    test::ScopedEnv homeEnv{"HOME", home.c_str()};
    test::ScopedEnv xdgEnv{"XDG_CONFIG_HOME", config.c_str()};
    std::string settings = config + "/morvelan/MORVELAN.ini";
    test::RecordingHost host;

    ShellState shell;
    DetectParams params;
    DialogSpec dialog;
    ParamEntry table[kParamRows];
    PageLayout pages;

    // Only the home is created. The configuration directory is left absent, so a first start has
    // to make it along with the file.
    void SetUp() override { std::filesystem::create_directories(home); }

    void writeSettings(const std::string& bytes) {
        std::filesystem::create_directories(config + "/morvelan");
        test::writeFileBytes(settings, bytes);
    }
    int start() { return startUp(shell, params, dialog, table, pages, host); }
    // Reads the file anew at each call, so it shows what is on disk and not what the records hold.
    // An absent key gives "<missing>", which keeps it apart from a key with an empty value.
    std::string general(const char* key) const {
        IniFile ini;
        readIniFile(settings, ini);
        return iniValue(ini, kGeneralSection, key).value_or("<missing>");
    }
};

TEST_F(StartUpTest, FirstStartCreatesTheSettingsFileWithTheDefaults) {
    ASSERT_FALSE(std::filesystem::exists(settings));
    EXPECT_EQ(start(), 1);
    EXPECT_TRUE(host.messages.empty());

    const std::string bytes = test::readFileBytes(settings);
    std::string expected =
        "[General]\r\n"
        "Font=comic sans ms\r\n"
        "Font size=13\r\n"
        "MessageBox=0\r\n"
        "MainWindow=H\r\n"
        "Data Directory=" +
        home +
        "/lab\r\n"
        "StatusBoxOn=0\r\n"
        "[Parameters]\r\n";
    // These lines are built from the very table startUp filled, so they check order and format but
    // not the defaults themselves; the two searches below pin a few rows as literal text.
    for (const auto& row : table)
        expected += std::string(row.label) + "=" + formatValue(row) + "\r\n";
    EXPECT_EQ(bytes, expected);
    EXPECT_NE(bytes.find("\r\nFrames=\r\nAxes=0\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("\r\nOutput raster file?=0\r\n"), std::string::npos);

    // The records as the program starts with them.
    EXPECT_EQ(shell.settingsPath, settings);
    EXPECT_EQ(shell.dataDirectory, home + "/lab");
    // The dialog points at the caller's rows and pages instead of holding copies, so both must
    // live as long as it is used.
    EXPECT_EQ(dialog.table, table);
    EXPECT_EQ(dialog.pages, &pages);
    EXPECT_STREQ(dialog.fontName, "comic sans ms");
    EXPECT_EQ(dialog.fontSize, 13);
    EXPECT_EQ(dialog.mainWindowMode, 'H');
    EXPECT_EQ(dialog.paramDirectory, home + "/labparms");
    // A first start gives 0, while an existing file that lacks the key gives 1, as the next test
    // shows.
    EXPECT_EQ(dialog.statusBoxOn, 0);
    EXPECT_EQ(dialog.errorBoxes, 0);
    EXPECT_EQ(params.fileInfoLoaded, 0);
    EXPECT_EQ(params.frameList[0], '\0');
    // Start-up only names the data and parameter directories; it creates neither.
    EXPECT_FALSE(std::filesystem::exists(home + "/lab"));
    EXPECT_FALSE(std::filesystem::exists(home + "/labparms"));

    // A second start reads what the first wrote and writes the same file.
    DetectParams params2;
    // Fresh records, so whatever they hold comes from the file or the defaults and not from the
    // first start.
    DialogSpec spec2;
    ShellState shell2;
    EXPECT_EQ(startUp(shell2, params2, spec2, table, pages, host), 1);
    EXPECT_EQ(test::readFileBytes(settings), bytes);
}

TEST_F(StartUpTest, GeneralKeysFollowTheirDefaultRules) {
    // 156 characters in all. Values are cut to 100, so "/data/" and 94 of the 150 letters remain,
    // and the cut path is also what goes back to the file.
    const std::string longDir = "/data/" + std::string(150, 'd');
    struct Case {
        std::string general;  // lines of [General]
        std::string font;
        int fontSize;
        int statusBoxOn;
        char mode;
        int errorBoxes;
        std::string dataDirectory;  // empty: the default ~/lab
    };
    // An empty value counts as a missing one, and a font size of 0 or one that is no number gives
    // 13. Key names match in any letter case, and MainWindow takes just the first letter, so "On"
    // becomes 'O'.
    const std::vector<Case> cases = {
        // A file without the key means 1 for StatusBoxOn; every other key keeps its default.
        {"", "comic sans ms", 13, 1, 'H', 0, ""},
        {"StatusBoxOn=0\r\n", "comic sans ms", 13, 0, 'H', 0, ""},
        {"StatusBoxOn=\r\n", "comic sans ms", 13, 1, 'H', 0, ""},
        {"Font=\r\nFont size=0\r\n", "comic sans ms", 13, 1, 'H', 0, ""},
        {"font=Arial Narrow\r\nFONT SIZE=16\r\n", "Arial Narrow", 16, 1, 'H', 0, ""},
        {"Font size=abc\r\n", "comic sans ms", 13, 1, 'H', 0, ""},
        {"Font=" + std::string(120, 'f') + "\r\n", std::string(100, 'f'), 13, 1, 'H', 0, ""},
        {"MainWindow=N\r\nMessageBox=1\r\n", "comic sans ms", 13, 1, 'N', 1, ""},
        {"MainWindow=On\r\n", "comic sans ms", 13, 1, 'O', 0, ""},
        {"MainWindow=\r\n", "comic sans ms", 13, 1, 'H', 0, ""},
        {"Data Directory=/data/rig2\r\n", "comic sans ms", 13, 1, 'H', 0, "/data/rig2"},
        {"Data Directory=" + longDir + "\r\n", "comic sans ms", 13, 1, 'H', 0,
         longDir.substr(0, 100)},
    };
    for (const auto& c : cases) {
        // Replaces the whole file, so nothing written back for the previous case reaches this one.
        writeSettings("[General]\r\n" + c.general);
        ShellState s;
        DetectParams p;
        DialogSpec d;
        EXPECT_EQ(startUp(s, p, d, table, pages, host), 1);
        const std::string dataDir = c.dataDirectory.empty() ? home + "/lab" : c.dataDirectory;
        EXPECT_STREQ(d.fontName, c.font.c_str()) << c.general;
        EXPECT_EQ(d.fontSize, c.fontSize) << c.general;
        EXPECT_EQ(d.statusBoxOn, c.statusBoxOn) << c.general;
        EXPECT_EQ(d.mainWindowMode, c.mode) << c.general;
        EXPECT_EQ(d.errorBoxes, c.errorBoxes) << c.general;
        EXPECT_EQ(s.dataDirectory, dataDir) << c.general;
        // Written back as taken.
        EXPECT_EQ(general("Font"), c.font) << c.general;
        // The file gets the value in use, not the text that was read: "Font size=abc" is replaced
        // by 13.
        EXPECT_EQ(general("Font size"), std::to_string(c.fontSize)) << c.general;
        EXPECT_EQ(general("StatusBoxOn"), std::to_string(c.statusBoxOn)) << c.general;
        EXPECT_EQ(general("MainWindow"), std::string(1, c.mode)) << c.general;
        EXPECT_EQ(general("MessageBox"), std::to_string(c.errorBoxes)) << c.general;
        EXPECT_EQ(general("Data Directory"), dataDir) << c.general;
    }
}

TEST_F(StartUpTest, ParametersComeFromTheSettingsFileAndOtherContentStays) {
    // Holds a comment, an unknown key in each known section, and an unknown section with bare \n
    // line ends, all of which have to survive the rewrite.
    const std::string before =
        "; kept\r\n"
        "[General]\r\n"
        "Font size=16\r\n"
        "Window position=12,40\r\n"
        "[Parameters]\r\n"
        "Axes=1\r\n"
        "Diff. trigger ([+-]pa/ms)=3.14159\r\n"
        "Frames=1..5\r\n"
        "Retired parameter=2\r\n"
        "[Plugins]\n"
        "x=y\n";
    writeSettings(before);
    EXPECT_EQ(start(), 1);
    EXPECT_EQ(params.showAxes, 'Y');
    // This session works with 3.14159, but the file now says 3.142, so the next start would read
    // the rounded value.
    EXPECT_EQ(params.diffTrigger, 3.14159f);  // read as written; rounded only in the file
    EXPECT_STREQ(params.frameList, "1..5");
    EXPECT_EQ(dialog.fontSize, 16);

    // rfind with position 0 matches only at the start of the text, so this checks that the file's
    // opening is unchanged, its order included.
    const std::string after = test::readFileBytes(settings);
    EXPECT_EQ(after.rfind("; kept\r\n[General]\r\nFont size=16\r\nWindow position=12,40\r\n", 0),
              0u)
        << after;
    EXPECT_NE(after.find("\r\nRetired parameter=2\r\n"), std::string::npos);
    EXPECT_NE(after.find("\r\nDiff. trigger ([+-]pa/ms)=3.142\r\n"), std::string::npos);
    // Parameter rows the file lacked must go in before [Plugins], not at the end of the file. The
    // tail also shows that the foreign section keeps its bare \n while the new rows end in \r\n.
    const std::string tail = "=0\r\n[Plugins]\nx=y\n";  // after the last parameter row
    EXPECT_EQ(after.substr(after.size() - tail.size()), tail);
}

TEST_F(StartUpTest, AnUnreadableSettingsFileIsReportedAndLeftAlone) {
    // The path exists but cannot be read as a file, which is a different case from the absent file
    // of a first start.
    std::filesystem::create_directories(settings);  // a directory where the file should be
    EXPECT_EQ(start(), 0);
    // Exactly one message: the failed read is not followed by a second complaint about writing.
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].caption, "Error");
    EXPECT_NE(host.messages[0].text.find(settings), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_directory(settings));
    // Defaults apply.
    EXPECT_STREQ(dialog.fontName, "comic sans ms");
    // The value of a first start, not the 1 that a readable file without the key would give.
    EXPECT_EQ(dialog.statusBoxOn, 0);
}

TEST_F(StartUpTest, AnUnwritableSettingsDirectoryIsReported) {
    std::filesystem::create_directories(config);
    // A plain file where the directory belongs makes creating it fail for any user, whereas
    // permission bits would not stop root.
    test::writeFileBytes(config + "/morvelan", "a file, not a directory");
    EXPECT_EQ(start(), 0);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].caption, "Error");
    EXPECT_NE(host.messages[0].text.find(config + "/morvelan"), std::string::npos);
    // The program goes on with the defaults.
    EXPECT_EQ(dialog.mainWindowMode, 'H');
}

TEST_F(StartUpTest, CloseWritesOnlyTheDataDirectoryAndTheParameters) {
    ASSERT_EQ(start(), 1);
    // Everything from here to showAxes is changed in memory after the start, so the file still
    // holds the defaults until a save function runs.
    std::strcpy(dialog.fontName, "Courier");
    dialog.fontSize = 20;
    dialog.statusBoxOn = 1;
    shell.dataDirectory = "/data/today";
    // saveOnClose is not handed `params`; the change reaches the file through the rows the dialog
    // points to.
    params.showAxes = 'Y';
    std::string error;
    ASSERT_EQ(saveOnClose(shell, dialog, &error), 1) << error;
    EXPECT_EQ(general("Font"), "comic sans ms");
    EXPECT_EQ(general("Font size"), "13");
    EXPECT_EQ(general("StatusBoxOn"), "0");
    EXPECT_EQ(general("Data Directory"), "/data/today");
    IniFile ini;
    readIniFile(settings, ini);
    EXPECT_EQ(iniValue(ini, kParamSection, "Axes"), "1");

    // The same records saved in full. The font, size and status box now arrive in the file, which
    // shows that the close had left them out on purpose and not for want of a change.
    ASSERT_EQ(saveAllSettings(shell, dialog, &error), 1) << error;
    EXPECT_EQ(general("Font"), "Courier");
    EXPECT_EQ(general("Font size"), "20");
    EXPECT_EQ(general("StatusBoxOn"), "1");
}

}  // namespace
}  // namespace mv
