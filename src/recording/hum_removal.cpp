/*
 * Decides which mains frequency to notch out and delivers any window of a recording with the hum
 * removed. Filtering is done in blocks on a grid fixed to the recording, not to the window asked
 * for, so overlapping windows get the same values for the samples they share. Finished blocks are
 * handed to the recording, which is asked for them before anything is filtered again.
 */
#include "recording/hum_removal.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "base/c_number.h"

namespace mv {

// A frequency within 45-65 Hz is taken as given, without measuring. Zero asks for the measured
// line and leaves no note if one is found; any other value, NaN included, fails the range test and
// is mentioned in the note.
HumChoice humChoice(const FramePreparation& preparation, const Recording& recording) {
    HumChoice choice;
    if (!isYes(preparation.humRemoval)) return choice;
    const double asked = preparation.mainsHz;
    if (asked >= kMainsLowHz && asked <= kMainsHighHz) {
        choice.hz = asked;
        return choice;
    }
    std::string wrong;
    if (asked != 0.0) {
        wrong = "mains frequency " + (std::isfinite(asked) ? printG(asked, 6) : std::string("?")) +
                " Hz is outside 45-65 Hz; ";
    }
    const MainsLine line = recording.mainsLine();
    if (line.hz > 0.0) {
        choice.hz = line.hz;
        if (!wrong.empty()) {
            choice.note =
                wrong + "the measured mains line at " + printF(line.hz, 2) + " Hz was used instead";
        }
        return choice;
    }
    choice.hz = kDefaultMainsHz;
    choice.note = wrong + line.reason + "; hum was removed at 50 Hz instead";
    return choice;
}

HumNotches humNotchesFor(const FramePreparation& preparation, const Recording& recording) {
    const HumChoice choice = humChoice(preparation, recording);
    if (choice.hz <= 0.0) return {};
    return humNotches(choice.hz, recording.sampleIntervalMs(), preparation.filterHz);
}

void readWindowWithoutHum(const Recording& recording, const HumNotches& notches, int64_t first,
                          int count, float* out, std::vector<float>& scratch,
                          std::vector<unsigned char>& buffer) {
    if (notches.harmonics == 0) {
        recording.readWindow(first, count, out, buffer);
        return;
    }
    // Integer division rounds toward zero, but positions before the recording need the block
    // below: for -200 and a block longer than that, the quotient 0 is corrected to -1.
    const auto floorDiv = [](int64_t a, int64_t b) { return a / b - (a % b < 0 ? 1 : 0); };
    const int64_t lastBlock =
        floorDiv(std::max<int64_t>(recording.sampleCount() - 1, 0), kHumBlock);
    const int64_t end = first + count;
    for (int64_t b = floorDiv(first, kHumBlock); b * kHumBlock < end; ++b) {
        // The low-pass cutoff affects the notches only through how many harmonics remain, so
        // frequency and harmonic count identify a block's filter.
        Recording::HumBlock block = recording.keptHumBlock(notches.mainsHz, notches.harmonics, b);
        if (!block) {
            // This block and the next ones of the recording, side by side: a run reads them all,
            // and the notches cost little more for four blocks than for one. Each from its
            // warm-up on, the filter at rest on the warm-up's first sample.
            const int lanes =
                static_cast<int>(std::clamp<int64_t>(lastBlock - b + 1, 1, kHumLanes));
            const int total = kHumBlock + notches.warmUp;
            // Sized before the pointers into it are taken, as a later resize could move the lanes.
            scratch.resize(static_cast<std::size_t>(total) * lanes);
            float* stretches[kHumLanes] = {};
            for (int l = 0; l < lanes; ++l) {
                stretches[l] = scratch.data() + static_cast<std::size_t>(total) * l;
                recording.readWindow((b + l) * kHumBlock - notches.warmUp, total, stretches[l],
                                     buffer);
            }
            removeHumSideBySide(notches, stretches, lanes, total);
            std::vector<Recording::HumBlock> made;
            // Only the part after the warm-up is kept, which leaves each block exactly kHumBlock
            // samples long.
            for (int l = 0; l < lanes; ++l) {
                made.push_back(std::make_shared<const std::vector<float>>(
                    stretches[l] + notches.warmUp, stretches[l] + total));
            }
            block = recording.keepHumBlocks(notches.mainsHz, notches.harmonics, b, made);
        }
        // Clips the block to the window: were blocks 1000 samples long, a window of 1000 from 1500
        // would take 1500..1999 from block 1 and 2000..2499 from block 2.
        const int64_t from = std::max(first, b * kHumBlock);
        const int64_t to = std::min(end, (b + 1) * kHumBlock);
        std::copy(block->begin() + (from - b * kHumBlock), block->begin() + (to - b * kHumBlock),
                  out + (from - first));
    }
}

}  // namespace mv
