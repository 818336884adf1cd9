// The report's polarity line: the verdict and the counts it gives never seem to contradict each
// other.
#include "quality/suggestion_report.h"

#include <gtest/gtest.h>

#include <string>

namespace mv {
namespace {

// Fills a TriggerSuggestion by hand with a sign, excursion counts and a confidence, has
// suggestionReport write the whole report, and cuts out the polarity line to compare it word for
// word. No recording is analysed, so the wording depends on these values alone. A report without
// such a line gives an empty string, which then fails the comparison.
std::string polarityLine(int sign, int inward, int outward, double confidence) {
    TriggerSuggestion s;
    s.sign = sign;
    s.polarity.sign = sign;
    s.polarity.inwardRuns = inward;
    s.polarity.outwardRuns = outward;
    s.polarity.confidence = confidence;
    const std::string report = suggestionReport(DetectParams{}, "cell.abf", s);
    const auto at = report.find("Polarity:");
    return at == std::string::npos ? "" : report.substr(at, report.find('\n', at) - at);
}

struct PolarityLineCase {
    int sign, inward, outward;
    double confidence;
    const char* line;
};

TEST(SuggestionReport, ThePolarityLineExplainsCountsThatPointTheOtherWay) {
    // The first verdict is inward although 34964 is less than 38132, so the line must add "though
    // there are fewer of them"; in the second the counts agree with the verdict and the clause is
    // absent.
    const PolarityLineCase cases[] = {
        {-1, 34964, 38132, 0.61,
         "Polarity:             inward (falling current), certain (confidence 0.61, 1 = all one "
         "way): the derivative's inward excursions beyond 5 SD reach further than its outward "
         "ones, though there are fewer of them (34964 inward, 38132 outward; an event's return "
         "to its baseline counts as an excursion too)"},
        {1, 10, 400, 0.3,
         "Polarity:             outward (rising current), likely (confidence 0.30, 1 = all one "
         "way): the derivative's outward excursions beyond 5 SD reach further than its inward "
         "ones (10 inward, 400 outward; an event's return to its baseline counts as an excursion "
         "too)"},
    };
    for (const PolarityLineCase& c : cases) {
        EXPECT_EQ(polarityLine(c.sign, c.inward, c.outward, c.confidence), c.line);
    }
}

}  // namespace
}  // namespace mv
