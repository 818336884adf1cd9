// The deconvolution's read-ahead: every window is the fill's own, whatever the order asked for,
// a steady step is served from the window read ahead, and the detector finds the same events
// with it as without.
#include "detect/read_ahead.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "detect/template_events.h"
#include "recording/recording.h"
#include "support/psc_train.h"
#include "support/temp_dir.h"

namespace mv {
namespace {

struct AheadCase {
    const char* name;
    std::vector<int64_t> firsts;  // windows asked for, in order
    int ownFills;                 // of them, filled on the caller's thread (not read ahead)
};

class ReadAheadOrder : public ::testing::TestWithParam<AheadCase> {};

TEST_P(ReadAheadOrder, EveryWindowIsTheFillsOwn) {
    const AheadCase c = GetParam();
    constexpr int kCount = 64;
    std::mutex mutex;
    std::vector<const ReadAhead::Scratch*> scratches;
    const ReadAhead::Fill fill = [&](int64_t first, int count, float* out,
                                     ReadAhead::Scratch& s) {
        for (int i = 0; i < count; ++i) out[i] = static_cast<float>(first + i) * 0.5f;
        std::lock_guard<std::mutex> lock(mutex);
        scratches.push_back(&s);
    };
    int fromOwn = 0;
    {
        ReadAhead ahead(fill, 1000);
        std::vector<float> out(kCount);
        for (int64_t first : c.firsts) {
            ahead.read(first, kCount, out.data());
            for (int i = 0; i < kCount; ++i) {
                ASSERT_EQ(out[static_cast<size_t>(i)], static_cast<float>(first + i) * 0.5f)
                    << c.name << " window " << first;
            }
        }
        // The first scratch filled is the caller's own.
        std::lock_guard<std::mutex> lock(mutex);
        for (const ReadAhead::Scratch* s : scratches) fromOwn += s == scratches.front() ? 1 : 0;
    }
    EXPECT_EQ(fromOwn, c.ownFills) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Orders, ReadAheadOrder,
    ::testing::Values(
        // From the third window on each one was read ahead.
        AheadCase{"steady_step", {0, 100, 200, 300, 400, 500, 600, 700, 800, 900}, 2},
        // After a jump the window read ahead is not the one asked for: 500 and 600 are filled
        // in turn, 700 was read ahead again.
        AheadCase{"jump", {0, 100, 200, 500, 600, 700}, 4},
        // Backwards or standing still: nothing is read ahead.
        AheadCase{"backwards", {500, 400, 300, 300}, 4}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReadAheadDetector, FindsTheSameEventsAsReadingInTurn) {
    test::PscTrainSettings settings;
    settings.seconds = 60.0;
    settings.snrLow = 2.0;
    settings.snrHigh = 12.0;
    settings.seed = 4;
    const test::PscTrain train = test::makePscTrain(settings);
    test::TempDir dir;
    const std::string path = dir.file("train.abf");
    ASSERT_TRUE(writeSyntheticAbf(path, train.abf));
    RecordingOpenError why;
    std::optional<Recording> r = Recording::open(path, why);
    ASSERT_TRUE(r);
    DetectParams p;
    p.diffTrigger = -1.0f;
    p.detector.method = kDetectBoth;
    const DeconvolutionOutcome a = findRecordingTemplateEvents(*r, p, false);
    const DeconvolutionOutcome b = findRecordingTemplateEvents(*r, p, true);
    ASSERT_TRUE(a.usable);
    EXPECT_GT(a.positions.size(), 100u);
    EXPECT_EQ(a.positions, b.positions);
    EXPECT_EQ(a.heights, b.heights);
    EXPECT_EQ(a.threshold, b.threshold);
    EXPECT_EQ(a.noiseSd, b.noiseSd);
}

}  // namespace
}  // namespace mv
