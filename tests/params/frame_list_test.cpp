#include "params/frame_list.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <string>
#include <vector>

#include "params/detect_params.h"
#include "support/test_host.h"

namespace mv {
namespace {

std::vector<int> range(int from, int to) {
    std::vector<int> v;
    for (int i = from; i <= to; ++i) v.push_back(i);
    return v;
}

std::vector<int> join(std::vector<int> a, const std::vector<int>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Asks for the count (k = 0), then for every position in turn as the run driver does, and checks
// that the whole-list call agrees.
struct Parsed {
    int count = 0;
    std::vector<int> frames;
    std::string text;
};

Parsed parseAll(const std::string& input, int lo, int hi) {
    test::RecordingHost host;
    char buffer[kFrameListSize] = {};
    std::strncpy(buffer, input.c_str(), sizeof buffer - 1);
    Parsed p;
    int k = 0;
    p.count = ParseFrameList(buffer, k, lo, hi);
    EXPECT_EQ(k, 0) << input;
    p.text = buffer;
    for (int i = 1; i <= p.count; ++i) {
        k = i;
        EXPECT_EQ(ParseFrameList(buffer, k, lo, hi), p.count) << input << " at " << i;
        p.frames.push_back(k);
    }
    EXPECT_EQ(buffer, p.text) << "asking for positions changed the text";
    char again[kFrameListSize] = {};
    std::strncpy(again, input.c_str(), sizeof again - 1);
    EXPECT_EQ(frameListEntries(again, lo, hi, host), p.frames) << input;
    EXPECT_EQ(again, p.text) << input;
    return p;
}

struct Case {
    const char* text;
    int hi;
    std::vector<int> frames;  // empty: the list is invalid or lists nothing
    const char* textAfter;    // the caller's text after the count call; null: unchanged
};

TEST(FrameList, ListsGiveTheirFramesInOrder) {
    const std::vector<int> none;
    const Case cases[] = {
        {"1..10", 40, range(1, 10), nullptr},
        {"10..1", 40, {10, 9, 8, 7, 6, 5, 4, 3, 2, 1}, nullptr},
        {"5..5", 40, {5}, nullptr},
        {"7", 40, {7}, nullptr},
        {"1..50,60..70", 120, join(range(1, 50), range(60, 70)), nullptr},
        // Steps: a range advances in steps of the number after Q and never passes its end.
        {"1..10Q3", 40, {1, 4, 7, 10}, nullptr},
        {"1..11Q3", 40, {1, 4, 7, 10}, nullptr},
        {"10..1Q3", 40, {10, 7, 4, 1}, nullptr},
        {"1..3,5Q7", 40, {1, 5}, nullptr},
        {"1..10Q 2", 40, {1, 3, 5, 7, 9}, nullptr},
        // Exclusion: the X turns the number into a removal, and the range removes from it on.
        {"1..20,X5..8", 40, join(range(1, 4), range(9, 20)), nullptr},
        {"1..20,X5,12", 40, join(join(range(1, 4), range(6, 11)), range(13, 20)), nullptr},
        {"1..10,X3..5,4", 40, {1, 2, 6, 7, 8, 9, 10}, nullptr},
        {"1..20X,5..8", 40, join(range(1, 4), range(9, 20)), nullptr},
        {"1..5X..3", 40, {1, 4, 5}, nullptr},
        {"1..20,X2..20Q2", 40, {1, 3, 5, 7, 9, 11, 13, 15, 17, 19}, nullptr},
        {"3,3,3,X3", 40, none, nullptr},
        {"1..3,X", 40, {1, 2, 3}, nullptr},
        // An excluded range running downwards removes last - 1 down to its end.
        {"1..20,X15..10", 40, join(range(1, 9), range(16, 20)), nullptr},
        {"1..20,X15..11Q2", 40, {1, 3, 5, 7, 9, 17, 19}, nullptr},
        // A range does not move its start; duplicates are all kept.
        {"1..5..10", 40, join(range(1, 5), range(2, 10)), nullptr},
        {"3,3,3", 40, {3, 3, 3}, nullptr},
        {"1..40,1..40", 40, join(range(1, 40), range(1, 40)), nullptr},
        {"1..40,1..40,X1..5", 40, join(range(6, 40), range(6, 40)), nullptr},
        // Separators before the first number are skipped; lower case works and is kept upper.
        {"x5", 40, {5}, "X5"},
        {",..5", 40, {5}, nullptr},
        {"1..10q3", 40, {1, 4, 7, 10}, "1..10Q3"},
        {"1..20,x5..8", 40, join(range(1, 4), range(9, 20)), "1..20,X5..8"},
        // An open range is completed with the maximum in the caller's text.
        {"5..", 40, range(5, 40), "5..40"},
        {"1..3,38..", 40, {1, 2, 3, 38, 39, 40}, "1..3,38..40"},
        {"5..q10", 40, {5, 15, 25, 35}, "5..40Q10"},
        {"5.. ", 40, none, "5.. 40"},
        {"1..40", 40, range(1, 40), nullptr},
        // Invalid: blanks, other characters, numbers out of range, bad separators, bad steps.
        {"1, 2", 40, none, nullptr},
        {"1 ..2", 40, none, nullptr},
        {" 1", 40, none, nullptr},
        {"1..5a", 40, none, "1..5A"},
        {"1..5;7", 40, none, nullptr},
        {"1+2", 40, none, nullptr},
        {"1..41", 40, none, nullptr},
        {"41", 40, none, nullptr},
        {"0..5", 40, none, nullptr},
        {"99999999999", 40, none, nullptr},
        {"1.5", 40, none, nullptr},
        {"1...5", 40, none, nullptr},
        {"1,,5", 40, none, nullptr},
        {"1.,5", 40, none, nullptr},
        {"1X5", 40, none, nullptr},
        {"1,XX5", 40, none, nullptr},
        {"1..10Q", 40, none, nullptr},
        {"1..10Q0", 40, none, nullptr},
        {"1..10Q-2", 40, none, nullptr},
        {"5Q0", 40, none, nullptr},
        // Nothing listed.
        {"", 40, none, nullptr},
        {"X", 40, none, nullptr},
        {"..", 40, none, nullptr},
        {"Q5", 40, none, nullptr},
    };
    for (const Case& c : cases) {
        const Parsed p = parseAll(c.text, 1, c.hi);
        EXPECT_EQ(p.count, static_cast<int>(c.frames.size())) << c.text;
        EXPECT_EQ(p.frames, c.frames) << c.text;
        EXPECT_EQ(p.text, c.textAfter ? c.textAfter : c.text) << c.text;
    }
}

TEST(FrameList, MinimumAboveOneRejectsSmallerNumbers) {
    EXPECT_EQ(parseAll("5..7", 5, 10).frames, range(5, 7));
    EXPECT_EQ(parseAll("4..7", 5, 10).count, 0);
    EXPECT_EQ(parseAll("7..4", 5, 10).count, 0);
}

TEST(FrameList, PositionCallsNeitherCompleteNorAnswerBeyondTheList) {
    char text[kFrameListSize] = "5..";
    int k = 1;
    EXPECT_EQ(ParseFrameList(text, k, 1, 40), 1);
    EXPECT_EQ(k, 5);
    EXPECT_STREQ(text, "5..");

    std::strcpy(text, "1..3,X2");
    k = 3;
    EXPECT_EQ(ParseFrameList(text, k, 1, 40), 2);
    EXPECT_EQ(k, 0);
    k = 4;
    std::strcpy(text, "1..3");
    EXPECT_EQ(ParseFrameList(text, k, 1, 40), 3);
    EXPECT_EQ(k, 0);
    k = 2;
    std::strcpy(text, "1..3Q0");
    EXPECT_EQ(ParseFrameList(text, k, 1, 40), 0);
    EXPECT_EQ(k, 0);
}

TEST(FrameList, CompletionNeverWritesBeyondTheCallersBuffer) {
    test::RecordingHost host;
    char exact[6] = "5..";  // "5..40" and its zero fill the buffer exactly
    int k = 0;
    EXPECT_EQ(ParseFrameList(exact, k, 1, 40), 36);
    EXPECT_STREQ(exact, "5..40");

    char small[6] = "5..";
    EXPECT_EQ(ParseFrameList(small, k, 1, 400), 0);
    EXPECT_STREQ(small, "5..");
    EXPECT_TRUE(frameListEntries(small, 1, 400, host).empty());

    char full[kFrameListSize];
    std::memset(full, '1', sizeof full - 4);
    std::strcpy(full + sizeof full - 4, "..");
    EXPECT_EQ(ParseFrameList(full, k, 1, 40), 0);
    EXPECT_EQ(std::strlen(full), sizeof full - 2);

    char unterminated[4] = {'1', '.', '.', '5'};
    EXPECT_EQ(ParseFrameList(unterminated, k, 1, 40), 0);
    EXPECT_EQ(std::string(unterminated, 4), "1..5");
}

TEST(FrameList, AlternatingListsDoNotShareFrames) {
    // The run driver and the dialog may ask about different lists in turn.
    char a[kFrameListSize] = "1..10,X3";
    char b[kFrameListSize] = "1..10,X4";
    for (int i = 1; i <= 9; ++i) {
        int ka = i;
        int kb = i;
        EXPECT_EQ(ParseFrameList(a, ka, 1, 10), 9);
        EXPECT_EQ(ParseFrameList(b, kb, 1, 10), 9);
        EXPECT_EQ(ka, i < 3 ? i : i + 1);
        EXPECT_EQ(kb, i < 4 ? i : i + 1);
    }
    int k = 1;
    EXPECT_EQ(ParseFrameList(a, k, 1, 9), 0);  // same text, now out of range
    EXPECT_EQ(k, 0);
    k = 9;
    EXPECT_EQ(ParseFrameList(a, k, 1, 10), 9);
    EXPECT_EQ(k, 10);
}

TEST(FrameList, LargeListsKeepEveryEntry) {
    test::RecordingHost host;
    // Far more entries than the maximum allows without repeats.
    std::string text;
    for (int i = 0; i < 3; ++i) text += i ? ",1..999999" : "1..999999";
    text += ",X999999";
    char buffer[kFrameListSize] = {};
    std::strcpy(buffer, text.c_str());
    const std::vector<int> frames = frameListEntries(buffer, 1, 999999, host);
    ASSERT_EQ(frames.size(), 3u * 999998u);
    int k = 0;
    EXPECT_EQ(ParseFrameList(buffer, k, 1, 999999), 3 * 999998);
    for (const int i : {1, 999998, 999999, 3 * 999998}) {
        k = i;
        EXPECT_EQ(ParseFrameList(buffer, k, 1, 999999), 3 * 999998);
        EXPECT_EQ(k, frames[static_cast<std::size_t>(i - 1)]) << i;
    }
    EXPECT_EQ(frames[999997], 999998);
    EXPECT_EQ(frames[999998], 1);
    EXPECT_EQ(frames.back(), 999998);
}

TEST(FindInt, ReadsTheFirstNumberAfterSeparators) {
    struct IntCase {
        const char* text;
        int value;
        std::size_t next;  // 99: left unchanged
    };
    const IntCase cases[] = {
        {"7", 7, 1},         {"..12,3", 12, 4},
        {"X,Q.40..", 40, 6}, {"0", 0, 1},
        {"", 0, 99},         {",,..", 0, 99},
        {" 5", 0, 99},       {"x5", 0, 99},
        {"-5", 0, 99},       {"9999999999", 2147483647, 10},
    };
    for (const IntCase& c : cases) {
        std::size_t next = 99;
        EXPECT_EQ(findint(c.text, next), c.value) << c.text;
        EXPECT_EQ(next, c.next) << c.text;
    }
}

}  // namespace
}  // namespace mv
