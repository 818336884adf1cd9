// Recordings for measuring detection quality: trains of inward postsynaptic currents of known
// onsets and amplitudes in Gaussian white noise, with a share of overlapping pairs.
//
// 20 kHz gap-free, holding -30 pA, noise SD `noiseSdPa`; events rise 0.4 ms, decay 4 ms
// (difference of exponentials), about `ratePerS` a second. Primary onsets are a Poisson train at
// least 15 ms apart; a share of them gets a partner 4 to 10 ms later, riding on its decay, so
// that `pairFraction` of all events belong to overlapping pairs. Amplitude = -SNR × noise SD,
// with SNR fixed or log-uniform between snrLow and snrHigh.
#pragma once

#include <cstdint>
#include <vector>

#include "synth/synthetic_abf.h"
#include "synth/synthetic_events.h"

namespace mv::test {

struct PscTrainSettings {
    double seconds = 60.0;
    float noiseSdPa = 2.0f;
    double ratePerS = 10.0;
    double pairFraction = 0.3;
    double snrLow = 3.0;  // equal to snrHigh: every event has this SNR
    double snrHigh = 3.0;
    uint32_t seed = 1;
    // Beyond white noise (synth/noise_models.h): 0 white only, 1 "coloured", 2 "harsh"; the SNR
    // stays amplitude / white SD.
    int noiseKind = 0;
};

struct PscTrain {
    SyntheticAbf abf;                    // 16-bit single-channel ABF 1.x
    std::vector<SyntheticEvent> events;  // in onset order
};

PscTrain makePscTrain(const PscTrainSettings& settings);

// Onsets of `events` in ms.
std::vector<double> onsetsOf(const std::vector<SyntheticEvent>& events);

}  // namespace mv::test
