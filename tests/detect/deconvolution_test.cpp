#include "detect/deconvolution.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "synth/noise_models.h"
#include "synth/synthetic_events.h"

namespace mv {
namespace {

constexpr double kDt = 0.05;  // 20 kHz

// A trace and a reader over it that repeats the nearest sample outside it.
struct Trace {
    std::vector<float> samples;
    SampleWindowReader reader() const {
        return [this](int64_t first, int count, float* out) {
            const auto n = static_cast<int64_t>(samples.size());
            for (int i = 0; i < count; ++i) {
                const int64_t p = std::clamp<int64_t>(first + i, 0, n - 1);
                out[i] = samples[static_cast<std::size_t>(p)];
            }
        };
    }
};

Trace trainTrace(const std::vector<double>& onsetsMs, float amplitude, const NoiseModel& noise,
                 double seconds) {
    SyntheticTrace s;
    s.sampleIntervalMs = kDt;
    s.sampleCount = static_cast<int64_t>(seconds * 1000.0 / kDt);
    s.holdingPa = -30.0f;
    for (const double t : onsetsMs) {
        SyntheticEvent e;
        e.onsetMs = t;
        e.amplitudePa = amplitude;
        e.riseTauMs = 0.4f;
        e.decayTauMs = 4.0f;
        s.events.push_back(e);
    }
    Trace trace{synthesizeTrace(s)};
    const std::vector<float> n = modelNoise(noise, s.sampleCount, kDt);
    for (std::size_t i = 0; i < n.size(); ++i) trace.samples[i] += n[i];
    return trace;
}

DeconvolutionSetup setupFor(float rise, float decay, char whitening = 'N') {
    DeconvolutionSetup setup;
    setup.sampleIntervalMs = kDt;
    setup.sign = -1;
    setup.settings.riseTauMs = rise;
    setup.settings.decayTauMs = decay;
    setup.settings.whitening = whitening;
    return setup;
}

// Found onsets matched one to one to true onsets 1 ms before to 3 ms after them.
struct Score {
    int hits = 0;
    int misses = 0;
    int false_ = 0;
};
Score score(const std::vector<double>& truth, const std::vector<int64_t>& found) {
    Score s;
    std::vector<bool> used(found.size(), false);
    for (const double t : truth) {
        bool hit = false;
        for (std::size_t i = 0; i < found.size(); ++i) {
            const double ms = static_cast<double>(found[i]) * kDt;
            if (!used[i] && ms >= t - 1.0 && ms <= t + 3.0) {
                used[i] = hit = true;
                break;
            }
        }
        hit ? ++s.hits : ++s.misses;
    }
    s.false_ = static_cast<int>(std::count(used.begin(), used.end(), false));
    return s;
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
    ::testing::Values(BadCase{"one_second", 1.0, 2.0f, 5.0, 'N', 0.4f, false, "too short"},
                      BadCase{"flat", 3.0, 0.0f, 0.0, 'N', 0.4f, false, "no noise"},
                      BadCase{"no_template", 3.0, 2.0f, 5.0, 'N', 0.0f, false, "above 0"},
                      BadCase{"template_longer_than_recording", 3.0, 2.0f, 5.0, 'N', 5000.0f, false,
                              "(Template rise tau (ms) 5000) is longer than the recording"},
                      BadCase{"huge_template", 3.0, 2.0f, 5.0, 'N', 1e30f, false,
                              "is longer than the recording"},
                      BadCase{"crowded", 3.0, 2.0f, 200.0, 'Y', 0.4f, true, "not whitened"},
                      BadCase{"fine", 3.0, 2.0f, 5.0, 'Y', 0.4f, true, ""}),
    [](const auto& info) { return std::string(info.param.name); });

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
