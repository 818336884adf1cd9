// The working values of one event, from its trigger to its storing. Lives for one turn of the
// event loop; nothing of it survives the detectFrame call.
#pragma once

namespace mv {

inline constexpr float kNotMeasured = -1.0f;

// A crossing time found by interpolation, in frame ms; `set` tells whether it has been found
// (and not cleared again by a re-arm).
struct Crossing {
    double timeMs = 0.0;
    bool set = false;
};

struct EventWork {
    // From the trigger list.
    int index = 0;         // j: index in the frame's trigger list
    int trigger = 0;       // p
    bool hasNext = false;  // a next trigger follows in the list (it may lie in the look-ahead)
    int next = 0;          // q, valid when hasNext
    char foundBy = 1;      // 1 derivative trigger, 2 deconvolution, 3 both

    int initialType = 1;  // type code at the start: 1 or 3
    int type = 1;         // 1, 2, 3, or 4 once rejected

    int onset = 0;           // o, -200 .. p + 1
    int baselineLength = 0;  // L: samples of the baseline window
    float baseline = 0.0f;   // B, pA

    float peak = 0.0f;      // P: averaged current farthest in the direction of s
    int peakPosition = 0;   // tP
    float maxSlope = 0.0f;  // Dmax
    int slopePosition = 0;  // tS

    // Rising flank (10 %, 50 %, 75 %, 90 % of the amplitude) and decaying flank.
    Crossing rise10, rise50, rise75, rise90;
    Crossing decay75, decay50, decay10;
    float current50Decay = 0.0f;  // current at the 50 % decay crossing sample (drawing)
    float current10Decay = 0.0f;  // current at the 10 % decay crossing sample (drawing)

    float riseTimeMs = kNotMeasured;
    float width25Ms = kNotMeasured;
    float halfWidthMs = kNotMeasured;
    float width90Ms = kNotMeasured;
    float chargePaMs = kNotMeasured;

    float amplitude() const { return peak - baseline; }
};

}  // namespace mv
