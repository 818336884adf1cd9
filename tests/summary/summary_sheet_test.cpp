// The summary sheet drawn on the recording canvas: every panel draws for the degenerate
// recordings and says on the plot what it cannot show; at 1200 x 900 no two texts overlap and
// every text lies inside the picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "summary/summary_data.h"
#include "summary/summary_sheet.h"
#include "support/recording_canvas.h"

namespace mv {
namespace {

// Edges in canvas pixels with y growing downwards; right and bottom lie just outside the cell.
struct Box {
    int left, top, right, bottom;
};

// The cell of a text as the canvas places it (the recording canvas's fixed metrics).
Box cellOf(const test::Primitive& p) {
    // The character width is cut to whole pixels before it is multiplied, so five characters at
    // size 10 are 5 x 6 = 30 wide.
    const int w = static_cast<int>(p.text.size()) * static_cast<int>(0.6f * p.fontSize);
    const int h = static_cast<int>(1.2f * p.fontSize);
    // Offset of the left edge from the anchor: alignment 1 centres the text on it, 2 ends the text
    // there, and other values start it there.
    const int left = p.alignH == 1 ? -w / 2 : (p.alignH == 2 ? -w : 0);
    // Alignment 2 hangs the text below the anchor; with other values it stands on it.
    const int top = p.alignV == 2 ? 0 : -h;
    const DevicePoint at = p.points.front();
    // Direction 1 is text running upwards, so width and height swap axes. With w = 30, h = 12,
    // left = 0 and top = -12, an anchor at (50, 100) gives x from 38 to 50 and y from 70 to 100.
    if (p.direction == 1) return {at.x + top, at.y - left - w, at.x + top + h, at.y - left};
    return {at.x + left, at.y + top, at.x + left + w, at.y + top + h};
}

// The comparisons are strict, so cells that merely share an edge do not count as overlapping.
bool overlap(const Box& a, const Box& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// The amplitudes are used in turn and repeat when there are more times than amplitudes. The list
// must hold at least one value if there are times, because its size is the divisor of the index.
RecordingEvents eventsAt(const std::vector<double>& timesMs, const std::vector<float>& amps,
                         double durationMs, char type = '1') {
    RecordingEvents r;
    r.recording = "/data/cell7.abf";
    r.durationMs = durationMs;
    for (size_t i = 0; i < timesMs.size(); ++i) {
        // The rise time steps through seven values, 0.60 to 0.66, so the rises differ even where
        // all amplitudes are equal.
        r.events.push_back(
            {timesMs[i], amps[i % amps.size()], 0.6f + 0.01f * (i % 7), 3.0f, -40.0f, type});
    }
    return r;
}

// The last of the n times is fromMs + stepMs x (n - 1): every(250, 500, 120) ends at 59750 ms,
// inside the 60 s of its recording.
std::vector<double> every(double fromMs, double stepMs, int n) {
    std::vector<double> v;
    for (int i = 0; i < n; ++i) v.push_back(fromMs + stepMs * i);
    return v;
}

struct SheetCase {
    const char* name;
    RecordingEvents events;
    std::vector<std::string> notes;  // texts the sheet must show
};

class SummarySheet : public ::testing::TestWithParam<SheetCase> {};

// The average is left unfitted with a verdict written by hand, so no recording has to be read. The
// sheet is drawn once onto a canvas that keeps its primitives, and the notes, title and layout are
// then checked on what was kept.
TEST_P(SummarySheet, DrawsEveryPanelAndSaysWhatIsMissing) {
    const SheetCase& c = GetParam();
    AverageSummary average;
    average.verdict = "no fit: 0 isolated Type I events, 10 needed";
    const SummaryData d = summaryDataOf(c.events, average);
    EXPECT_EQ(d.amplitudeHistogram.total(), d.events);
    // Without events the number of intervals is 0, not -1.
    EXPECT_EQ(d.intervalHistogram.total(), std::max(d.events - 1, 0));
    test::RecordingCanvas canvas;
    PlotContext plot;
    // The size and the canvas are both set before drawing; the limits checked below are the same
    // sheet size.
    setClientSize(plot, kSheetWidth, kSheetHeight);
    attachCanvas(plot, &canvas);
    drawSummarySheet(plot, d);
    for (const std::string& note : c.notes) {
        EXPECT_FALSE(canvas.texts(note).empty()) << "missing: " << note;
    }
    const std::vector<test::Primitive> texts = canvas.all(test::Kind::Text);
    // The title names the recording and its events.
    ASSERT_FALSE(texts.empty());
    // rfind starting at position 0 can match only at the start, so a result of 0 means that the
    // title begins with this text.
    EXPECT_EQ(texts.front().text.rfind("cell7.abf: " + std::to_string(d.events), 0), 0u)
        << texts.front().text;
    std::vector<Box> cells;
    for (const test::Primitive& p : texts) {
        // An empty text shows nothing and takes no room, so it is left out of the layout checks.
        if (p.text.empty()) continue;
        const Box b = cellOf(p);
        EXPECT_GE(b.left, 0) << p.text;
        EXPECT_GE(b.top, 0) << p.text;
        EXPECT_LE(b.right, kSheetWidth) << p.text;
        EXPECT_LE(b.bottom, kSheetHeight) << p.text;
        // Each text is compared only with those before it, which covers every pair once. The k in
        // the message counts non-empty texts.
        for (size_t k = 0; k < cells.size(); ++k) {
            EXPECT_FALSE(overlap(b, cells[k])) << "'" << p.text << "' overlaps text " << k;
        }
        cells.push_back(b);
    }
}

// A case with no notes checks only the histogram totals, the title and the layout. LongBusy ends
// at 10 + 97 x 29999 = 2909913 ms, within its hour.
INSTANTIATE_TEST_SUITE_P(
    Recordings, SummarySheet,
    ::testing::Values(
        SheetCase{"NoEvents",
                  eventsAt({}, {-10.0f}, 60000.0),
                  {"no amplitudes", "no intervals", "no event with a measured rise", "no events",
                   "no fit: 0 isolated Type I events, 10 needed"}},
        SheetCase{"OneEvent",
                  eventsAt({1500.0}, {-25.0f}, 60000.0),
                  {"one bin: all 1 amplitudes equal", "no intervals", "one event"}},
        SheetCase{"TwoEvents",
                  eventsAt({1500.0, 2500.0}, {-25.0f, -31.0f}, 60000.0),
                  {"one bin: all 1 intervals equal"}},
        SheetCase{"EqualIntervalsAndAmplitudes",
                  eventsAt(every(250.0, 500.0, 120), {-20.0f}, 60000.0),
                  {"one bin: all 120 amplitudes equal", "one bin: all 119 intervals equal"}},
        SheetCase{"TypeIIIOnly",
                  eventsAt(every(100.0, 37.0, 400), {-12.0f, -30.0f, -18.0f}, 20000.0, '3'),
                  {}},
        // One amplitude near the float maximum: bins, axes and bars stay finite and bounded.
        SheetCase{"HugeAmplitude",
                  eventsAt(every(250.0, 500.0, 40), {-20.0f, -31.0f, -3e38f}, 60000.0),
                  {}},
        SheetCase{"LongBusy",
                  eventsAt(every(10.0, 97.0, 30000), {-12.0f, -30.0f, -18.0f, -44.0f}, 3600000.0),
                  {}}),
    [](const ::testing::TestParamInfo<SheetCase>& info) { return info.param.name; });

// Four intervals from 0.66 to 44.6 s fall into one wide bin; they are not said to be equal.
TEST(SummarySheetNotes, UnequalValuesInOneBinAreNotSaidEqual) {
    AverageSummary average;
    const SummaryData d = summaryDataOf(
        eventsAt({1000.0, 1660.0, 12000.0, 30000.0, 74600.0}, {-20.0f}, 90000.0), average);
    test::RecordingCanvas canvas;
    PlotContext plot;
    setClientSize(plot, kSheetWidth, kSheetHeight);
    attachCanvas(plot, &canvas);
    drawSummarySheet(plot, d);
    // A single bin alone does not show that its values are equal, so the histogram carries a flag
    // of its own for that.
    EXPECT_FALSE(d.intervalHistogram.equalValues);
    EXPECT_TRUE(canvas.texts("one bin: all 4 intervals equal").empty());
    // All five amplitudes are -20, so their note must appear. This also shows that the sheet was
    // drawn and the missing interval note is not due to a blank canvas.
    EXPECT_FALSE(canvas.texts("one bin: all 5 amplitudes equal").empty());
}

}  // namespace
}  // namespace mv
