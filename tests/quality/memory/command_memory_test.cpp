// The trigger suggestion and the injection check hold a fixed amount of memory whatever the
// recording's length: on four hours at 20 kHz each peaks under 64 MB. A binary of its own, and
// the recording made in a child process, so that the peak read at the end is the command's.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>

#include "quality/recording_validation.h"
#include "quality/trigger_suggestion.h"
#include "support/example_recordings.h"
#include "support/temp_dir.h"
#include "support/test_host.h"

namespace mv {
namespace {

constexpr double kMinutes = 240.0;
constexpr long kLimitKb = 64 * 1024;

// The process's peak resident memory (VmHWM), in kB; -1 when it cannot be read.
long peakKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    }
    return -1;
}

// Runs `work` in a child process and returns the child's peak memory in kB (its start counts
// the little this process holds), or -1 when the work failed.
long childPeakKb(const std::function<bool()>& work) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return -1;
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        close(pipeEnds[0]);
        const long peak = work() ? peakKb() : -1;
        const ssize_t written = write(pipeEnds[1], &peak, sizeof peak);
        _exit(written == sizeof peak ? 0 : 1);
    }
    close(pipeEnds[1]);
    long peak = -1;
    if (pid < 0 || read(pipeEnds[0], &peak, sizeof peak) != sizeof peak) peak = -1;
    close(pipeEnds[0]);
    int status = 0;
    if (pid > 0) waitpid(pid, &status, 0);
    return peak;
}

bool sanitized() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return true;
#else
    return false;
#endif
}

class FourHours : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        dir_ = new test::TempDir;
        path_ = dir_->file("four_hours.abf");
        // Writing the recording takes about 5 bytes a sample: in a child, out of the peaks read.
        made_ = childPeakKb([] { return test::writeExample(path_, test::longExample(kMinutes)); }) >
                0;
    }
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }
    static test::TempDir* dir_;
    static std::string path_;
    static bool made_;
};
test::TempDir* FourHours::dir_ = nullptr;
std::string FourHours::path_;
bool FourHours::made_ = false;

TEST_F(FourHours, SuggestionPeaksUnder64MB) {
    if (sanitized()) GTEST_SKIP() << "the sanitizers' shadow memory is not the program's";
    ASSERT_TRUE(made_);
    TriggerSuggestion s;
    const long peak = childPeakKb([&s] {
        test::RecordingHost host;
        std::string error;
        return suggestTrigger(DetectParams{}, path_, s, error, host) && s.proposal.levelSd > 0.0f;
    });
    ASSERT_GT(peak, 0) << "the suggestion failed";
    EXPECT_LE(peak, kLimitKb);
    std::printf("suggestion on %g minutes: peak %.1f MB\n", kMinutes, peak / 1024.0);
}

TEST_F(FourHours, InjectionCheckPeaksUnder64MB) {
    if (sanitized()) GTEST_SKIP() << "the sanitizers' shadow memory is not the program's";
    ASSERT_TRUE(made_);
    const long peak = childPeakKb([] {
        test::RecordingHost host;
        std::string error;
        ValidationResult v;
        return validateRecording(DetectParams{}, path_, {}, v, error, host) &&
               v.plan.events.size() == static_cast<size_t>(kValidationBins * kEventsPerBin);
    });
    ASSERT_GT(peak, 0) << "the injection check failed";
    EXPECT_LE(peak, kLimitKb);
    std::printf("injection check on %g minutes: peak %.1f MB\n", kMinutes, peak / 1024.0);
}

}  // namespace
}  // namespace mv
