// One thread or two make no difference to the results: every real recording of the test data
// and the synthetic ones, analysed as one batch (so that detection's state carries from file to
// file and the next recording is opened ahead) with --threads 1 and with --threads 2, give the
// same result files byte for byte and the same summaries.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/console_fixture.h"
#include "support/example_recordings.h"

namespace mv {
namespace {

namespace fs = std::filesystem;

struct Settings {
    const char* name;
    const char* args;
    bool heavy;  // left out under ThreadSanitizer, where the first case shows all it can
};

const Settings kSettings[] = {
    {"InwardEveryExport",
     "--set 'Diff. trigger ([+-]pa/ms)=-4' --set 'Export Scan=1' --set 'Export Summary=1'"
     " --set 'Output Episode Summary?=1' --set 'Output raster file?=1'"
     " --set 'Output Rasters w/ Epis?=1'",
     false},
    {"OutwardUnfilteredUnshifted",
     "--set 'Diff. trigger ([+-]pa/ms)=4' --set 'Filtering (Hz)=0'"
     " --set 'Auto Shift Baseline=0' --set 'Differentiation window (ms)=1'",
     true},
    {"LongFramesAcrossSweeps",
     "--set 'Diff. trigger ([+-]pa/ms)=-6' --set 'Override Frame Length (~gap free)?=1'"
     " --set 'Frame length (samples)=10000' --set 'Filtering (Hz)=2000'",
     true},
    // The mains line measured once per recording, by whichever thread reads first; the notches
    // warm up before every frame, so frames prepared ahead read as frames read in turn.
    {"HumMeasured", "--set 'Diff. trigger ([+-]pa/ms)=-4' --hum auto", true},
};

#if defined(__SANITIZE_THREAD__)
constexpr bool kUnderTsan = true;
#else
constexpr bool kUnderTsan = false;
#endif

struct ThreadsResults : test::ConsoleTest, ::testing::WithParamInterface<Settings> {
    // Writes the recordings into `folder` and returns their names in batch order.
    std::vector<std::string> writeRecordings(const fs::path& folder) {
        fs::create_directories(folder);
        std::vector<std::string> names;
        const std::string source = test::testDataDir();
        if (!source.empty()) {
            for (const auto& entry : fs::directory_iterator(source)) {
                if (entry.path().extension() != ".abf") continue;
                const fs::path copy = folder / entry.path().filename();
                fs::copy_file(entry.path(), copy);
                fs::permissions(copy, fs::perms::owner_read | fs::perms::owner_write);
                names.push_back(entry.path().filename().string());
            }
            std::sort(names.begin(), names.end());
        }
        EXPECT_TRUE(test::writeExample((folder / "gapfree.abf").string(), test::gapFreeExample()));
        EXPECT_TRUE(test::writeExample((folder / "sweeps.abf").string(), test::episodicExample(),
                                       test::kEpisodicExampleSweep));
        EXPECT_TRUE(test::writeExample((folder / "quiet.abf").string(), test::quietExample()));
        EXPECT_TRUE(test::writeExample((folder / "long.abf").string(), test::longExample(0.5)));
        for (const char* name : {"gapfree.abf", "sweeps.abf", "quiet.abf", "long.abf"}) {
            names.emplace_back(name);
        }
        return names;
    }

    // Runs the batch in `folder` with relative names, so that the files name the same paths.
    test::ProgramRun runIn(const fs::path& folder, const std::vector<std::string>& names,
                           int threads) {
        std::string args = "--threads " + std::to_string(threads) + " " + GetParam().args;
        for (const std::string& name : names) args += " '" + name + "'";
        return morvelan(args, folder.string());
    }
};

std::vector<std::string> resultFiles(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() != ".abf") names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST_P(ThreadsResults, OneThreadAndTwoWriteTheSameFiles) {
    if (kUnderTsan && GetParam().heavy) GTEST_SKIP() << "the first case runs under TSan";
    if (test::testDataDir().empty()) GTEST_SKIP() << "test recordings not present";
    const fs::path one = dir.path / "one", two = dir.path / "two";
    const std::vector<std::string> names = writeRecordings(one);
    writeRecordings(two);
    const test::ProgramRun first = runIn(one, names, 1);
    const test::ProgramRun second = runIn(two, names, 2);
    EXPECT_EQ(first.exitCode, second.exitCode) << first.err << second.err;
    EXPECT_EQ(first.out, second.out);
    EXPECT_EQ(first.err, second.err);
    const std::vector<std::string> files = resultFiles(one);
    ASSERT_EQ(files, resultFiles(two));
    // Every recording with events wrote its table at least.
    EXPECT_GE(files.size(), names.size());
    for (const std::string& name : files) {
        EXPECT_TRUE(test::readFileBytes((one / name).string()) ==
                    test::readFileBytes((two / name).string()))
            << name << " differs";
    }
}

INSTANTIATE_TEST_SUITE_P(Settings, ThreadsResults, ::testing::ValuesIn(kSettings),
                         [](const ::testing::TestParamInfo<Settings>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace mv
