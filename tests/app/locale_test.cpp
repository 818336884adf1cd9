// Numbers as text never depend on the locale: every result file, the summaries on standard
// output, --info and --save-params are byte for byte the same under a comma-decimal locale
// (de_DE.UTF-8) as under C, with and without the frame pictures (whose Qt application object
// sets the user's locale). Skipped where the locale is not installed (scripts/install-deps.sh
// installs it, so CI always runs it).
#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/console_fixture.h"
#include "support/example_recordings.h"

namespace mv {
namespace {

namespace fs = std::filesystem;
using test::ConsoleTest;

constexpr const char* kCommaLocale = "de_DE.UTF-8";

bool localeAvailable(const char* name) {
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    const bool ok = std::setlocale(LC_ALL, name) != nullptr;
    std::setlocale(LC_ALL, previous.c_str());
    return ok;
}

// Every file of `folder` except pictures and the recordings, by name.
std::map<std::string, std::string> resultFiles(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || ext == ".abf" || ext == ".png") continue;
        files[entry.path().filename().string()] = test::readFileBytes(entry.path().string());
    }
    return files;
}

struct Outputs {
    std::map<std::string, std::string> files;
    std::string out;
    std::string info;
};

struct LocaleIndependence : ConsoleTest {
    void SetUp() override {
        ConsoleTest::SetUp();
        if (!localeAvailable(kCommaLocale)) {
            GTEST_SKIP() << kCommaLocale << " is not installed (package locales-all)";
        }
    }

    // Runs the console on copies of `recordings` in a fresh folder under `locale`, with the frame
    // pictures when `pictures`; collects every result file, standard output and --info.
    Outputs run(const std::string& name, const std::vector<std::string>& recordings,
                const std::string& locale, bool pictures, const std::string& args) {
        const std::string folder = dir.file(name);
        fs::create_directories(folder);
        std::string files;
        for (const std::string& r : recordings) {
            fs::copy_file(r, folder + "/" + fs::path(r).filename().string());
            files += " '" + fs::path(r).filename().string() + "'";
        }
        environment = "LC_ALL=" + locale + " QT_QPA_PLATFORM=offscreen";
        std::string options = args;
        if (pictures)
            options += " --set 'Enable Sweep Display=1' --png-size 320x200 --frames-png png";
        Outputs o;
        const test::ProgramRun batch = morvelan(options + files, folder);
        EXPECT_EQ(batch.exitCode, 0) << batch.err;
        o.out = batch.out;
        o.info = morvelan("--info" + files, folder).out;
        o.files = resultFiles(folder);
        if (pictures) {
            EXPECT_FALSE(fs::is_empty(folder + "/png"));
        }
        return o;
    }

    void expectSameEverywhere(const std::vector<std::string>& recordings, const std::string& args) {
        const Outputs c = run("c", recordings, "C", false, args);
        EXPECT_FALSE(c.files.empty());
        for (const bool pictures : {false, true}) {
            SCOPED_TRACE(pictures ? "with --frames-png" : "without pictures");
            const Outputs comma =
                run(pictures ? "de-png" : "de", recordings, kCommaLocale, pictures, args);
            EXPECT_EQ(comma.out, c.out);
            EXPECT_EQ(comma.info, c.info);
            ASSERT_EQ(comma.files.size(), c.files.size());
            for (const auto& [file, bytes] : c.files) {
                EXPECT_TRUE(comma.files.at(file) == bytes) << file << " differs";
            }
        }
    }
};

constexpr const char* kEpisodeOptions =
    " --set 'Output Episode Summary?=1' --set 'Output raster file?=1'"
    " --set 'Output Rasters w/ Epis?=1' --set 'Trigger delay (ms)=50'"
    " --set 'Trigger duration (ms)=100' --set 'Period to Ignore (ms)=10'";

TEST_F(LocaleIndependence, SyntheticRecordings) {
    const std::string gapFree = dir.file("cell01.abf");
    const std::string episodic = dir.file("sweeps.abf");
    ASSERT_TRUE(test::writeExample(gapFree, test::gapFreeExample()));
    ASSERT_TRUE(test::writeExample(episodic, test::episodicExample(), test::kEpisodicExampleSweep));
    expectSameEverywhere({gapFree, episodic},
                         std::string("--set '") + test::kInwardTrigger + "'" + kEpisodeOptions);

    // Parameter files are written and read the same way: a value with a fraction survives.
    environment = std::string("LC_ALL=") + kCommaLocale;
    const test::ProgramRun saved = morvelan(
        "--set 'Filtering (Hz)=1.5' --set 'Diff. trigger ([+-]pa/ms)=-2.25' --save-params -");
    ASSERT_EQ(saved.exitCode, 0) << saved.err;
    EXPECT_NE(saved.out.find("\r\nFiltering (Hz)=1.5\r\n"), std::string::npos) << saved.out;
    EXPECT_NE(saved.out.find("\r\nDiff. trigger ([+-]pa/ms)=-2.25\r\n"), std::string::npos);
    // A value too large for a 32-bit real is refused, not read as 1.
    EXPECT_EQ(morvelan("--set 'Filtering (Hz)=1.5e999' --save-params -").exitCode, 2);
}

TEST_F(LocaleIndependence, RealRecordings) {
    const std::string data = test::testDataDir();
    if (data.empty()) GTEST_SKIP() << "test recordings not present";
    // Episodic and gap-free, ABF 1 and 2, 16-bit and real samples; small enough to be drawn.
    std::vector<std::string> recordings;
    for (const char* name :
         {"f1_saved.abf", "File_axon_7.abf", "invalidDate-abf2.abf", "171116sh_0020_saved.abf"}) {
        recordings.push_back(data + "/" + name);
    }
    expectSameEverywhere(recordings,
                         std::string("--set '") + test::kInwardTrigger + "'" + kEpisodeOptions);
}

}  // namespace
}  // namespace mv
