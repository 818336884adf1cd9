#include "recording/hum_removal.h"

#include <algorithm>
#include <cmath>

#include "base/c_number.h"

namespace mv {

HumChoice humChoice(const DetectParams& params, const Recording& recording) {
    HumChoice choice;
    if (!isYes(params.detector.humRemoval)) return choice;
    const double asked = params.detector.mainsHz;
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

HumNotches humNotchesFor(const DetectParams& params, const Recording& recording) {
    const HumChoice choice = humChoice(params, recording);
    if (choice.hz <= 0.0) return {};
    return humNotches(choice.hz, recording.sampleIntervalMs(), params.filterHz);
}

void readWindowWithoutHum(const Recording& recording, const HumNotches& notches, int64_t first,
                          int count, float* out, std::vector<float>& scratch,
                          std::vector<unsigned char>& buffer) {
    if (notches.harmonics == 0) {
        recording.readWindow(first, count, out, buffer);
        return;
    }
    const std::size_t total = static_cast<std::size_t>(count) + notches.warmUp;
    if (scratch.size() < total) scratch.resize(total);
    recording.readWindow(first - notches.warmUp, static_cast<int>(total), scratch.data(), buffer);
    removeHum(notches, scratch.data(), static_cast<int>(total));
    std::copy(scratch.begin() + notches.warmUp,
              scratch.begin() + static_cast<std::ptrdiff_t>(total), out);
}

}  // namespace mv
