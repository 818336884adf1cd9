// Mains hum removal as a run asks for it: which frequency its settings come to for a recording,
// and reads of the recording with the hum taken out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "params/detect_params.h"
#include "recording/frame_preparation.h"
#include "recording/hum_filter.h"
#include "recording/recording.h"

namespace mv {

// The mains frequency the notches use for `recording` (0: hum removal is off), and, when the
// settings could not be followed, what was wrong and what was used instead (else empty). A
// "Mains frequency" of 45..65 Hz is used as set; 0 asks for the recording's mains line; any
// other value is a note, and the measured line is used; without a line, 50 Hz.
struct HumChoice {
    double hz = 0.0;
    std::string note;
};
HumChoice humChoice(const FramePreparation& preparation, const Recording& recording);
inline HumChoice humChoice(const DetectParams& params, const Recording& recording) {
    return humChoice(framePreparationOf(params), recording);
}

// The notches of humChoice for the recording's sample interval and the params' low-pass cutoff
// (no harmonics when hum removal is off).
HumNotches humNotchesFor(const FramePreparation& preparation, const Recording& recording);
inline HumNotches humNotchesFor(const DetectParams& params, const Recording& recording) {
    return humNotchesFor(framePreparationOf(params), recording);
}

// The hum is removed in fixed blocks of the recording, each filtered from notches.warmUp samples
// before it: a sample's result depends only on its position (not on the frame size, the frames
// read before or the thread), and the warm-up is paid once a block, not once a frame.
inline constexpr int kHumBlock = 65536;

// Recording::readWindow of [first, first + count) through `notches`, from the blocks the
// recording keeps (Recording::keptHumBlock) or makes: a missing block is made together with the
// recording's next three (removeHumSideBySide) and all are kept. `scratch` grows to four blocks
// with their warm-ups.
void readWindowWithoutHum(const Recording& recording, const HumNotches& notches, int64_t first,
                          int count, float* out, std::vector<float>& scratch,
                          std::vector<unsigned char>& buffer);

}  // namespace mv
