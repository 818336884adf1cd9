/*
 * Generates a current recording together with the list of events it contains, so that detected
 * onsets can be compared with the true ones. Primary onsets are drawn first, amplitudes and
 * partners are added from a second random stream, and the sorted list is both returned and
 * synthesized into samples. Further noise, if chosen, is added before the samples become a
 * recording.
 */
#include "support/psc_train.h"

#include <algorithm>
#include <cmath>

#include "synth/noise_models.h"

namespace mv::test {

PscTrain makePscTrain(const PscTrainSettings& settings) {
    constexpr double kIntervalMs = 0.05;
    // Pairs hold 2q / (1 + q) of the events when a share q of the primaries gets a partner.
    const double q = settings.pairFraction / (2.0 - settings.pairFraction);
    // With 10 events per second and a pair fraction of 0.3, q is 0.3 / 1.7 = 0.176 and the primary
    // rate 8.5; the 1.5 partners per second then make 3 of 10 events paired.
    const double primaryRate = settings.ratePerS / (1.0 + q);
    const double endMs = settings.seconds * 1000.0;
    const std::vector<double> primaries =
        primaryRate > 0.0 ? poissonOnsets(primaryRate, 50.0, endMs - 100.0, 15.0, settings.seed)
                          : std::vector<double>{};
    std::mt19937 engine(settings.seed * 7919u + 13u);
    // Dividing the 32-bit output by 2^32 gives values from 0 up to but excluding 1.
    auto uniform = [&] { return static_cast<double>(engine()) / 4294967296.0; };
    auto amplitude = [&] {
        // Log-uniform: for limits 3 and 12 a draw of 0.5 gives 6, their geometric mean. Both
        // limits must be positive; equal limits still consume a draw.
        const double snr =
            settings.snrLow * std::pow(settings.snrHigh / settings.snrLow, uniform());
        return static_cast<float>(-snr * settings.noiseSdPa);
    };
    PscTrain train;
    for (double onset : primaries) {
        SyntheticEvent e;
        e.onsetMs = onset;
        e.riseTauMs = 0.4f;
        e.decayTauMs = 4.0f;
        e.amplitudePa = amplitude();
        train.events.push_back(e);
        if (uniform() < q) {
            // The partner comes less than 10 ms later, while primaries are at least 15 ms apart,
            // so it stays ahead of the next primary.
            e.onsetMs = onset + 4.0 + 6.0 * uniform();
            e.amplitudePa = amplitude();
            train.events.push_back(e);
        }
    }
    std::sort(
        train.events.begin(), train.events.end(),
        [](const SyntheticEvent& a, const SyntheticEvent& b) { return a.onsetMs < b.onsetMs; });
    SyntheticTrace trace;
    trace.sampleIntervalMs = kIntervalMs;
    trace.sampleCount = static_cast<int64_t>(endMs / kIntervalMs);
    trace.holdingPa = -30.0f;
    trace.noiseSdPa = settings.noiseSdPa;
    trace.seed = settings.seed;
    trace.events = train.events;
    std::vector<float> samples = synthesizeTrace(trace);
    if (settings.noiseKind != 0) {
        NoiseModel model = settings.noiseKind == 1
                               ? colouredNoiseModel(settings.noiseSdPa, settings.seed + 5000)
                               : harshNoiseModel(settings.noiseSdPa, settings.seed + 5000);
        model.whiteSdPa = 0.0f;  // the trace has its white noise already
        const std::vector<float> extra = modelNoise(model, trace.sampleCount, kIntervalMs);
        for (std::size_t i = 0; i < samples.size(); ++i) samples[i] += extra[i];
    }
    train.abf = singleChannelRecording(samples, static_cast<float>(kIntervalMs * 1000));
    return train;
}

std::vector<double> onsetsOf(const std::vector<SyntheticEvent>& events) {
    std::vector<double> v;
    v.reserve(events.size());
    for (const SyntheticEvent& e : events) v.push_back(e.onsetMs);
    return v;
}

}  // namespace mv::test
