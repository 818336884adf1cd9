#include "params/frame_list.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "platform/host.h"

namespace mv {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isSeparator(char c) {
    return c == ',' || c == '.' || c == 'Q' || c == 'X';
}
bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// One piece of a list: the `count` frames first, first + delta, first + 2 delta, ..., added to
// the list or, after an X, removed from everything listed before.
struct Run {
    int64_t first = 0;
    int64_t delta = 0;
    int64_t count = 0;
    bool remove = false;

    bool holds(int64_t x) const {
        const int64_t d = x - first;
        if (delta == 0) return count > 0 && d == 0;
        if (d % delta != 0) return false;
        const int64_t i = d / delta;
        return i >= 0 && i < count;
    }
};

// Per-thread scratch, reused from call to call so that the run driver's call per frame allocates
// nothing. `frames` is the expansion of the last valid list with removals, for `text`, `lo`, `hi`.
struct Scratch {
    std::vector<Run> runs;
    bool expanded = false;
    std::string text;
    int lo = 0;
    int hi = 0;
    std::vector<int> frames;
};

thread_local Scratch scratch;

// The step after a Q, read like the standard decimal conversion: blanks, a sign, digits.
int64_t readStep(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && isBlank(s[i])) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    int64_t v = 0;
    for (; i < s.size() && isDigit(s[i]); ++i)
        v = std::min<int64_t>(v * 10 + (s[i] - '0'), INT_MAX);
    return negative ? -v : v;
}

// Upper-cases the text, finds the list proper (the text before any Q) and the step width, and
// completes an open range with `hi` when `complete` is set. False when the list is invalid: no
// terminating zero within `capacity`, a step below 1, or a completion that does not fit.
bool prepareText(char* text, std::size_t capacity, bool complete, int hi, std::size_t& length,
                 std::size_t& listEnd, int64_t& width) {
    length = strnlen(text, capacity);
    if (length == capacity) return false;
    for (std::size_t i = 0; i < length; ++i) {
        if (text[i] >= 'a' && text[i] <= 'z') text[i] = static_cast<char>(text[i] - 'a' + 'A');
    }
    const void* q = std::memchr(text, 'Q', length);
    listEnd = q ? static_cast<std::size_t>(static_cast<const char*>(q) - text) : length;
    width = 1;
    if (q) {
        // A step of 0 or less would never finish a range.
        width = readStep(std::string_view(text + listEnd + 1, length - listEnd - 1));
        if (width < 1) return false;
    }
    if (!complete) return true;

    std::size_t lastDigitEnd = listEnd;
    while (lastDigitEnd > 0 && !isDigit(text[lastDigitEnd - 1])) --lastDigitEnd;
    if (lastDigitEnd == 0) return true;
    std::string_view tail(text + lastDigitEnd, listEnd - lastDigitEnd);
    while (!tail.empty() && isBlank(tail.front())) tail.remove_prefix(1);
    while (!tail.empty() && isBlank(tail.back())) tail.remove_suffix(1);
    if (tail != "..") return true;

    // Insert the maximum where the list proper ends, before any Q and its step.
    char number[16];
    const std::size_t n = static_cast<std::size_t>(std::snprintf(number, sizeof number, "%d", hi));
    if (length + n >= capacity) return false;
    std::memmove(text + listEnd + n, text + listEnd, length - listEnd + 1);
    std::memcpy(text + listEnd, number, n);
    length += n;
    listEnd += n;
    return true;
}

// Splits the list proper into runs. False when the list is invalid or lists no number.
bool parseRuns(std::string_view list, int64_t width, int lo, int hi, std::vector<Run>& runs) {
    runs.clear();
    std::size_t next = 0;
    const int first = findint(list, next);
    if (next == 0 || first < lo || first > hi) return false;
    runs.push_back({first, 0, 1, false});
    int64_t last = first;
    bool excluding = false;

    std::size_t pos = next;
    for (;;) {
        std::size_t digit = pos;
        while (digit < list.size() && !isDigit(list[digit])) {
            if (!isSeparator(list[digit])) return false;
            ++digit;
        }
        if (digit == list.size()) return true;

        std::size_t after = 0;
        const int64_t v = findint(list.substr(digit), after);
        if (v < lo || v > hi) return false;

        // The separator without its first X, which switches to removing for the rest of the list.
        char sep[3] = {};
        std::size_t sepLength = 0;
        bool xSeen = false;
        for (std::size_t i = pos; i < digit; ++i) {
            if (list[i] == 'X' && !xSeen) {
                xSeen = true;
                continue;
            }
            if (sepLength == 2) return false;
            sep[sepLength++] = list[i];
        }
        if (xSeen) excluding = true;

        if (std::string_view(sep, sepLength) == "..") {
            // A range runs from the last single number, which it leaves in place.
            const int64_t delta = v > last ? width : -width;
            const int64_t count = (v > last ? v - last : last - v) / width;
            if (count > 0) runs.push_back({last + delta, delta, count, excluding});
        } else if (std::string_view(sep, sepLength) == ",") {
            runs.push_back({v, 0, 1, excluding});
            last = v;
        } else {
            return false;
        }
        pos = digit + after;
    }
}

// Frames added by the runs (before removals), or -1 when they exceed the int range.
int64_t addedFrames(const std::vector<Run>& runs, bool& removes) {
    int64_t total = 0;
    removes = false;
    for (const Run& r : runs) {
        if (r.remove) {
            removes = true;
        } else {
            total += r.count;
        }
    }
    return total > INT_MAX ? -1 : total;
}

// The k-th frame (from 1, k <= added frames) of runs without removals.
int frameOfRuns(const std::vector<Run>& runs, int64_t k) {
    for (const Run& r : runs) {
        if (k <= r.count) return static_cast<int>(r.first + (k - 1) * r.delta);
        k -= r.count;
    }
    return 0;
}

// Appends the frames of the runs to `frames` in list order, applying removals as they come.
void expandRuns(const std::vector<Run>& runs, std::vector<int>& frames) {
    for (const Run& r : runs) {
        if (r.remove) {
            std::erase_if(frames, [&r](int x) { return r.holds(x); });
        } else {
            for (int64_t i = 0; i < r.count; ++i) {
                frames.push_back(static_cast<int>(r.first + i * r.delta));
            }
        }
    }
}

}  // namespace

int findint(std::string_view text, std::size_t& next) {
    std::size_t i = 0;
    while (i < text.size() && isSeparator(text[i])) ++i;
    if (i == text.size() || !isDigit(text[i])) return 0;
    int64_t v = 0;
    for (; i < text.size() && isDigit(text[i]); ++i) {
        v = std::min<int64_t>(v * 10 + (text[i] - '0'), INT_MAX);
    }
    next = i;
    return static_cast<int>(v);
}

int ParseFrameList(char* text, std::size_t capacity, int& k, int lo, int hi) {
    const int wanted = k;
    k = 0;
    Scratch& s = scratch;
    std::size_t length = 0;
    std::size_t listEnd = 0;
    int64_t width = 1;
    if (!prepareText(text, capacity, wanted <= 0, hi, length, listEnd, width)) return 0;
    if (!parseRuns(std::string_view(text, listEnd), width, lo, hi, s.runs)) return 0;
    bool removes = false;
    const int64_t added = addedFrames(s.runs, removes);
    if (added < 0) return 0;

    if (!removes) {
        if (wanted >= 1 && wanted <= added) k = frameOfRuns(s.runs, wanted);
        return static_cast<int>(added);
    }

    const std::string_view key(text, length);
    if (!s.expanded || s.lo != lo || s.hi != hi || s.text != key) {
        s.expanded = false;
        if (s.frames.capacity() > 4 * s.frames.size() + 4096) s.frames = {};
        s.frames.clear();
        try {
            expandRuns(s.runs, s.frames);
            s.text.assign(key);
        } catch (const std::bad_alloc&) {
            s.frames = {};
            return kFrameListOutOfMemory;
        }
        s.expanded = true;
        s.lo = lo;
        s.hi = hi;
    }
    const int count = static_cast<int>(s.frames.size());
    if (wanted >= 1 && wanted <= count) k = s.frames[static_cast<std::size_t>(wanted - 1)];
    return count;
}

std::vector<int> frameListEntries(char* text, std::size_t capacity, int lo, int hi, Host& host) {
    std::vector<Run>& runs = scratch.runs;
    std::vector<int> frames;
    std::size_t length = 0;
    std::size_t listEnd = 0;
    int64_t width = 1;
    if (!prepareText(text, capacity, true, hi, length, listEnd, width)) return frames;
    if (!parseRuns(std::string_view(text, listEnd), width, lo, hi, runs)) return frames;
    bool removes = false;
    const int64_t added = addedFrames(runs, removes);
    if (added < 0) return frames;
    try {
        if (!removes) frames.reserve(static_cast<std::size_t>(added));
        expandRuns(runs, frames);
    } catch (const std::bad_alloc&) {
        exitBox(host, kFrameListOutOfMemoryText);
        return {};
    }
    return frames;
}

}  // namespace mv
