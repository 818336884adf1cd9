#include "detect/template_fit.h"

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

DeconvolutionSetup fitSetup(float rise = 0.4f, float decay = 4.0f) {
    DeconvolutionSetup setup;
    setup.sampleIntervalMs = kDt;
    setup.sign = -1;
    setup.settings.riseTauMs = rise;
    setup.settings.decayTauMs = decay;
    return setup;
}

int64_t lengthOf(const Trace& t) {
    return static_cast<int64_t>(t.samples.size());
}

// A window of pure white noise, fitted to the exact template: with the scale and offset both
// free, the criterion is the t statistic of the scale, centred on 0 with an SD near 1.
TEST(TemplateFit, the_criterion_of_white_noise_is_a_t_statistic) {
    const Trace trace = trainTrace({}, 0.0f, whiteNoiseModel(2.0f, 31), 20.0);
    const DeconvolutionNoise noise =
        measureTemplateFitNoise(trace.reader(), lengthOf(trace), fitSetup());
    ASSERT_TRUE(noise.outcome.usable);
    EXPECT_NEAR(noise.outcome.noiseMean, 0.0, 0.1);
    EXPECT_NEAR(noise.outcome.noiseSd, 1.0, 0.15);
}

// A window holding exactly the template times a, plus an offset, and a little noise: the scale
// is a, so the criterion is a over its standard error, and is largest at the true onset.
TEST(TemplateFit, the_criterion_peaks_at_the_onset) {
    const FitWindow w{10, 60};
    FitCriterion fit(256, w);
    std::vector<float> shape(static_cast<std::size_t>(w.length), 0.0f);
    for (int i = w.baseline; i < w.length; ++i) {
        shape[static_cast<std::size_t>(i)] =
            static_cast<float>(templateValue((i - w.baseline) * 0.5, 0.5, 5.0));
    }
    ASSERT_TRUE(fit.setTemplate(shape));
    std::vector<float> x(256, 3.0f);
    NormalSource normal(5);
    for (int i = 0; i < w.length; ++i)
        x[static_cast<std::size_t>(100 + i)] += 4.0f * shape[static_cast<std::size_t>(i)];
    for (float& v : x) v += 0.1f * static_cast<float>(normal.next());
    fit.apply(x);
    const auto top = std::max_element(x.begin(), x.end()) - x.begin();
    EXPECT_EQ(top, 100 + w.baseline);
    EXPECT_GT(x[static_cast<std::size_t>(top)], 20.0f);
    // Positions whose window does not fit in the block give 0.
    EXPECT_EQ(x[0], 0.0f);
    EXPECT_EQ(x[255], 0.0f);
}

// An event of the template's shape reaches, on average, its amplitude times the criterion a
// 1 pA event reaches in that noise, as the detector reports it (the suggestion compares methods
// by it).
TEST(TemplateFit, reports_what_a_pa_of_event_reaches) {
    const std::vector<double> onsets = poissonOnsets(2.0, 200.0, 29800.0, 100.0, 41);
    const Trace trace = trainTrace(onsets, -4.0f, whiteNoiseModel(2.0f, 42), 30.0);
    const DeconvolutionOutcome out =
        findTemplateFitEvents(trace.reader(), lengthOf(trace), fitSetup());
    ASSERT_TRUE(out.usable);
    ASSERT_GT(out.criterionPerPa, 0.0);
    ASSERT_GE(out.heights.size(), onsets.size() * 9 / 10);
    double sum = 0.0;
    for (const float h : out.heights) sum += h;
    const double mean = sum / static_cast<double>(out.heights.size());
    EXPECT_NEAR(mean / (4.0 * out.criterionPerPa), 1.0, 0.1);
}

struct FitTrainCase {
    const char* name;
    const char* noise;  // "white", "coloured", "harsh"
    float snr;
};

NoiseModel modelNamed(const std::string& name, float sd, uint32_t seed) {
    if (name == "coloured") return colouredNoiseModel(sd, seed);
    if (name == "harsh") return harshNoiseModel(sd, seed);
    return whiteNoiseModel(sd, seed);
}

class TemplateFitTrain : public ::testing::TestWithParam<FitTrainCase> {};

// Events of a few noise SDs are found at their onsets and nothing else, in white noise and in
// noise whose 1/f part lies in the events' own band.
TEST_P(TemplateFitTrain, finds_every_event_at_its_onset) {
    const FitTrainCase c = GetParam();
    const std::vector<double> onsets = poissonOnsets(5.0, 200.0, 29800.0, 30.0, 6);
    const Trace trace = trainTrace(onsets, -2.0f * c.snr, modelNamed(c.noise, 2.0f, 7), 30.0);
    const DeconvolutionOutcome out =
        findTemplateFitEvents(trace.reader(), lengthOf(trace), fitSetup());
    ASSERT_TRUE(out.usable);
    EXPECT_TRUE(out.whitened);
    const Score s = score(onsets, out.positions);
    EXPECT_EQ(s.misses, 0) << c.name;
    // Noise alone may pass the threshold about once a minute.
    EXPECT_LE(s.false_, 1) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Noise, TemplateFitTrain,
                         ::testing::Values(FitTrainCase{"white", "white", 3.0f},
                                           FitTrainCase{"coloured", "coloured", 3.0f},
                                           FitTrainCase{"harsh", "harsh", 5.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

// The criterion stays high while the window slides down a large event's tail; no second event
// is found there, whatever the event's size.
TEST(TemplateFit, a_large_event_is_found_once) {
    const std::vector<double> onsets = poissonOnsets(3.0, 200.0, 19800.0, 60.0, 8);
    std::vector<float> amplitudes;
    SyntheticTrace s;
    s.sampleIntervalMs = kDt;
    s.sampleCount = static_cast<int64_t>(20.0 * 1000.0 / kDt);
    for (std::size_t i = 0; i < onsets.size(); ++i) {
        // 10 to 200 noise SDs, and a template slower than the events.
        s.events.push_back(
            {onsets[i], -2.0f * static_cast<float>(10 + (i * 37) % 190), 0.4f, 4.0f});
    }
    Trace trace{synthesizeTrace(s)};
    const std::vector<float> n = modelNoise(whiteNoiseModel(2.0f, 9), s.sampleCount, kDt);
    for (std::size_t i = 0; i < n.size(); ++i) trace.samples[i] += n[i];
    for (const float slower : {1.0f, 1.5f}) {
        const DeconvolutionOutcome out = findTemplateFitEvents(
            trace.reader(), lengthOf(trace), fitSetup(0.4f * slower, 4.0f * slower));
        ASSERT_TRUE(out.usable);
        for (const double t : onsets) {
            const auto near =
                std::count_if(out.positions.begin(), out.positions.end(), [t](int64_t p) {
                    const double ms = static_cast<double>(p) * kDt;
                    return ms > t - 10.0 && ms < t + 40.0;
                });
            EXPECT_EQ(near, 1) << "onset " << t << " ms, template x" << slower;
        }
    }
}

// Events added to a recording leave the criterion's threshold where it was and the recording's
// own detections detected.
TEST(TemplateFit, added_events_do_not_move_the_threshold) {
    const double seconds = 40.0;
    const std::vector<double> own = poissonOnsets(4.0, 100.0, seconds * 1000.0 - 100.0, 20.0, 11);
    std::vector<double> added = poissonOnsets(10.0, 100.0, seconds * 1000.0 - 100.0, 20.0, 12);
    std::erase_if(added, [&own](double t) {
        const auto next = std::lower_bound(own.begin(), own.end(), t - 30.0);
        return next != own.end() && *next < t + 30.0;
    });
    SyntheticTrace s;
    s.sampleIntervalMs = kDt;
    s.sampleCount = static_cast<int64_t>(seconds * 1000.0 / kDt);
    for (std::size_t i = 0; i < own.size(); ++i) {
        s.events.push_back({own[i], -2.0f * static_cast<float>(4 + i % 9), 0.4f, 4.0f});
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
    const DeconvolutionOutcome a =
        findTemplateFitEvents(alone.reader(), lengthOf(alone), fitSetup());
    const DeconvolutionOutcome b =
        findTemplateFitEvents(crowded.reader(), lengthOf(crowded), fitSetup());
    ASSERT_TRUE(a.usable && b.usable);
    EXPECT_FALSE(a.noiseFromAllPoints || b.noiseFromAllPoints);
    EXPECT_LE(b.threshold, a.threshold * 1.04);
    int kept = 0;
    for (const int64_t p : a.positions) {
        kept += std::any_of(b.positions.begin(), b.positions.end(),
                            [p](int64_t q) { return std::abs(q - p) <= 20; })
                    ? 1
                    : 0;
    }
    EXPECT_GE(kept, static_cast<int>(std::ceil(0.99 * static_cast<double>(a.positions.size()))))
        << kept << " of " << a.positions.size();
    EXPECT_GE(a.positions.size(), own.size() * 9 / 10);
}

struct FitBadCase {
    const char* name;
    double seconds;
    float noiseSd;
    double rate;  // events per second
    float riseTau;
    bool usable;
    const char* note;  // part of the first note; empty: none
};

class TemplateFitBadInput : public ::testing::TestWithParam<FitBadCase> {};

TEST_P(TemplateFitBadInput, says_what_it_could_not_do) {
    const FitBadCase c = GetParam();
    const std::vector<double> onsets =
        c.rate > 0 ? poissonOnsets(c.rate, 10.0, c.seconds * 1000.0 - 10.0, 1.0, 2)
                   : std::vector<double>{};
    const Trace trace = trainTrace(onsets, -20.0f, whiteNoiseModel(c.noiseSd, 4), c.seconds);
    const DeconvolutionOutcome out =
        findTemplateFitEvents(trace.reader(), lengthOf(trace), fitSetup(c.riseTau, 4.0f));
    EXPECT_EQ(out.usable, c.usable);
    const std::string notes = out.notes.empty() ? "" : out.notes.front();
    if (std::string(c.note).empty()) {
        EXPECT_TRUE(out.notes.empty()) << notes;
    } else {
        EXPECT_NE(notes.find(c.note), std::string::npos) << notes;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, TemplateFitBadInput,
    ::testing::Values(FitBadCase{"one_second", 1.0, 2.0f, 5.0, 0.4f, false, "too short"},
                      FitBadCase{"flat", 3.0, 0.0f, 0.0, 0.4f, false, "no noise"},
                      FitBadCase{"no_template", 3.0, 2.0f, 5.0, 0.0f, false, "above 0"},
                      FitBadCase{"no_quiet_stretch", 3.0, 2.0f, 200.0, 0.4f, true, "not whitened"},
                      FitBadCase{"fine", 3.0, 2.0f, 5.0, 0.4f, true, ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace mv
