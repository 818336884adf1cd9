// Frame lists: the "Frames" text that says which frames of a file are analysed and in which
// order, for example "1..120", "1..50,60..70", "1..120Q5" (every fifth frame) or
// "1..120,X30..40" (all but 30 to 40).
//
// Syntax: numbers (digit runs) joined by "," (a single frame) or ".." (a range from the previous
// single number, both ways); the first X in a separator switches the rest of the list to removing
// frames; "Q<s>" ends the list and makes every range advance in steps of s. Lower-case letters are
// accepted and turned into upper case in the caller's text. Blanks and any other character make
// the list invalid, as does a number outside the caller's minimum .. maximum, or a step below 1.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace mv {

struct Host;

// What ParseFrameList returns when the frames of a list with X cannot be held in memory, and the
// text its callers report then.
inline constexpr int kFrameListOutOfMemory = -1;
inline constexpr const char* kFrameListOutOfMemoryText = "Out of memory in ParseFrameList";

// Number of frames in the list held in `text` (a zero-terminated text in a buffer of `capacity`
// bytes); 0 when the list is invalid or lists no frame, kFrameListOutOfMemory when the frames of
// a list with X cannot be held in memory (the caller reports that).
//
// k <= 0 on entry asks for the count only; k is then 0 on return, and a list ending in an open
// range ("5..") is completed with `hi` in the caller's buffer ("5..40"). When the completed text
// would not fit into `capacity` the list counts as invalid. k >= 1 asks for the k-th frame
// (from 1), returned in k; k is 0 on return when the list has fewer frames. The text is always
// upper-cased in place; a text without a terminating zero within `capacity` is invalid and left
// untouched.
//
// Frames are produced in list order and duplicates are kept ("3,3,3" is frame 3 three times).
// Cost: a list without X is answered from its ranges in O(text length), allocating nothing after
// the first calls on a thread. A list with X is expanded into its frame numbers (one entry per
// listed frame, grown as needed); the expansion of the last such list is kept per thread, so the
// run driver's call per frame costs O(text length) after the first. Threads: any; nothing is
// shared between threads.
int ParseFrameList(char* text, std::size_t capacity, int& k, int lo, int hi);

template <std::size_t N>
int ParseFrameList(char (&text)[N], int& k, int lo, int hi) {
    return ParseFrameList(text, N, k, lo, hi);
}

// All frames of the list at once, in list order (empty when the list is invalid). Completes an
// open range and upper-cases the text in place, like the count call of ParseFrameList. When the
// frames cannot be held in memory `host` shows kFrameListOutOfMemoryText in the exit box.
std::vector<int> frameListEntries(char* text, std::size_t capacity, int lo, int hi, Host& host);

template <std::size_t N>
std::vector<int> frameListEntries(char (&text)[N], int lo, int hi, Host& host) {
    return frameListEntries(text, N, lo, hi, host);
}

// The first number in `text`: separator characters (',' '.' 'Q' 'X') before it are skipped. When
// another character or the end of the text comes first the result is 0 and `next` is left
// unchanged; otherwise `next` is set just after the number's last digit. Numbers beyond the int
// range read as the largest int.
int findint(std::string_view text, std::size_t& next);

}  // namespace mv
