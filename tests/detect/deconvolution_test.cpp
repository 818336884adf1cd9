#include "detect/deconvolution.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "detect/synthetic_train.h"
#include "synth/noise_models.h"
#include "synth/synthetic_events.h"

namespace mv {
namespace {

using test::kDt;
using test::Score;
using test::score;
using test::Trace;
using test::trainTrace;

DeconvolutionSetup setupFor(float rise, float decay, char whitening = 'N') {
    DeconvolutionSetup setup;
    setup.sampleIntervalMs = kDt;
    setup.sign = -1;
    setup.settings.riseTauMs = rise;
    setup.settings.decayTauMs = decay;
    setup.settings.whitening = whitening;
    return setup;
}

struct TrainCase {
    const char* name;
    float riseTau;  // template
    float decayTau;
    char whitening;
    bool coloured;
    float snr;
};

class DeconvolutionTrain : public ::testing::TestWithParam<TrainCase> {};

// Isolated events at SNR 3 are all found, with nothing else, with the template right or 50 %
// slow; on coloured noise (1/f part, hum, drift), whitened, at SNR 4.
TEST_P(DeconvolutionTrain, finds_every_event_of_a_train_and_nothing_else) {
    const TrainCase c = GetParam();
    const std::vector<double> onsets = poissonOnsets(8.0, 200.0, 19800.0, 20.0, 5);
    const NoiseModel noise = c.coloured ? colouredNoiseModel(2.0f, 3) : whiteNoiseModel(2.0f, 3);
    const Trace trace = trainTrace(onsets, -2.0f * c.snr, noise, 20.0);
    const DeconvolutionOutcome out =
        findTemplateEvents(trace.reader(), static_cast<int64_t>(trace.samples.size()),
                           setupFor(c.riseTau, c.decayTau, c.whitening));
    ASSERT_TRUE(out.usable);
    const Score s = score(onsets, out.positions);
    EXPECT_EQ(s.misses, 0) << c.name;
    EXPECT_EQ(s.false_, 0) << c.name;
    EXPECT_EQ(out.whitened, c.whitening == 'Y');
}

INSTANTIATE_TEST_SUITE_P(Templates, DeconvolutionTrain,
                         ::testing::Values(TrainCase{"exact", 0.4f, 4.0f, 'N', false, 3.0f},
                                           TrainCase{"slow", 0.6f, 6.0f, 'N', false, 3.0f},
                                           TrainCase{"whitened", 0.4f, 4.0f, 'Y', true, 4.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

// Events right before, at and after the first sample a block keeps are each found once, at their
// place.
TEST(Deconvolution, an_event_at_a_block_edge_is_found_once) {
    const DeconvolutionSetup setup = setupFor(0.4f, 4.0f);
    const int64_t step = deconvolutionBlockStep(setup);
    std::vector<double> onsets;
    for (const int64_t shift : {-3, 0, 2}) {
        for (int64_t k = 1; k <= 3; ++k) {
            const int64_t peakAt = k * step + 60 * shift;
            onsets.push_back(static_cast<double>(peakAt) * kDt);
        }
    }
    std::sort(onsets.begin(), onsets.end());
    const double seconds = static_cast<double>(4 * step) * kDt / 1000.0 + 1.0;
    const Trace trace = trainTrace(onsets, -8.0f, whiteNoiseModel(1.0f, 9), seconds);
    const DeconvolutionOutcome out =
        findTemplateEvents(trace.reader(), static_cast<int64_t>(trace.samples.size()), setup);
    const Score s = score(onsets, out.positions);
    EXPECT_EQ(s.misses, 0);
    EXPECT_EQ(s.false_, 0);
    // One onset exactly on a block start: found there or just after, not twice.
    for (const double t : onsets) {
        const auto near = std::count_if(out.positions.begin(), out.positions.end(),
                                        [t](int64_t p) { return std::abs(p * kDt - t) < 5.0; });
        EXPECT_EQ(near, 1) << t;
    }
}

struct BadCase {
    const char* name;
    double seconds;
    float noiseSd;
    double rate;  // events per second
    char whitening;
    float riseTau;
    bool usable;
    const char* note;  // part of the note; empty: none
};

class DeconvolutionBadInput : public ::testing::TestWithParam<BadCase> {};

TEST_P(DeconvolutionBadInput, says_what_it_could_not_do) {
    const BadCase c = GetParam();
    const std::vector<double> onsets =
        c.rate > 0 ? poissonOnsets(c.rate, 10.0, c.seconds * 1000.0 - 10.0, 1.0, 2)
                   : std::vector<double>{};
    const Trace trace = trainTrace(onsets, -20.0f, whiteNoiseModel(c.noiseSd, 4), c.seconds);
    DeconvolutionSetup setup = setupFor(c.riseTau, 4.0f, c.whitening);
    const DeconvolutionOutcome out =
        findTemplateEvents(trace.reader(), static_cast<int64_t>(trace.samples.size()), setup);
    EXPECT_EQ(out.usable, c.usable);
    const std::string notes = out.notes.empty() ? "" : out.notes.front();
    if (std::string(c.note).empty()) {
        EXPECT_TRUE(out.notes.empty()) << notes;
    } else {
        EXPECT_NE(notes.find(c.note), std::string::npos) << notes;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, DeconvolutionBadInput,
    ::testing::Values(
        BadCase{"one_second", 1.0, 2.0f, 5.0, 'N', 0.4f, false, "too short"},
        BadCase{"flat", 3.0, 0.0f, 0.0, 'N', 0.4f, false, "no noise"},
        BadCase{"no_template", 3.0, 2.0f, 5.0, 'N', 0.0f, false, "above 0"},
        BadCase{"template_longer_than_recording", 3.0, 2.0f, 5.0, 'N', 5000.0f, false,
                "(Template rise tau (ms) 5000) is longer than the recording"},
        BadCase{"huge_template", 3.0, 2.0f, 5.0, 'N', 1e30f, false, "is longer than the recording"},
        BadCase{"crowded", 3.0, 2.0f, 200.0, 'Y', 0.4f, true, "not whitened"},
        BadCase{"events_throughout", 3.0, 2.0f, 60.0, 'N', 0.4f, true, "events throughout"},
        BadCase{"fine", 3.0, 2.0f, 5.0, 'Y', 0.4f, true, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Events added to a recording leave its threshold where it was and its own detections detected:
// the noise is measured where no event is, and the undershoots of large events that a template
// too slow leaves are no noise. The added events are large and many (up to 60 SD, 10 a second).
TEST(Deconvolution, added_events_do_not_move_the_threshold) {
    const double seconds = 40.0;
    const std::vector<double> own = poissonOnsets(4.0, 100.0, seconds * 1000.0 - 100.0, 20.0, 11);
    std::vector<double> added = poissonOnsets(10.0, 100.0, seconds * 1000.0 - 100.0, 20.0, 12);
    // Added events at least 30 ms from the recording's own, so both stay apart.
    std::erase_if(added, [&own](double t) {
        const auto next = std::lower_bound(own.begin(), own.end(), t - 30.0);
        return next != own.end() && *next < t + 30.0;
    });
    SyntheticTrace s;
    s.sampleIntervalMs = kDt;
    s.sampleCount = static_cast<int64_t>(seconds * 1000.0 / kDt);
    NormalSource normal(13);
    for (const double t : own) {
        // 3 to 12 noise SDs.
        s.events.push_back({t,
                            static_cast<float>(-2.0 * (3.0 + 9.0 * std::abs(normal.next()) / 3.0)),
                            0.4f, 4.0f});
    }
    const std::vector<float> noise = modelNoise(whiteNoiseModel(2.0f, 14), s.sampleCount, kDt);
    auto traceOf = [&](const SyntheticTrace& t) {
        Trace trace{synthesizeTrace(t)};
        for (std::size_t i = 0; i < noise.size(); ++i) trace.samples[i] += noise[i];
        return trace;
    };
    const Trace alone = traceOf(s);
    for (std::size_t i = 0; i < added.size(); ++i) {
        s.events.push_back({added[i], -2.0f * static_cast<float>(5 + (i * 7) % 55), 0.4f, 4.0f});
    }
    const Trace crowded = traceOf(s);
    for (const char whitening : {'N', 'Y'}) {
        // The template twice as slow as the events: large events undershoot.
        const DeconvolutionSetup setup = setupFor(0.8f, 8.0f, whitening);
        const DeconvolutionOutcome a =
            findTemplateEvents(alone.reader(), static_cast<int64_t>(alone.samples.size()), setup);
        const DeconvolutionOutcome b = findTemplateEvents(
            crowded.reader(), static_cast<int64_t>(crowded.samples.size()), setup);
        ASSERT_TRUE(a.usable && b.usable);
        EXPECT_FALSE(a.noiseFromAllPoints || b.noiseFromAllPoints);
        // Whitened, the spectrum itself comes from fewer stretches of the crowded copy.
        EXPECT_LE(b.threshold, a.threshold * (whitening == 'Y' ? 1.04 : 1.02)) << whitening;
        int kept = 0;
        for (const int64_t p : a.positions) {
            kept += std::any_of(b.positions.begin(), b.positions.end(),
                                [p](int64_t q) { return std::abs(q - p) <= 20; })
                        ? 1
                        : 0;
        }
        EXPECT_GE(kept, static_cast<int>(std::ceil(0.99 * static_cast<double>(a.positions.size()))))
            << whitening << ": " << kept << " of " << a.positions.size();
        EXPECT_GE(a.positions.size(), own.size() * 9 / 10) << whitening;
    }
}

// The trace reads in pA of a template-shaped event: an event of 10 pA that fits the template
// reaches 10, band limit and whitening whatever they are.
TEST(Deconvolution, the_trace_reads_in_pa_of_a_template_event) {
    const std::vector<double> onsets = poissonOnsets(2.0, 200.0, 9800.0, 100.0, 21);
    const Trace trace = trainTrace(onsets, -10.0f, whiteNoiseModel(0.05f, 22), 10.0);
    for (const char whitening : {'N', 'Y'}) {
        const DeconvolutionOutcome out =
            findTemplateEvents(trace.reader(), static_cast<int64_t>(trace.samples.size()),
                               setupFor(0.4f, 4.0f, whitening));
        ASSERT_TRUE(out.usable);
        // 4.5 SD of the noise of 0.05 pA white noise through the filter: well under 10 pA.
        EXPECT_GT(out.threshold, 0.0);
        EXPECT_LT(out.threshold, 2.0);
        ASSERT_EQ(out.heights.size(), onsets.size());
        for (const float h : out.heights) EXPECT_NEAR(h, 10.0, 0.3) << whitening;
    }
}

TEST(Deconvolution, lower_half_gaussian_ignores_an_upper_tail) {
    NormalSource normal(7);
    std::vector<float> values;
    for (int i = 0; i < 20000; ++i) values.push_back(static_cast<float>(3.0 + 2.0 * normal.next()));
    for (int i = 0; i < 4000; ++i) values.push_back(static_cast<float>(20.0 + normal.next()));
    const GaussianFit fit = lowerHalfGaussian(values);
    EXPECT_NEAR(fit.mean, 3.0, 0.1);
    EXPECT_NEAR(fit.sd, 2.0, 0.1);
}

}  // namespace
}  // namespace mv
