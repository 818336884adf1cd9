// morvelan --info FILE...: what the reader decided, as key: value lines.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <array>
#include <cstdio>
#include <string>

#include "support/run_program.h"
#include "support/temp_dir.h"
#include "synth/synthetic_abf.h"
#include "synth/synthetic_abf2.h"

namespace mv {
namespace {

// What one run gave: its text and its exit status. The status starts at -1, which none of the
// tests expects, so a result that was not filled in cannot pass.
struct CommandResult {
    std::string out;
    int status = -1;
};

// Runs the program with a home and configuration directory of its own under `dir` (the
// start-up sequence writes the settings file there).
CommandResult runMorvelan(const test::TempDir& dir, const std::string& arguments) {
    test::ProgramEnv env{dir.path.string(), dir.file("config"), dir.path.string(), ""};
    // Error lines are merged into out, so a test can look for a message and for the description of
    // a file in the same text.
    env.mergeErr = true;
    const test::ProgramRun run = test::runProgram(env, arguments);
    return {run.out, run.exitCode};
}

// Compares the whole output for an episodic two-channel recording, so a changed, added or
// reordered line fails the test.
TEST(InfoOption, DescribesEachFile) {
    test::TempDir dir;
    SyntheticAbf rec;
    rec.operationMode = 5;
    rec.sweepSamples = 3000;
    // Channel 2 is sampled first and is the one analysed, although 0 is the lower number. The
    // units and the offset are therefore set on adc[2].
    rec.samplingSeq = {2, 0};
    // Each channel gets 9000 samples, which makes 9000 / 3000 = 3 frames and 2 * 9000 = 18000
    // samples in the data section.
    rec.samples.assign(2, std::vector<float>(9000, 0.0f));
    // The brackets are kept as they stand, and the derivative's unit is formed inside them: "(pA)"
    // becomes "(pA / ms)".
    rec.adc[2].units = "(pA)";
    // With this offset set, the output must show a shift of 1.5; the ABF 2 case below sets none
    // and expects 0.
    rec.adc[2].instrumentOffset = 1.5f;
    // The space in the name is deliberate work for the command line, which is why the path is
    // quoted when the program is run.
    const std::string path = dir.file("two channels.abf");
    ASSERT_TRUE(writeSyntheticAbf(path, rec));
    const CommandResult r = runMorvelan(dir, "--info '" + path + "'");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "file: " + path +
                         "\n"
                         "format: ABF 1\n"
                         "file version: 1.83\n"
                         "header bytes: 6144\n"
                         "operation mode: 5 (episodic)\n"
                         "channels: 2\n"
                         "analysed channel: 2\n"
                         "sample interval (ms): 0.05\n"
                         "frame length: 3000\n"
                         "frame count: 3\n"
                         "episodic frames: 1\n"
                         "units: (pA)\n"
                         "derivative units: (pA / ms)\n"
                         "scale (pA per count): 0.03051758\n"
                         "shift: 1.5\n"
                         "data format: int16\n"
                         "data offset: 6144\n"
                         "samples in the data section: 18000\n"
                         "samples of the analysed channel: 9000\n");
}

// The gap-free counterpart, in which the frames are not given by sweeps: 5000 samples in frames of
// 2048 make two full frames and a rest of 904, counted as a third.
TEST(InfoOption, DescribesAnAbf2File) {
    test::TempDir dir;
    SyntheticAbf rec;
    rec.operationMode = 3;
    // Samples stored as reals are already in user units, so the scale is still printed but with a
    // note that it is not applied.
    rec.format = SampleFormat::float32;
    // 100 microseconds are printed as 0.1 ms: the interval is not multiplied by the two channels.
    rec.sampleIntervalUs = 100.0f;
    // Again the first channel of the sequence is the one analysed, here 6 and not 1.
    rec.samplingSeq = {6, 1};
    rec.samples.assign(2, std::vector<float>(5000, 0.0f));
    rec.adc[6].units = "pA";
    const std::string path = dir.file("gap-free.abf");
    ASSERT_TRUE(writeSyntheticAbf2(path, rec));
    const CommandResult r = runMorvelan(dir, "--info '" + path + "'");
    EXPECT_EQ(r.status, 0);
    // Header size and data offset differ here, 512 against 2048, while in the ABF 1 case both are
    // 6144.
    EXPECT_EQ(r.out, "file: " + path +
                         "\n"
                         "format: ABF 2\n"
                         "file version: 2.6.0.0 (ABF 2)\n"
                         "header bytes: 512\n"
                         "operation mode: 3 (gap-free)\n"
                         "channels: 2\n"
                         "analysed channel: 6\n"
                         "sample interval (ms): 0.1\n"
                         "frame length: 2048\n"
                         "frame count: 3\n"
                         "episodic frames: 0\n"
                         "units: pA\n"
                         "derivative units: pA / ms\n"
                         "scale (pA per count): 0.03051758 (not applied: the samples are reals "
                         "in user units)\n"
                         "shift: 0\n"
                         "data format: float32\n"
                         "data offset: 2048\n"
                         "samples in the data section: 10000\n"
                         "samples of the analysed channel: 5000\n");
}

// The ABF 2 recordings of the shared test data, with the values worked out independently of
// the reader (see tests/recording/real_recordings_test.cpp).
TEST(InfoOption, DescribesTheRealAbf2Recordings) {
    const std::string data = test::testDataDir();
    if (data.empty()) GTEST_SKIP() << "test recordings not present";
    // A recording and some of the lines expected for it. Each line must end in a line break, the
    // last one too, because the loop below cuts the text at them.
    struct Expected {
        const char* name;
        const char* lines;
    };
    // Between them the recordings cover episodic and gap-free operation, integer and real samples,
    // a negative scale and an analysed channel other than 0.
    const Expected files[] = {
        {"171116sh_0020.abf",
         "file version: 2.6.0.0 (ABF 2)\noperation mode: 5 (episodic)\nchannels: 1\n"
         "analysed channel: 0\nsample interval (ms): 0.05\nframe length: 200000\n"
         "frame count: 7\nunits: pA\nscale (pA per count): 0.1220703\ndata format: int16\n"},
        {"17o05026_vc_stim.abf",
         "file version: 2.6.0.0 (ABF 2)\noperation mode: 5 (episodic)\nchannels: 1\n"
         "analysed channel: 0\nsample interval (ms): 0.05\nframe length: 200000\n"
         "frame count: 8\nunits: pA\nscale (pA per count): 0.1220703\ndata format: int16\n"},
        {"File_axon_1.abf",
         "file version: 2.0.0.0 (ABF 2)\noperation mode: 3 (gap-free)\nchannels: 1\n"
         "analysed channel: 6\nsample interval (ms): 0.1\nframe length: 2048\n"
         "frame count: 934\nunits: pA\nscale (pA per count): -0.003051758\n"
         "data format: int16\n"},
        {"File_axon_7.abf",
         "file version: 2.6.0.0 (ABF 2)\noperation mode: 5 (episodic)\nchannels: 1\n"
         "analysed channel: 1\nsample interval (ms): 2.48\nframe length: 1615\n"
         "frame count: 12\nunits: pA\nscale (pA per count): 0.3051758 (not applied: the "
         "samples are reals in user units)\ndata format: float32\n"},
        {"invalidDate-abf2.abf",
         "file version: 2.6.0.0 (ABF 2)\noperation mode: 5 (episodic)\nchannels: 1\n"
         "analysed channel: 0\nsample interval (ms): 0.05\nframe length: 2400\n"
         "frame count: 50\nunits: pA\nscale (pA per count): 0.1220703\ndata format: int16\n"},
    };
    // One folder serves all the runs, for the program's own settings; the recordings are read
    // where they lie.
    test::TempDir dir;
    for (const Expected& f : files) {
        SCOPED_TRACE(f.name);
        const CommandResult r = runMorvelan(dir, "--info '" + data + "/" + f.name + "'");
        EXPECT_EQ(r.status, 0);
        // Each expected line, in this order.
        std::size_t from = 0;
        const std::string lines = f.lines;
        for (std::size_t start = 0; start < lines.size();) {
            // The + 1 keeps the line break in the searched line, so "channels: 1" cannot match the
            // start of "channels: 12". Without a closing line break, npos + 1 would wrap to 0 and
            // the loop would not end.
            const std::size_t end = lines.find('\n', start) + 1;
            const std::string line = lines.substr(start, end - start);
            const std::size_t found = r.out.find(line, from);
            EXPECT_NE(found, std::string::npos) << line << r.out;
            // The search moves on only after a hit. A missing line is reported once and the later
            // ones are still looked for from the last place found, so one error does not cause
            // others.
            if (found != std::string::npos) from = found + line.size();
            start = end;
        }
    }
}

// One unreadable file must not stop the others: the status is 1, yet the good file is described.
TEST(InfoOption, UnreadableFileGivesAnErrorLineAndStatusOne) {
    test::TempDir dir;
    const std::string good = dir.file("good.abf");
    ASSERT_TRUE(
        writeSyntheticAbf(good, singleChannelRecording(std::vector<float>(5000, 0.0f), 50.0f)));
    const std::string bad = dir.file("bad.abf");
    // The text has neither of the two signatures, so the reader must refuse it by its content,
    // whatever the .abf ending says.
    test::writeFileBytes(bad, "not a recording");
    // The bad file comes first, which shows that the program goes on after the error; named last,
    // it would prove nothing of the kind.
    const CommandResult r = runMorvelan(dir, "--info " + bad + " " + good);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("morvelan: Error opening file in GetInfo: " + bad +
                         " is not an ABF file (no \"ABF \" or \"ABF2\" signature)\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("file: " + good + "\n"), std::string::npos);
    // 5000 samples in frames of 2048 again give 3, so the description of the good file is more
    // than its name line.
    EXPECT_NE(r.out.find("frame count: 3\n"), std::string::npos);
}

}  // namespace
}  // namespace mv
