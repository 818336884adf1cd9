#include "app/gui/trigger_hint.h"

#include "base/path_names.h"
#include "platform/host.h"
#include "quality/polarity_sample.h"

namespace mv {

namespace {

enum class Doubt { none, typeThree, sign };

int signOf(double value) { return value < 0.0 ? -1 : value > 0.0 ? 1 : 0; }

// The way the events go: as the trace shows them, else as their median amplitude says.
int eventSign(const CellRow& row, int shown) {
    return shown != 0 ? shown : signOf(row.medianAmplitudePa);
}

// A trigger of the other sign than the events finds the noise's and the decays' excursions,
// which are mostly Type III: the sign is the cause to name first.
Doubt doubtOf(const CellRow& row, int shown) {
    if (!row.analysed || row.events < kTriggerHintMinEvents) return Doubt::none;
    const int events = eventSign(row, shown);
    if (events != 0 && events == -signOf(row.triggerLevel)) return Doubt::sign;
    if (2 * row.byType[2] > row.events) return Doubt::typeThree;
    return Doubt::none;
}

}  // namespace

std::string triggerHint(const std::vector<CellRow>& rows, const std::vector<int>& shownSign,
                        const std::map<std::string, double>& suggested) {
    const CellRow* first = nullptr;
    int firstShown = 0;
    Doubt doubt = Doubt::none;
    int more = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        const int shown = i < shownSign.size() ? shownSign[i] : 0;
        const auto taken = suggested.find(rows[i].recording);
        if (taken != suggested.end() && taken->second == rows[i].triggerLevel) continue;
        const Doubt d = doubtOf(rows[i], shown);
        if (d == Doubt::none) continue;
        if (first) {
            ++more;
            continue;
        }
        first = &rows[i];
        firstShown = shown;
        doubt = d;
    }
    if (!first) return {};
    const std::string name = afterLastSeparator(first->recording);
    std::string line = doubt == Doubt::typeThree
                           ? "Most events of " + name + " are Type III (" +
                                 std::to_string(first->byType[2]) + " of " +
                                 std::to_string(first->events) + ")"
                           : std::string("The events of ") + name + " go " +
                                 (eventSign(*first, firstShown) < 0 ? "inward" : "outward") +
                                 ", the trigger looks for " +
                                 (first->triggerLevel < 0.0 ? "inward" : "outward") + " ones";
    if (more > 0) {
        line += " (and " + std::to_string(more) +
                (more == 1 ? " more recording)" : " more recordings)");
    }
    return line + ": the trigger may not fit; Suggest Trigger proposes one.";
}

std::vector<int> shownSigns(const std::vector<CellRow>& rows, const DetectParams& params) {
    std::vector<int> signs(rows.size(), 0);
    NullHost quiet;  // the run has said what there was to say about each file
    for (size_t i = 0; i < rows.size(); ++i) {
        if (!rows[i].analysed || rows[i].events < kTriggerHintMinEvents) continue;
        signs[i] = samplePolarity(params, rows[i].recording, quiet).sign;
    }
    return signs;
}

}  // namespace mv
