#include "app/gui/trigger_hint.h"

#include "base/path_names.h"

namespace mv {

namespace {

enum class Doubt { none, typeThree, sign };

Doubt doubtOf(const CellRow& row) {
    if (!row.analysed || row.events < kTriggerHintMinEvents) return Doubt::none;
    if (2 * row.byType[2] > row.events) return Doubt::typeThree;
    const bool opposite = (row.medianAmplitudePa < 0.0 && row.triggerLevel > 0.0) ||
                          (row.medianAmplitudePa > 0.0 && row.triggerLevel < 0.0);
    return opposite ? Doubt::sign : Doubt::none;
}

}  // namespace

std::string triggerHint(const std::vector<CellRow>& rows) {
    const CellRow* first = nullptr;
    Doubt doubt = Doubt::none;
    int more = 0;
    for (const CellRow& row : rows) {
        const Doubt d = doubtOf(row);
        if (d == Doubt::none) continue;
        if (first) {
            ++more;
            continue;
        }
        first = &row;
        doubt = d;
    }
    if (!first) return {};
    const std::string name = afterLastSeparator(first->recording);
    std::string line = doubt == Doubt::typeThree
                           ? "Most events of " + name + " are Type III (" +
                                 std::to_string(first->byType[2]) + " of " +
                                 std::to_string(first->events) + ")"
                           : std::string("The events of ") + name + " go " +
                                 (first->medianAmplitudePa < 0.0 ? "inward" : "outward") +
                                 ", the trigger looks for " +
                                 (first->triggerLevel < 0.0 ? "inward" : "outward") + " ones";
    if (more > 0) {
        line += " (and " + std::to_string(more) +
                (more == 1 ? " more recording)" : " more recordings)");
    }
    return line + ": the trigger may not fit; Suggest Trigger proposes one.";
}

}  // namespace mv
