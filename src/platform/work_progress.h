// How far a long computation without frames of its own has come (the trigger suggestion, the
// injection check), as a share from 0 to 1, for whoever shows it. It is told on the computing
// thread; the one who shows it hands it to its own thread. An empty one is told nothing.
#pragma once

#include <algorithm>
#include <functional>

namespace mv {

using WorkProgress = std::function<void(double share)>;

// The stretch of `whole` from `from` to `to`: share s of it is from + s × (to − from) of the
// whole. Empty when `whole` is.
inline WorkProgress progressPart(const WorkProgress& whole, double from, double to) {
    if (!whole) return {};
    return [whole, from, to](double share) {
        whole(from + std::clamp(share, 0.0, 1.0) * (to - from));
    };
}

// Tells `progress` share `share` when there is one to tell.
inline void tellProgress(const WorkProgress& progress, double share) {
    if (progress) progress(share);
}

}  // namespace mv
