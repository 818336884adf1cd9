// morvelan [options] FILE.abf [FILE ...]: the console batch as a shell user meets it: exit
// status, the order of the parameter sources, names relative to the starting directory, the
// settings file, progress and summaries, Ctrl-C, and the real ABF 1.x recordings.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/console_fixture.h"
#include "support/example_recordings.h"
#include "synth/synthetic_abf.h"

extern char** environ;

namespace mv {
namespace {

namespace fs = std::filesystem;
using test::ConsoleDataTest;
using test::kTrigger;
using test::ProgramRun;

// Result files of a data file named BASE.abf: the event table, the summary file (marker
// 'S' over the third-last character, or in front of a shorter base name), the scan file and the
// parameter copy.
std::vector<std::string> resultNames(const std::string& base) {
    std::string upper = base;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::string summary = upper;
    if (summary.size() >= 3) {
        summary[summary.size() - 3] = 'S';
    } else {
        summary.insert(0, "S");
    }
    return {upper + ".PRN", summary + ".PRN", base + "d.sca", upper + "_params.mvl"};
}

std::vector<std::string> sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
}

// Lines of the event table after the path and header lines.
int eventRows(const std::string& table) {
    return static_cast<int>(test::crlfLines(table).size()) - 2;
}

struct ConsoleBatch : ConsoleDataTest {
    bool exists(const std::string& name) const { return fs::exists(at(name)); }
    // The files of the data directory other than the .abf files.
    std::vector<std::string> results() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(data)) {
            const std::string name = entry.path().filename().string();
            if (entry.path().extension() != ".abf") names.push_back(name);
        }
        std::sort(names.begin(), names.end());
        return names;
    }
};

struct UsageCase {
    const char* args;
    const char* errorText;  // expected somewhere in standard error
};

TEST_F(ConsoleBatch, BadUsageEndsWithStatusTwoAndRunsNothing) {
    writeCell("cell01.abf");
    const UsageCase cases[] = {
        {"--frobnicate cell01.abf", "--frobnicate"},
        {"--set 'No such label=3' cell01.abf",
         "morvelan: unknown parameter label in --set: No such label\n"},
        {"--set 'Diff. trigger ([+-]pa/ms)' cell01.abf",
         "morvelan: --set needs LABEL=VALUE: Diff. trigger ([+-]pa/ms)\n"},
        {"--params absent.mvl cell01.abf", "cannot read the parameter file"},
        // Values are checked as the parameter dialog checks a typed value, with its message.
        {"--set 'Frame length (samples)=63' cell01.abf",
         "morvelan: --set \"Frame length (samples)=63\": value refused: Frame length (samples) "
         "must be an integer between 64 and 30000!\n"},
        {"--set 'Filtering (Hz)=1,5' cell01.abf",
         "morvelan: --set \"Filtering (Hz)=1,5\": value refused: Filtering (Hz) must be a "
         "number between 0 and 10000!\n"},
        {"--set 'Filtering (Hz)=1.5e999' cell01.abf", "Filtering (Hz) must be a number"},
        {"--set 'Diff. trigger ([+-]pa/ms)=-101' cell01.abf", "between -100 and 100!"},
        // A frame list is checked against the recording's frames (1..10 here); the double blank
        // is the dialog's own text.
        {"--set 'Frames=12' cell01.abf",
         "morvelan: --set \"Frames=12\": value refused: Frames must be a valid list of numbers "
         " between 1 and 10!\n"},
        {"cell01.txt cell01.abf", "This is not an ABF File!!: cell01.txt\n"},
        // The extension decides, not ".abf" somewhere in the name.
        {"cell01.abf.bak cell01.abf", "This is not an ABF File!!: cell01.abf.bak\n"},
        {"", "Usage"},
    };
    for (const UsageCase& c : cases) {
        SCOPED_TRACE(c.args);
        const ProgramRun run = morvelan(c.args, data);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.err.find(c.errorText), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(results(), std::vector<std::string>{});
    }
    // The first name decides alone, as it always has: ".ABF" will do, and later names are not
    // looked at.
    ASSERT_EQ(std::rename(at("cell01.abf").c_str(), at("CELL02.ABF").c_str()), 0);
    EXPECT_EQ(morvelan("--quiet " + kTrigger + " CELL02.ABF", data).exitCode, 0);
    EXPECT_TRUE(exists("CELL02.PRN"));
}

TEST_F(ConsoleBatch, AFileThatFailsGivesStatusOneAndTheBatchGoesOn) {
    writeCell("cell01.abf");
    writeCell("cell02.abf");
    test::writeFileBytes(at("notes.abf"), "a text file renamed\n");
    const ProgramRun run = morvelan("--quiet " + kTrigger + " notes.abf cell01.abf", data);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err,
              "morvelan: notes.abf: is not an ABF file (no \"ABF \" or \"ABF2\" signature)\n");
    EXPECT_EQ(results(), sorted(resultNames("cell01")));

    // The event table cannot be created (a directory has its name): reported once, the other
    // results are written, the file is not reported done, and the status is 1.
    fs::create_directory(at("CELL02.PRN"));
    const ProgramRun blocked = morvelan(kTrigger + " cell02.abf", data);
    EXPECT_EQ(blocked.exitCode, 1);
    EXPECT_EQ(blocked.err,
              "cell02.abf: Autoscaling\n"
              "cell02.abf: Detecting\n"
              "cell02.abf: Exporting Scan File\n"
              "morvelan: cell02.abf: CELL02.PRN cannot be created (Is a directory)\n");
    EXPECT_TRUE(exists("CELS02.PRN"));
    EXPECT_TRUE(exists("cell02d.sca"));
    // The summary text is still printed.
    EXPECT_EQ(blocked.out.rfind("cell02.abf\n\nAll Events:\n", 0), 0u) << blocked.out;
}

// No result file can be written: each name is taken by a folder. This fails for every user,
// root included (a read-only folder would not stop root).
TEST_F(ConsoleBatch, ResultFilesThatCannotBeWrittenGiveStatusOne) {
    writeCell("cell01.abf");
    const std::vector<std::string> names = sorted(resultNames("cell01"));
    for (const std::string& name : names) fs::create_directory(at(name));
    const ProgramRun run = morvelan("--quiet " + kTrigger + " cell01.abf", data);
    EXPECT_EQ(run.exitCode, 1);
    // One line for the file: its first failure (the summary is written before the table).
    EXPECT_EQ(run.err, "morvelan: cell01.abf: CELS01.PRN cannot be created (Is a directory)\n");
    // Nothing else written, no temporary file left, the folders untouched.
    EXPECT_EQ(results(), names);
    for (const std::string& name : names) EXPECT_TRUE(fs::is_directory(at(name))) << name;
}

TEST_F(ConsoleBatch, SettingsThenParameterFileThenSetOptions) {
    writeCell("cell01.abf");
    // The settings file asks for no summary, the parameter file for no scan file and the
    // default trigger, which fires on the decays of inward events; --set puts the trigger right.
    fs::create_directories(config + "/morvelan");
    test::writeFileBytes(settings, "[Parameters]\r\nExport Summary=0\r\nExport Scan=1\r\n");
    test::writeFileBytes(dir.file("run.mvl"),
                         "[Parameters]\r\nExport Scan=0\r\nDiff. trigger ([+-]pa/ms)=1\r\n");
    const std::string params = "--params '" + dir.file("run.mvl") + "' ";
    ProgramRun run = morvelan(params + kTrigger + " cell01.abf", data);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(results(), (std::vector<std::string>{"CELL01.PRN", "CELL01_params.mvl"}));
    EXPECT_EQ(eventRows(test::readFileBytes(at("CELL01.PRN"))), 7);
    EXPECT_EQ(run.out, "");  // no summary made, none printed

    // The same order for --save-params, where every value can be seen.
    run = morvelan(params + kTrigger + " --set 'Export Summary=1' --save-params out.mvl", data);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string saved = test::readFileBytes(at("out.mvl"));
    for (const char* line : {"\r\nDiff. trigger ([+-]pa/ms)=-4\r\n", "\r\nExport Scan=0\r\n",
                             "\r\nExport Summary=1\r\n"}) {
        EXPECT_NE(saved.find(line), std::string::npos) << line;
    }
    // A later --set wins over an earlier one.
    run = morvelan(kTrigger + " --set 'Diff. trigger ([+-]pa/ms)=-7' --save-params out.mvl", data);
    EXPECT_NE(test::readFileBytes(at("out.mvl")).find("\r\nDiff. trigger ([+-]pa/ms)=-7\r\n"),
              std::string::npos);
}

TEST_F(ConsoleBatch, SettingsFileIsCreatedButNeverTakesTheCommandLine) {
    writeCell("cell01.abf");
    ASSERT_FALSE(fs::exists(settings));
    test::writeFileBytes(dir.file("run.mvl"), "[Parameters]\r\nExport Scan=0\r\n");
    const ProgramRun run = morvelan(
        "--quiet --params '" + dir.file("run.mvl") + "' " + kTrigger + " cell01.abf", data);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string written = test::readFileBytes(settings);
    EXPECT_NE(written.find("\r\nDiff. trigger ([+-]pa/ms)=1\r\n"), std::string::npos) << written;
    EXPECT_NE(written.find("\r\nExport Scan=1\r\n"), std::string::npos) << written;
    // What the settings file holds is used, and it is written back unchanged by a run.
    test::writeFileBytes(settings, "[Parameters]\r\nDiff. trigger ([+-]pa/ms)=-4\r\n");
    ASSERT_EQ(morvelan("--quiet cell01.abf", data).exitCode, 0);
    EXPECT_EQ(eventRows(test::readFileBytes(at("CELL01.PRN"))), 7);
    EXPECT_NE(test::readFileBytes(settings).find("\r\nDiff. trigger ([+-]pa/ms)=-4\r\n"),
              std::string::npos);
}

TEST_F(ConsoleBatch, RelativeNamesAreTakenFromTheStartingDirectory) {
    writeCell("cell01.abf");
    const std::string work = dir.file("work");
    fs::create_directories(work + "/sub");
    ASSERT_TRUE(test::writeExample(work + "/sub/cell02.abf", test::gapFreeExample()));
    const ProgramRun run =
        morvelan("--quiet " + kTrigger + " ../data/cell01.abf sub/cell02.abf", work);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(results(), sorted(resultNames("cell01")));
    for (const std::string& name : resultNames("cell02")) {
        EXPECT_TRUE(fs::exists(work + "/sub/" + name)) << name;
    }
    // The path lines name the files as they were given.
    EXPECT_EQ(test::crlfLines(test::readFileBytes(at("CELL01.PRN")))[0], "../data/cell01.PRN");
    EXPECT_EQ(test::crlfLines(test::readFileBytes(work + "/sub/CELL02.PRN"))[0], "sub/cell02.PRN");
}

TEST_F(ConsoleBatch, ProgressOnStandardErrorSummariesOnStandardOutput) {
    writeCell("cell01.abf");
    ASSERT_TRUE(test::writeExample(at("quiet.abf"), test::quietExample()));
    ProgramRun run = morvelan(kTrigger + " quiet.abf cell01.abf", data);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Standard error is not a terminal here: a line per file and phase.
    EXPECT_EQ(run.err,
              "quiet.abf: Autoscaling\n"
              "quiet.abf: Detecting\n"
              "quiet.abf: done\n"
              "cell01.abf: Autoscaling\n"
              "cell01.abf: Detecting\n"
              "cell01.abf: Exporting Ascii File\n"
              "cell01.abf: Exporting Scan File\n"
              "cell01.abf: done\n"
              "2 recordings analysed, 0 failed, 7 events; results in .\n");
    // Each file's summary text, in the order of the files, each followed by a blank line.
    EXPECT_EQ(run.out.rfind("quiet.abf\n\nAll Events:\n\nType 1 events only:\n\n", 0), 0u)
        << run.out;
    const auto second = run.out.find(
        "Type 3 events only:\n\ncell01.abf\n\nAll Events:\n"
        "\tAmplitude (pA) -28.5 +/- 6.52 (sd), 2.47 (se), n = 7\n");
    EXPECT_NE(second, std::string::npos) << run.out;
    const std::string end = "Type 2 events only:\n\nType 3 events only:\n\n";
    EXPECT_EQ(run.out.substr(run.out.size() - end.size()), end);

    run = morvelan("--quiet " + kTrigger + " quiet.abf cell01.abf", data);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
}

// Runs the program in `workingDir` with `args`, standard error through a pipe; sends SIGINT once
// standard error shows `when`. Returns the exit status (-1 when it did not exit) and what
// standard error showed.
ProgramRun interruptWhen(const std::string& when, const std::vector<std::string>& args,
                         const std::string& workingDir, const std::string& home,
                         const std::string& config) {
    std::vector<std::string> env = {"HOME=" + home, "XDG_CONFIG_HOME=" + config};
    for (char** e = environ; *e; ++e) {
        if (std::strncmp(*e, "HOME=", 5) != 0 && std::strncmp(*e, "XDG_CONFIG_HOME=", 16) != 0) {
            env.emplace_back(*e);
        }
    }
    std::vector<char*> envp, argv;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string binary = MORVELAN_BINARY;
    argv.push_back(binary.data());
    std::vector<std::string> argsCopy = args;
    for (auto& a : argsCopy) argv.push_back(a.data());
    argv.push_back(nullptr);

    int pipeFds[2];
    if (pipe(pipeFds) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        if (chdir(workingDir.c_str()) != 0) _exit(127);
        dup2(null, STDOUT_FILENO);
        dup2(pipeFds[1], STDERR_FILENO);
        close(pipeFds[0]);
        close(pipeFds[1]);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    close(pipeFds[1]);
    ProgramRun run;
    bool sent = false;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        run.err.append(buffer, static_cast<std::size_t>(n));
        if (!sent && run.err.find(when) != std::string::npos) {
            kill(pid, SIGINT);
            sent = true;
        }
    }
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// Ctrl-C during detection cancels the file (no result files) and ends the batch: the second file
// is not started. Ten minutes of a flat recording take long enough to detect that the signal
// arrives while its frames are read.
TEST_F(ConsoleBatch, CtrlCCancelsTheFileAndEndsTheBatch) {
    const auto flat = singleChannelRecording(std::vector<float>(12'000'000, 0.0f), 50.0f);
    ASSERT_TRUE(writeSyntheticAbf(at("long.abf"), flat));
    writeCell("cell01.abf");
    // With one thread and with two (the second thread preparing frames ahead, and the next
    // recording opened ahead): the program ends normally, so no thread is left running.
    for (const char* threads : {"1", "2"}) {
        SCOPED_TRACE(std::string("--threads ") + threads);
        const ProgramRun run =
            interruptWhen("long.abf: Detecting\n", {"--threads", threads, "long.abf", "cell01.abf"},
                          data, home, config);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(
            run.err,
            "long.abf: Autoscaling\n"
            "long.abf: Detecting\n"
            "morvelan: interrupted\n"
            "0 recordings analysed, 0 failed, 1 cancelled, 1 not run, 0 events; results in .\n");
        EXPECT_EQ(results(), std::vector<std::string>{});
    }
}

// A batch cancelled with Ctrl-C keeps the batch table's rows of the files done, and says what
// became of the others.
TEST_F(ConsoleBatch, CtrlCKeepsTheBatchTableRowsDone) {
    const auto flat = singleChannelRecording(std::vector<float>(12'000'000, 0.0f), 50.0f);
    ASSERT_TRUE(writeSyntheticAbf(at("long.abf"), flat));
    writeCell("cell01.abf");
    writeCell("cell02.abf");
    const ProgramRun run = interruptWhen("long.abf: Detecting\n",
                                         {"--set", test::kInwardTrigger, "--cells", "cells.tsv",
                                          "cell01.abf", "long.abf", "cell02.abf"},
                                         data, home, config);
    EXPECT_EQ(run.exitCode, 1);
    const std::vector<std::string> lines = test::crlfLines([&] {
        // The table ends its lines with LF only: made CR LF here to reuse the splitter.
        std::string t, bytes = test::readFileBytes(at("cells.tsv"));
        for (char c : bytes) t += c == '\n' ? std::string("\r\n") : std::string(1, c);
        return t;
    }());
    ASSERT_EQ(lines.size(), 4u) << run.err;
    EXPECT_EQ(lines[1].rfind("cell01.abf\tok\t1\t7\t", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2].rfind("long.abf\tcancelled\tnan", 0), 0u) << lines[2];
    EXPECT_EQ(lines[3].rfind("cell02.abf\tnot analysed: the batch was interrupted\tnan", 0), 0u)
        << lines[3];
}

// Every ABF 1.x recording of the test data runs through one batch with inward-event settings.
TEST_F(ConsoleBatch, RealRecordingsOfAbfOne) {
    const std::string source = test::testDataDir();
    if (source.empty()) GTEST_SKIP() << "test recordings not present";
    struct Recording {
        const char* base;
        bool withPscs;  // spontaneous or evoked PSCs on the analysed channel
    };
    const Recording recordings[] = {
        {"171116sh_0020_saved", true},
        {"05210017_vc_abf1", true},
        {"f1", true},
        {"f1_saved", true},
        {"File_axon_2", false},
        {"multichannelAbf1WithTags", false},
        {"invalidDate-abf1", false},
        {"171116sh_0020_gapfree_abf183", true},
        {"17o05026_vc_stim_gapfree_abf183", true},
    };
    std::string names;
    for (const Recording& r : recordings) {
        const std::string name = std::string(r.base) + ".abf";
        fs::copy_file(source + "/" + name, at(name));
        fs::permissions(at(name), fs::perms::owner_read | fs::perms::owner_write);
        names += " '" + name + "'";
    }
    const ProgramRun run = morvelan(kTrigger + names, data);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err.find("Error"), std::string::npos) << run.err;
    for (const Recording& r : recordings) {
        SCOPED_TRACE(r.base);
        const std::vector<std::string> expected = resultNames(r.base);
        for (const std::string& name : expected) EXPECT_TRUE(exists(name)) << name;
        EXPECT_NE(run.err.find(std::string(r.base) + ".abf: done\n"), std::string::npos);
        const std::string table = test::readFileBytes(at(expected[0]));
        EXPECT_EQ(test::crlfLines(table)[0], std::string(r.base) + ".PRN");
        if (r.withPscs) {
            EXPECT_GE(eventRows(table), 20);
        }
    }
}

}  // namespace
}  // namespace mv
