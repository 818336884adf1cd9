/*
 * Serves sample windows and, once two calls of equal length show a forward step, fills the
 * following window on another thread. The next call joins that task first, then copies its result
 * if position and length match, or fills the window itself.
 */
#include "detect/read_ahead.h"

#include <algorithm>
#include <utility>

namespace mv {

ReadAhead::ReadAhead(Fill fill, int64_t end) : fill_(std::move(fill)), end_(end) {}

ReadAhead::~ReadAhead() {
    // The task writes into next_, which is destroyed before pending_, so waiting must happen here.
    if (pending_.valid()) pending_.wait();
}

void ReadAhead::read(int64_t first, int count, float* out) {
    bool served = false;
    if (pending_.valid()) {
        pending_.get();  // rethrows what the helper threw (std::bad_alloc)
        if (first == nextFirst_ && count == nextCount_) {
            std::copy(next_.begin(), next_.begin() + count, out);
            served = true;
        }
    }
    if (!served) fill_(first, count, out, own_);
    const int64_t step = first - lastFirst_;
    const bool stepping = lastFirst_ >= 0 && count == lastCount_ && step > 0;
    lastFirst_ = first;
    lastCount_ = count;
    // Windows at 0 and then 100 start a read at 200, unless end_ is 200 or less.
    if (!stepping || first + step >= end_) return;
    nextFirst_ = first + step;
    nextCount_ = count;
    next_.resize(static_cast<size_t>(count));
    pending_ = std::async(std::launch::async,
                          [this] { fill_(nextFirst_, nextCount_, next_.data(), ahead_); });
}

}  // namespace mv
