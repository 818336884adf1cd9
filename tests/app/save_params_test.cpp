// The console program run as a user runs it, with a home and configuration directory of its own.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/console_fixture.h"
#include "base/licence.h"
#include "params/detect_params.h"
#include "params/dialog_descriptor.h"
#include "params/param_files.h"
#include "params/param_table.h"
#include "params/value_convert.h"
#include "support/temp_dir.h"
#include "support/test_host.h"

namespace mv {
namespace {

using test::ConsoleTest;
using test::crlfLines;
using test::ProgramRun;

// Every row's value as stored in files, in table order.
std::vector<std::string> rowTexts(const ParamEntry (&table)[kParamRows]) {
    // Each entry has the form label=value, the same as a line of a parameter file, so a failed
    // comparison names the row that differs.
    std::vector<std::string> out;
    for (const auto& row : table) out.push_back(std::string(row.label) + "=" + formatValue(row));
    return out;
}

TEST_F(ConsoleTest, SaveParamsWithoutSettingsWritesTheDefaults) {
    test::RecordingHost host;
    const std::string file = dir.file("defaults.mvl");
    const ProgramRun run = morvelan("--save-params '" + file + "'");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");

    const std::string bytes = test::readFileBytes(file);
    const auto lines = crlfLines(bytes);
    // One line for the section header and one for each table row. It is an ASSERT because the
    // iterator arithmetic below needs at least twelve lines.
    ASSERT_EQ(lines.size(), 1u + kParamRows) << bytes;
    // The header and the first eleven rows, which is where the 12 in the comparison below comes
    // from. An empty value still gets its line, as "Frames=" shows.
    const std::vector<std::string> first = {
        "[Parameters]",
        "Frames=",
        "Axes=0",
        "Cal. pos. (1..25)=15",
        "Enable Sweep Display=1",
        "Individual traces =1",
        "Individual events=1",
        "Enable live stats=1",
        "Zero Lines?=1",
        "Frame length (samples)=2048",
        "Filtering (Hz)=500",
        "Differentiation window (ms)=2",
    };
    const std::vector<std::string> last = {
        "Automatic Vertical Scaling:All,One,Ten,Full,Same=T",
        "Maximum Current (pA)=5",
        "Minimum Current (pA)=0",
        "Maximum dI/dt (pA/ms)=0",
        "Minimum dI/dt (pA/ms)=0",
    };
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 12), first);
    EXPECT_EQ(std::vector<std::string>(lines.end() - 5, lines.end()), last);
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
    // Starts at 1 so that bytes[i - 1] exists.
    for (std::size_t i = 1; i < bytes.size(); ++i) {
        if (bytes[i] == '\n') {
            ASSERT_EQ(bytes[i - 1], '\r') << "bare LF at " << i;
        }
    }

    // Reading the file into the defaults changes nothing.
    DetectParams params;
    // buildParamTable has to run before readParamSection, which is handed only the dialog and not
    // the table. The rows are formatted once before and once after the read, so a value altered by
    // the round trip through text shows up as a difference.
    DialogSpec dialog;
    ParamEntry table[kParamRows];
    PageLayout pages;
    ASSERT_EQ(buildParamTable(dialog, params, table, pages, host), 1);
    const auto before = rowTexts(table);
    // The file holds the defaults, so a row that was skipped would leave its value equal and go
    // unnoticed in the comparison below. The returned count is what shows that every row was read.
    ASSERT_EQ(readParamSection("Parameters", dialog, file), kParamRows);
    EXPECT_EQ(rowTexts(table), before);

    // The first start created the settings file with the defaults.
    const std::string settingsBytes = test::readFileBytes(settings);
    // rfind with position 0 can match only at the start, so a result of 0 means the file begins
    // with this text.
    EXPECT_EQ(settingsBytes.rfind("[General]\r\n"
                                  "Font=comic sans ms\r\n"
                                  "Font size=13\r\n"
                                  "MessageBox=0\r\n"
                                  "MainWindow=H\r\n"
                                  "Data Directory=" +
                                      home +
                                      "/lab\r\n"
                                      "StatusBoxOn=0\r\n"
                                      "[Parameters]\r\n"
                                      "Frames=\r\n",
                                  0),
              0u)
        << settingsBytes;
    // The parameter file is the settings file's [Parameters] section.
    EXPECT_EQ(settingsBytes.substr(settingsBytes.find("[Parameters]")), bytes);
}

TEST_F(ConsoleTest, SaveParamsWritesTheParametersOfTheSettingsFile) {
    // No run has come before to create this directory, and the settings file has to be in place
    // when the program starts.
    std::filesystem::create_directories(config + "/morvelan");
    // The rows are deliberately varied: 3.14159 comes back as 3.142, the frame list keeps its
    // text, and 40 is kept although the label gives 1..25.
    test::writeFileBytes(settings,
                         "[General]\r\nFont size=0\r\n"
                         "[Parameters]\r\nAxes=1\r\nDiff. trigger ([+-]pa/ms)=3.14159\r\n"
                         "Frames=1..10,12..20,25..40,X30..35\r\nCal. pos. (1..25)=40\r\n");
    const std::string file = dir.file("effective.mvl");
    const ProgramRun run = morvelan("--save-params '" + file + "'");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string bytes = test::readFileBytes(file);
    // The line ends on both sides make each search match a whole line: "Axes=1" would not be
    // satisfied by "Axes=10".
    for (const char* line :
         {"\r\nAxes=1\r\n", "\r\nDiff. trigger ([+-]pa/ms)=3.142\r\n",
          "\r\nFrames=1..10,12..20,25..40,X30..35\r\n", "\r\nCal. pos. (1..25)=40\r\n"}) {
        EXPECT_NE(bytes.find(line), std::string::npos) << line;
    }
    // A font size of 0 was written back as 13.
    EXPECT_NE(test::readFileBytes(settings).find("\r\nFont size=13\r\n"), std::string::npos);
}

// The parent directory does not exist, so the file cannot be created. The message has to carry
// both the path and the system's reason.
TEST_F(ConsoleTest, SaveParamsReportsAWriteFailure) {
    const std::string file = dir.file("no-such-dir/p.mvl");
    const ProgramRun run = morvelan("--save-params '" + file + "'");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find(file), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("No such file or directory"), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(file));
}

// Values that the dialog accepts are stored as a parameter file stores them.
TEST_F(ConsoleTest, SetValuesTheDialogAcceptsAreStored) {
    // The label "filtering (hz)" is matched regardless of case and stored in the table's spelling,
    // the blanks around 1.5 are dropped, and -1e1 is stored as -10.
    const ProgramRun run = morvelan(
        "--set 'Frame length (samples)=64' --set 'filtering (hz)= 1.5 ' --set 'Frames=2..4' "
        "--set 'Diff. trigger ([+-]pa/ms)=-1e1' --set 'Axes=1' --save-params -");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    for (const char* line : {"Frame length (samples)=64", "Filtering (Hz)=1.5", "Frames=2..4",
                             "Diff. trigger ([+-]pa/ms)=-10", "Axes=1"}) {
        EXPECT_NE(run.out.find(std::string("\r\n") + line + "\r\n"), std::string::npos) << line;
    }
}

// Standard output, a pipe and /dev/stdout are written straight through: no temporary file and
// rename, which cannot replace them (a pipe would wait for ever).
TEST_F(ConsoleTest, SaveParamsToAStream) {
    // This output is the reference that the named pipe and /dev/stdout are compared with further
    // down.
    const std::string all = morvelan("--save-params -").out;
    const auto lines = crlfLines(all);
    ASSERT_EQ(lines.size(), 1u + kParamRows) << all;
    EXPECT_EQ(lines[0], "[Parameters]");

    const std::string head = dir.file("head.txt");
    // A shell pipeline returns the status of its last command, here head, so the check below says
    // nothing about the program's own exit code. The timeout keeps a blocked program from hanging
    // the test.
    const std::string command = "env HOME='" + home + "' XDG_CONFIG_HOME='" + config +
                                "' timeout 20 '" + MORVELAN_BINARY +
                                "' --save-params - | head -3 >'" + head + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(test::readFileBytes(head), "[Parameters]\r\nFrames=\r\nAxes=0\r\n");

    const std::string fifo = dir.file("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // The program writes into the pipe in the background while `cat` reads it to the end.
    const std::string copy = dir.file("copy.txt");
    // Opening a named pipe for writing blocks until a reader opens it, so the program must run in
    // the background while cat reads. "wait $!" makes the shell return the program's status
    // instead of cat's, so 0 means that the save itself succeeded. Both sides have a timeout
    // because either would wait for ever if the other never opened the pipe.
    const std::string both = "env HOME='" + home + "' XDG_CONFIG_HOME='" + config +
                             "' timeout 20 '" + MORVELAN_BINARY + "' --save-params '" + fifo +
                             "' 2>/dev/null & timeout 20 cat '" + fifo + "' >'" + copy +
                             "'; wait $!";
    EXPECT_EQ(std::system(both.c_str()), 0);
    EXPECT_EQ(test::readFileBytes(copy), all);
    // Replacing the target by a rename would have left a regular file here.
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));

    const ProgramRun toDevice = morvelan("--save-params /dev/stdout");
    EXPECT_EQ(toDevice.exitCode, 0) << toDevice.err;
    EXPECT_EQ(toDevice.out, all);
}

// An ordinary start creates the settings file, so its absence after both runs shows that these
// options end the program before that step.
TEST_F(ConsoleTest, HelpAndVersionTouchNoFiles) {
    ProgramRun run = morvelan("--help");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.out.find("--save-params"), std::string::npos) << run.out;
    run = morvelan("--version");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, std::string("morvelan ") + MORVELAN_VERSION + "\n" + kLicenceNotice + "\n");
    EXPECT_FALSE(std::filesystem::exists(settings));
}

}  // namespace
}  // namespace mv
