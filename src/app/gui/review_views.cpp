/*
 * Paints a recording at two scales and turns mouse input into sample positions. OverviewWidget
 * draws the full length from the envelope pyramid, with the detail range as a box; DetailView
 * draws the samples from first_ over span_. Neither widget calls the other: clicks and range
 * changes leave through std::function callbacks, and the owner passes the new range or current
 * event back through the setters. In DetailView, range changes go through setRange, which clamps
 * them, and a paint fills one Panels value step by step, so the drawing order matters. Frame
 * traces and their marks are cached by frame number, counted from 1.
 */
#include "app/gui/review_views.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <limits>

#include "base/number_format.h"

namespace mv {

namespace {

// A span of time as a person reads it: ms below a second, s below a minute, else min and s.
QString durationText(double ms) {
    // Two decimals below 10 ms, one above: 3.456 gives "3.46 ms", 250 gives "250.0 ms".
    if (ms < 1000.0) return QStringLiteral("%1 ms").arg(ms, 0, 'f', ms < 10.0 ? 2 : 1);
    if (ms < 60000.0) return QStringLiteral("%1 s").arg(ms / 1000.0, 0, 'f', 2);
    // Rounded to whole seconds before the split, so that 119.7 s becomes 120 and reads "2 min 0
    // s", never "1 min 60 s".
    const auto seconds = static_cast<long long>(std::llround(ms / 1000.0));
    return QStringLiteral("%1 min %2 s").arg(seconds / 60).arg(seconds % 60);
}

}  // namespace

namespace {

constexpr int kMaxFramesDrawn = 400;  // beyond this the detail shows the raw envelope
// Must stay above kMaxFramesDrawn: one view needs up to 400 frames, and with a smaller cache a
// single paint would keep emptying it and reading the frames again.
constexpr std::size_t kFramesKept = 600;

// What detection draws for a frame, collected.
struct CollectedMarks final : DetectMarks {
    // References into the caller's vectors, which must outlive this object. Marks are appended, so
    // the caller empties the vectors before a second collection.
    std::vector<EventShapeMark>& shapes;
    std::vector<EventBaselineMark>& baselines;
    std::vector<int>& onsets;
    std::vector<int>& triggers;
    CollectedMarks(std::vector<EventShapeMark>& s, std::vector<EventBaselineMark>& b,
                   std::vector<int>& o, std::vector<int>& t)
        : shapes(s), baselines(b), onsets(o), triggers(t) {}
    // Marks with an empty body are dropped. The trigger level is among them because drawDerivative
    // takes it from the parameters.
    void triggerLevel(float) override {}
    void blankedTrigger(const BlankedTriggerMark&) override {}
    void runningBaseline(float) override {}
    void eventBaseline(const EventBaselineMark& m) override { baselines.push_back(m); }
    void invertedEvent(const InvertedMark&) override {}
    void eventShape(const EventShapeMark& m) override { shapes.push_back(m); }
    void onsetLine(int onset) override { onsets.push_back(onset); }
    void triggerMark(int trigger, float) override { triggers.push_back(trigger); }
    void label(const LabelMark&) override {}
    void reviewStep(LiveSwitches&, ProgressState&) override {}
};

// Takes the type as a number, not as its character; anything but 1 to 3 gets the default colour.
QColor typeColour(int type) {
    switch (type) {
        case 1:
            return {0, 150, 0};
        case 2:
            return {0, 150, 170};
        case 3:
            return {210, 0, 0};
        default:
            return {200, 0, 200};
    }
}

}  // namespace

QColor eventColour(const ReviewEvent& event) {
    if (!event.kept()) return {150, 150, 150};
    // The row holds the type as a digit character: '2' - '0' gives 2.
    return typeColour(event.row.type - '0');
}

// ---------------------------------------------------------------------------------------------

OverviewWidget::OverviewWidget(const ReviewSession& session, const EnvelopePyramid& pyramid,
                               QWidget* parent)
    : QWidget(parent), session_(session), pyramid_(pyramid) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setToolTip(tr("The whole recording: click or drag to move the detail view"));
}

// Does not call centreRequested, so an owner can pass the detail view's range on from its
// rangeChanged without starting a loop.
void OverviewWidget::setDetailRange(double first, double span) {
    first_ = first;
    span_ = span;
    update();
}

void OverviewWidget::setCurrent(int index) {
    current_ = index;
    update();
}

// Not clamped: a drag that leaves the widget gives a sample below 0 or past the end, and the
// receiver has to limit it, as DetailView::setRange does. The max avoids a division by zero at
// width 0.
double OverviewWidget::sampleAtX(double x) const {
    return x / std::max(1, width()) * static_cast<double>(pyramid_.samples);
}

void OverviewWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().base());
    const int w = width(), h = height();
    const int tickHeight = std::max(8, h / 6);
    // At least 1, as the positions below are divided by it and a recording may have no samples.
    const double total = std::max<double>(1.0, static_cast<double>(pyramid_.samples));
    std::vector<float> lo, hi;
    envelopeColumns(pyramid_, 0.0, total, w, lo, hi);
    float mn = std::numeric_limits<float>::max(), mx = std::numeric_limits<float>::lowest();
    for (int c = 0; c < w; ++c) {
        // A column with lo above hi holds no samples; it must not enter the range, nor be drawn
        // below.
        if (lo[static_cast<size_t>(c)] > hi[static_cast<size_t>(c)]) continue;
        mn = std::min(mn, lo[static_cast<size_t>(c)]);
        mx = std::max(mx, hi[static_cast<size_t>(c)]);
    }
    // A flat trace would make y divide by zero. At 5.0 throughout the range becomes 5 to 6, and
    // the trace lies on the bottom line.
    if (mx <= mn) mx = mn + 1.0f;
    const int top = tickHeight + 2, bottom = h - 2;
    // Pixels grow downwards: mn lands on bottom, mx on top, just below the strip kept for the
    // event ticks.
    const auto y = [&](float v) { return bottom - (v - mn) / (mx - mn) * (bottom - top); };
    p.setPen(palette().text().color());
    for (int c = 0; c < w; ++c) {
        if (lo[static_cast<size_t>(c)] > hi[static_cast<size_t>(c)]) continue;
        p.drawLine(QPointF(c + 0.5, y(lo[static_cast<size_t>(c)])),
                   QPointF(c + 0.5, y(hi[static_cast<size_t>(c)])));
    }
    const double dt = session_.replay->geometry().sampleIntervalMs;
    // Time over dt is the sample, and its share of the total gives x: 1000 ms at 0.02 ms per
    // sample is sample 50000, which in 1000000 samples on 800 pixels lies at x = 40.
    for (const ReviewEvent& e : session_.model.events()) {
        p.setPen(eventColour(e));
        const double x = e.row.timeMs / dt / total * w;
        p.drawLine(QPointF(x, 0), QPointF(x, tickHeight));
    }
    // The index is -1 for no current event, and may be out of range if the events changed after it
    // was set.
    if (current_ >= 0 && current_ < session_.model.size()) {
        const double x = session_.model.at(current_).row.timeMs / dt / total * w;
        p.setPen(QPen(palette().highlight().color(), 2));
        p.drawLine(QPointF(x, 0), QPointF(x, h));
    }
    // At least 3 pixels wide so that the box stays visible: 20000 of 10 million samples on 800
    // pixels would be 1.6.
    const double bx = first_ / total * w, bw = std::max(3.0, span_ / total * w);
    QColor fill = palette().highlight().color();
    fill.setAlpha(50);
    p.fillRect(QRectF(bx, 0, bw, h), fill);
    p.setPen(QPen(palette().highlight().color(), 1));
    p.drawRect(QRectF(bx, 0.5, bw, h - 1));
}

void OverviewWidget::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && centreRequested)
        centreRequested(sampleAtX(event->position().x()));
}

void OverviewWidget::mouseMoveEvent(QMouseEvent* event) {
    // A move event carries no single button, so the held ones are tested here, unlike in the press
    // handler.
    if ((event->buttons() & Qt::LeftButton) && centreRequested)
        centreRequested(sampleAtX(event->position().x()));
}

// ---------------------------------------------------------------------------------------------

DetailView::DetailView(ReviewSession& session, const EnvelopePyramid& pyramid, QWidget* parent)
    : QWidget(parent), session_(session), pyramid_(pyramid) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Lets the view take the keyboard focus by click as well as by Tab.
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, move events arrive only while a button is held, so mouseMoveEvent can rely
    // on a press having set pressAt_.
    setMouseTracking(false);
    setToolTip(
        tr("Wheel, + and - zoom; drag pans; Shift+drag or right drag zooms to a band; "
           "Ctrl+click adds an event"));
    // Starts with the whole recording if it has at most 20000 samples, else with its first 20000,
    // but never with less than the 20 that setRange allows.
    span_ =
        std::min<double>(20000.0, std::max<double>(20.0, static_cast<double>(pyramid_.samples)));
}

double DetailView::sampleAtX(double x) const {
    return first_ + x / std::max(1, width()) * span_;
}

double DetailView::xOfSample(double sample) const {
    return (sample - first_) / span_ * width();
}

// Keeps the view valid: span between 20 and the total, first between 0 and total - span. Of 1000
// samples, a request for 400 from 800 shows 600 to 1000.
void DetailView::setRange(double first, double span) {
    // Raised to 20 for shorter recordings, since std::clamp needs its lower bound not to exceed
    // the upper one.
    const double total = std::max<double>(20.0, static_cast<double>(pyramid_.samples));
    span = std::clamp(span, 20.0, total);
    // Needs the span already clamped; otherwise total - span could be negative.
    first = std::clamp(first, 0.0, total - span);
    // An unchanged range ends here, so a rangeChanged handler that sets the same range again does
    // not recurse.
    if (first == first_ && span == span_) return;
    first_ = first;
    span_ = span;
    update();
    if (rangeChanged) rangeChanged();
}

void DetailView::centreOn(double sample) {
    setRange(sample - span_ / 2, span_);
}

// The anchor keeps its fraction of the width. With first 1000, span 1000, anchor 1250 and factor
// 0.5, the fraction is 0.25, the new span 500 and the new first 1250 - 125 = 1125.
void DetailView::zoom(double factor, double anchor) {
    const double span = span_ * factor;
    const double at = (anchor - first_) / span_;
    setRange(anchor - at * span, span);
}

void DetailView::setShowRaw(bool on) {
    showRaw_ = on;
    update();
}

void DetailView::setShowDerivative(bool on) {
    showDerivative_ = on;
    update();
}

// Locking freezes the range that the last unlocked paint left in yLo_ and yHi_; unlocking lets the
// next paint fit it again.
void DetailView::setYLocked(bool on) {
    yLocked_ = on;
    update();
}

void DetailView::setCurrent(int index) {
    current_ = index;
    update();
}

void DetailView::fetchMarks(int frame, FrameData& data) {
    CollectedMarks marks(data.shapes, data.baselines, data.onsets, data.triggers);
    session_.replay->frameMarks(frame, marks);
    // Remembers whether the detection pass was finished when these marks were taken; false makes
    // frameData fetch them again once it is.
    marks_[frame] = session_.replay->passDone();
}

// The pointer stays valid until the cache is emptied, which a later call for another frame can do,
// so callers finish with one frame before asking for the next.
const DetailView::FrameData* DetailView::frameData(int frame, bool withMarks) {
    auto it = frames_.find(frame);
    if (it == frames_.end()) {
        if (frames_.size() >= kFramesKept) {
            // Both maps are emptied together: an entry left in marks_ would make a frame read
            // again later look as if its marks were present, and none would be drawn.
            frames_.clear();
            marks_.clear();
        }
        FrameData data;
        const FrameTraces& t = session_.replay->frameTraces(frame);
        const int n = session_.replay->geometry().frameSamples;
        // Copied, so that the cached frame owns its samples and does not depend on what the replay
        // holds later.
        data.current.assign(t.currentAt, t.currentAt + n);
        data.derivative.assign(t.derivativeAt, t.derivativeAt + n);
        it = frames_.emplace(frame, std::move(data)).first;
    }
    const auto known = marks_.find(frame);
    // Marks are fetched on first need, and once more if they were taken before the pass was done.
    // Looked up after the possible emptying above, so the iterator is current.
    if (withMarks && (known == marks_.end() || (!known->second && session_.replay->passDone()))) {
        FrameData& d = it->second;
        // The collector appends, so a second fetch without this would double the marks.
        d.shapes.clear();
        d.baselines.clear();
        d.onsets.clear();
        d.triggers.clear();
        fetchMarks(frame, d);
    }
    return &it->second;
}

// Reduces the visible samples to one range per column. Returns false, with the columns left empty,
// when a frame trace would need more than kMaxFramesDrawn frames; the raw trace has no such limit.
bool DetailView::columns(Trace trace, int width, std::vector<float>& lo, std::vector<float>& hi) {
    // 1 above 0 marks a column as empty until its first sample arrives.
    lo.assign(static_cast<size_t>(width), 1.0f);
    hi.assign(static_cast<size_t>(width), 0.0f);
    const int n = session_.replay->geometry().frameSamples;
    // Rounded outwards so that samples cut by the edges are included: first 10.4 with span 20
    // gives a = 10 and b = 31, b exclusive.
    const int64_t a = static_cast<int64_t>(std::floor(first_));
    const int64_t b = static_cast<int64_t>(std::ceil(first_ + span_));
    if (trace == Trace::raw) {
        // Very wide views come from the pyramid instead of being read sample by sample; this also
        // keeps b - a small enough for the int below.
        if (span_ > 4.0e6) {
            envelopeColumns(pyramid_, first_, first_ + span_, width, lo, hi);
            return true;
        }
        rawScratch_.resize(static_cast<size_t>(b - a));
        const Recording& rec = session_.replay->recording();
        rec.readWindow(a, static_cast<int>(b - a), rawScratch_.data(), readBuffer_);
        for (int64_t s = a; s < b; ++s) {
            const auto c = static_cast<int>(xOfSample(static_cast<double>(s)));
            // The outward rounding can put a sample left of the view: with first 10.4, span 20 and
            // 800 pixels, sample 10 lies at -16.
            if (c < 0 || c >= width) continue;
            const float v = rawScratch_[static_cast<size_t>(s - a)];
            float& l = lo[static_cast<size_t>(c)];
            float& h = hi[static_cast<size_t>(c)];
            // Still the empty mark, so the first sample sets both ends.
            if (l > h) {
                l = h = v;
            } else {
                l = std::min(l, v);
                h = std::max(h, v);
            }
        }
        return true;
    }
    // Frames count from 1 and b is exclusive: with n = 1000, a = 500 and b = 2000 give frames 1
    // and 2, not 3.
    const int f0 = static_cast<int>(a / n) + 1, f1 = static_cast<int>((b - 1) / n) + 1;
    if (f1 - f0 + 1 > kMaxFramesDrawn) return false;
    for (int f = f0; f <= f1; ++f) {
        // A frame that is not the analysed one at its own first sample is skipped, which leaves a
        // gap in the trace.
        if (session_.replay->analysedFrameOf(static_cast<int64_t>(f - 1) * n) != f) continue;
        // Traces are enough here; asking for marks would make the replay measure frames whose
        // marks may not be drawn.
        const FrameData* d = frameData(f, false);
        const std::vector<float>& v = trace == Trace::filtered ? d->current : d->derivative;
        const int64_t start = static_cast<int64_t>(f - 1) * n;
        const int64_t from = std::max(a, start), to = std::min(b, start + n);
        // The same mapping as xOfSample, with the division taken out of the loop.
        const double perSample = width / span_;
        for (int64_t s = from; s < to; ++s) {
            const auto c = static_cast<int>((static_cast<double>(s) - first_) * perSample);
            if (c < 0 || c >= width) continue;
            const float x = v[static_cast<size_t>(s - start)];
            float& l = lo[static_cast<size_t>(c)];
            float& h = hi[static_cast<size_t>(c)];
            if (l > h) {
                l = h = x;
            } else {
                l = std::min(l, x);
                h = std::max(h, x);
            }
        }
    }
    return true;
}

namespace {

// A trace as per-column ranges, each joined to the next at its middle; columns without samples
// (lo above hi) leave a gap.
template <class Map>
void drawColumns(QPainter& p, int w, const std::vector<float>& l, const std::vector<float>& u,
                 const Map& map, const QColor& colour, double samplesShown) {
    p.setPen(colour);
    std::vector<QLineF> lines;
    // Two lines per column at most: its own range and the join to the previous one.
    lines.reserve(static_cast<size_t>(2 * w));
    // Zoomed in, samples lie columns apart: neighbouring samples are joined across the empty
    // columns between them (a wider gap is a part not drawn, such as a frame not analysed).
    const int joinGap = static_cast<int>(std::ceil(w / std::max(1.0, samplesShown))) + 1;
    QPointF last;
    int lastColumn = -1;
    for (int c = 0; c < w; ++c) {
        if (l[static_cast<size_t>(c)] > u[static_cast<size_t>(c)]) continue;
        const QPointF a(c + 0.5, map(l[static_cast<size_t>(c)]));
        const QPointF b(c + 0.5, map(u[static_cast<size_t>(c)]));
        const QPointF middle(c + 0.5, (a.y() + b.y()) / 2);
        // With 200 samples on 800 pixels joinGap is 5: samples 4 columns apart are joined, while a
        // hole of 10 columns stays open. -1 means nothing has been drawn yet.
        if (lastColumn >= 0 && c - lastColumn <= joinGap) lines.emplace_back(last, middle);
        lines.emplace_back(a, b);
        last = middle;
        lastColumn = c;
    }
    p.drawLines(lines.data(), static_cast<int>(lines.size()));
}

}  // namespace

// drawCurrent comes first because it sets panels.frames and the current's scale, then
// drawDerivative sets its own scale; the frame marks need all three.
void DetailView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().base());
    Panels panels;
    panels.w = width();
    panels.h = height();
    // The derivative takes three tenths: at height 400 it gets 120, so the current's panel ends at
    // 274 and the derivative's starts at 280.
    const int derivHeight = showDerivative_ ? panels.h * 3 / 10 : 0;
    panels.currentBottom = panels.h - derivHeight - (showDerivative_ ? 6 : 2);
    panels.dTop = panels.h - derivHeight;
    panels.dBottom = panels.h - 2;
    drawCurrent(p, panels);
    drawDerivative(p, panels);
    // Marks are fetched and drawn only below 200 samples per pixel, which on 800 pixels means a
    // span under 160000.
    if (panels.frames && span_ / std::max(1, panels.w) < 200.0) drawFrameMarks(p, panels);
    QFont small = font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    p.setFont(small);
    const QFontMetrics fm(small);
    drawEventLabels(p, panels, fm);
    drawRanges(p, panels, fm);
}

// The current (the filtered frames, the raw trace behind them when asked, or the raw envelope
// when zoomed out), its range fitted unless locked.
void DetailView::drawCurrent(QPainter& p, Panels& panels) {
    const int w = panels.w;
    std::vector<float> lo, hi, rlo, rhi;
    panels.frames = columns(Trace::filtered, w, lo, hi);
    // Too many frames in view: the same columns are filled from the raw trace instead, and the
    // later steps see this from panels.frames.
    if (!panels.frames) columns(Trace::raw, w, lo, hi);
    if (showRaw_ && panels.frames) columns(Trace::raw, w, rlo, rhi);
    if (!yLocked_) {
        float mn = std::numeric_limits<float>::max(), mx = std::numeric_limits<float>::lowest();
        // rlo and rhi are empty unless the raw trace was asked for, so they then add nothing to
        // the range.
        for (const auto* pair : {&lo, &rlo}) {
            const std::vector<float>& l = *pair;
            const std::vector<float>& u = pair == &lo ? hi : rhi;
            for (size_t c = 0; c < l.size(); ++c) {
                if (l[c] > u[c]) continue;
                mn = std::min(mn, l[c]);
                mx = std::max(mx, u[c]);
            }
        }
        // With a flat trace or no samples the previous range is kept. So yHi_ stays above yLo_,
        // and yI never divides by zero. Values from -100 to 20 get a margin of 7.2 on both sides.
        if (mx > mn) {
            const float margin = 0.06f * (mx - mn);
            yLo_ = mn - margin;
            yHi_ = mx + margin;
        }
    }
    panels.yLo = yLo_;
    panels.yHi = yHi_;
    const auto yI = [&panels](float v) { return panels.yI(v); };
    // Drawn first, so that the filtered trace lies on top.
    if (showRaw_ && panels.frames) drawColumns(p, w, rlo, rhi, yI, QColor(170, 170, 170), span_);
    drawColumns(p, w, lo, hi, yI, palette().text().color(), span_);
}

// The derivative panel with the trigger level.
void DetailView::drawDerivative(QPainter& p, Panels& panels) {
    if (!showDerivative_ || !panels.frames) return;
    const int w = panels.w;
    const float level = session_.replay->params().diffTrigger;
    std::vector<float> dlo, dhi;
    // The result needs no check: panels.frames says that the same range already passed the frame
    // limit.
    columns(Trace::derivative, w, dlo, dhi);
    // Starting from zero and the level keeps both in the panel even when the derivative stays far
    // from them.
    float mn = std::min(0.0f, level), mx = std::max(0.0f, level);
    for (size_t c = 0; c < dlo.size(); ++c) {
        if (dlo[c] > dhi[c]) continue;
        mn = std::min(mn, dlo[c]);
        mx = std::max(mx, dhi[c]);
    }
    panels.dLo = mn - 0.05f * (mx - mn);
    panels.dHi = mx + 0.05f * (mx - mn);
    p.setPen(QPen(palette().mid().color(), 1));
    p.drawLine(0, panels.dTop - 3, w, panels.dTop - 3);
    drawColumns(
        p, w, dlo, dhi, [&panels](float v) { return panels.yD(v); }, QColor(60, 60, 160), span_);
    p.setPen(QPen(QColor(200, 120, 0), 1, Qt::DashLine));
    p.drawLine(QPointF(0, panels.yD(level)), QPointF(w, panels.yD(level)));
}

// The marks of the live display, for the detected events in view.
void DetailView::drawFrameMarks(QPainter& p, const Panels& panels) {
    const float dt = session_.replay->geometry().sampleIntervalMs;
    const DetectParams& params = session_.replay->params();
    const int n = session_.replay->geometry().frameSamples;
    const int f0 = static_cast<int>(first_ / n) + 1;
    const int f1 = static_cast<int>((first_ + span_) / n) + 1;
    for (int f = f0; f <= f1; ++f) {
        if (session_.replay->analysedFrameOf(static_cast<int64_t>(f - 1) * n) != f) continue;
        // May measure the frame's marks now, on its first appearance in a paint.
        const FrameData* d = frameData(f, true);
        // Mark positions count from the start of their frame, some in samples (xAt), some in ms
        // (xMs). In frame 3 of 1000 samples, 10 ms at 0.05 ms per sample is sample 2000 + 200.
        const double base = static_cast<double>(f - 1) * n;
        const auto xAt = [&](double position) { return xOfSample(base + position); };
        const auto xMs = [&](double ms) { return xOfSample(base + ms / dt); };
        for (const EventBaselineMark& m : d->baselines) {
            p.setPen(typeColour(m.initialType));
            p.drawLine(QPointF(xAt(m.from), panels.yI(m.baseline)),
                       QPointF(xAt(m.onset), panels.yI(m.baseline)));
        }
        for (const EventShapeMark& m : d->shapes) {
            p.setPen(QPen(typeColour(m.type), 1.5));
            // Without an onset or a positive width there is no line to draw; the peak marks below
            // do not depend on either.
            if (m.onset >= 0 && m.width90Ms > 0)
                p.drawLine(QPointF(xMs(m.t10Rise), panels.yI(m.current10Decay)),
                           QPointF(xMs(m.t10Decay), panels.yI(m.current10Decay)));
            if (m.onset >= 0 && m.halfWidthMs > 0)
                p.drawLine(QPointF(xMs(m.t50Rise), panels.yI(m.current50Decay)),
                           QPointF(xMs(m.t50Decay), panels.yI(m.current50Decay)));
            p.drawLine(QPointF(xAt(m.peakPosition - m.halfAverage), panels.yI(m.peak)),
                       QPointF(xAt(m.peakPosition + m.halfAverage), panels.yI(m.peak)));
            p.setPen(QPen(typeColour(m.type), 1, Qt::DashLine));
            p.drawLine(QPointF(xAt(m.peakPosition), panels.yI(m.peak)),
                       QPointF(xAt(m.peakPosition), panels.yI(m.baseline)));
            if (m.onset >= 0)
                p.drawLine(QPointF(xAt(m.onset), panels.yI(m.baseline)),
                           QPointF(xAt(m.peakPosition), panels.yI(m.baseline)));
        }
        p.setPen(QPen(palette().mid().color(), 1));
        for (int o : d->onsets) {
            // A negative onset is drawn at the start of the frame.
            const double x = xAt(std::max(o, 0));
            p.drawLine(QPointF(x, panels.top), QPointF(x, panels.currentBottom));
        }
        if (showDerivative_) {
            p.setPen(QPen(QColor(200, 120, 0), 1.5));
            const float level = params.diffTrigger;
            for (int t : d->triggers) {
                // The trigger is a sample and the duration is in ms, so the end is computed in ms:
                // t = 200 at 0.05 ms plus 2 ms is 12 ms, or sample 240.
                const double x0 = xAt(t), x1 = xMs(t * dt + params.triggerDurationMs);
                p.drawLine(QPointF(x0, panels.yD(level)), QPointF(x1, panels.yD(level)));
                p.drawLine(QPointF(x1, panels.yD(2 * level)), QPointF(x1, panels.yD(0)));
            }
        }
    }
}

// Every event in view: its trigger tick, and its label while there is room.
void DetailView::drawEventLabels(QPainter& p, const Panels& panels, const QFontMetrics& fm) {
    const float dt = session_.replay->geometry().sampleIntervalMs;
    const int w = panels.w, h = panels.h, top = panels.top;
    const std::vector<ReviewEvent>& events = session_.model.events();
    const auto timeAt = [&](double x) { return static_cast<float>(sampleAtX(x) * dt); };
    const auto byTime = [](const ReviewEvent& e, float t) { return e.row.timeMs < t; };
    // The binary search relies on the events being in time order. The 200 pixels on both sides
    // keep events whose tick, cross or band reaches into the view.
    const auto begin = std::lower_bound(events.begin(), events.end(), timeAt(-200), byTime);
    const auto end = std::lower_bound(begin, events.end(), timeAt(w + 200), byTime);
    int number = 0;  // kept events before the first in view
    // Numbers count the kept events of the whole recording, not of the view: after 10 earlier
    // events, 2 of them rejected, the next kept one is #9.
    for (auto it = events.begin(); it != begin; ++it) number += it->kept() ? 1 : 0;
    // More than one event per three pixels, such as over 300 on a width of 900.
    const bool crowded = end - begin > w / 3;
    double labelEnd = -1e9;
    for (auto it = begin; it != end; ++it) {
        const ReviewEvent& e = *it;
        const int i = static_cast<int>(it - events.begin());
        if (e.kept()) ++number;
        const double x = xOfSample(e.row.timeMs / dt);
        const QColor colour = eventColour(e);
        if (crowded) {
            // More events than room: their ticks only.
            p.setPen(colour);
            p.drawLine(QPointF(x, 0), QPointF(x, top - 4));
            continue;
        }
        if (i == current_) {
            QColor band = palette().highlight().color();
            band.setAlpha(45);
            p.fillRect(QRectF(x - 6, 0, 12, h), band);
        }
        // A thick line shows an added event, a dotted one a rejected event, which also gets a
        // cross.
        p.setPen(QPen(colour, e.added ? 2.5 : 1.5, e.kept() ? Qt::SolidLine : Qt::DotLine));
        p.drawLine(QPointF(x, 0), QPointF(x, top - 4));
        if (!e.kept()) {
            p.drawLine(QPointF(x - 5, top - 12), QPointF(x + 5, top - 2));
            p.drawLine(QPointF(x - 5, top - 2), QPointF(x + 5, top - 12));
        }
        const double lx = x + 3;
        // A label that would start inside the previous one is left out; its tick is already drawn
        // and its number already counted.
        if (lx <= labelEnd || x < 0 || x > w) continue;
        QString label = e.kept() ? QStringLiteral("#%1:Type%2,%3s,%4pA")
                                       .arg(number)
                                       .arg(QChar(e.row.type))
                                       .arg(e.row.timeMs / 1000.0, 0, 'f', 3)
                                       .arg(e.row.amplitudePa, 0, 'f', 0)
                                 : tr("rejected");
        if (e.added) label += tr(" (added)");
        p.drawText(QPointF(lx, top + fm.ascent()), label);
        labelEnd = lx + fm.horizontalAdvance(label) + 8;
    }
    // The crowded branch skips the highlight band, so the current event gets a full-height line
    // here, on top of the ticks.
    if (crowded && current_ >= 0 && current_ < session_.model.size()) {
        const double x = xOfSample(session_.model.at(current_).row.timeMs / dt);
        p.setPen(QPen(palette().highlight().color(), 2));
        p.drawLine(QPointF(x, 0), QPointF(x, h));
    }
}

// The time axis of the view at its two ends, and the vertical range of the current's panel.
void DetailView::drawRanges(QPainter& p, const Panels& panels, const QFontMetrics& fm) {
    const float dt = session_.replay->geometry().sampleIntervalMs;
    const int w = panels.w, h = panels.h, top = panels.top;
    p.setPen(palette().text().color());
    const QString left = QStringLiteral("%1 s").arg(first_ * dt / 1000.0, 0, 'f', 4);
    const QString right = QStringLiteral("%1 s (%2 shown)")
                              .arg((first_ + span_) * dt / 1000.0, 0, 'f', 4)
                              .arg(durationText(span_ * dt));
    p.drawText(QPointF(3, h - 4), left);
    p.drawText(QPointF(w - fm.horizontalAdvance(right) - 3, h - 4), right);
    const QString unit = QString::fromLatin1(session_.replay->recording().units().text[0]);
    // Both ends of the axis with the same decimals, enough to tell them apart.
    const int decimals = std::clamp(
        2 - static_cast<int>(std::floor(std::log10(std::max(1e-6, double(yHi_ - yLo_))))), 0, 4);
    // One line down: the events' labels take the panel's first line.
    p.drawText(QPointF(3, top + fm.height() + fm.ascent()),
               QStringLiteral("%1 %2").arg(yHi_, 0, 'f', decimals).arg(unit));
    // Decimals follow the size of the range: 134.4 gives 2 - 2 = 0, and 0.5 gives 2 + 1 = 3.
    p.drawText(QPointF(3, panels.currentBottom - 2),
               QStringLiteral("%1 %2").arg(yLo_, 0, 'f', decimals).arg(unit));
    // The filtered trace is each frame's as detection saw it, shifted to the frame's first
    // samples: the steps at frame edges are those shifts, not the recording.
    if (panels.frames && isYes(session_.replay->params().autoShiftBaseline) && !showRaw_) {
        const QString note =
            tr("each frame shifted to its start (steps at frame edges; "
               "View > Raw Current shows the recording)");
        p.drawText(QPointF(w - fm.horizontalAdvance(note) - 3, panels.currentBottom - 2), note);
    }
    if (!panels.frames)
        p.drawText(QPointF(3, top + 2 * fm.height() + fm.ascent()),
                   tr("raw envelope (zoom in for the traces)"));
    if (yLocked_) p.drawText(QPointF(3, panels.currentBottom - 4 - fm.height()), tr("y locked"));
}

void DetailView::wheelEvent(QWheelEvent* event) {
    // A wheel notch is 120 units. Fine wheels send fractions, and the power makes two half steps
    // equal one whole: a notch up scales the span by 0.8, one down by 1.25.
    const double steps = event->angleDelta().y() / 120.0;
    if (steps == 0.0) return;
    zoom(std::pow(0.8, steps), sampleAtX(event->position().x()));
    event->accept();
}

void DetailView::mousePressEvent(QMouseEvent* event) {
    setFocus();
    pressAt_ = event->position().toPoint();
    // The pan is measured from this value, not from the moving first_.
    pressFirst_ = first_;
    moved_ = false;
    if (event->button() == Qt::LeftButton && (event->modifiers() & Qt::ControlModifier)) {
        // Rounded to the nearest sample. The return below leaves dragging_ unset, so the release
        // does not also count as a click on an event.
        if (addRequested)
            addRequested(static_cast<int64_t>(std::floor(sampleAtX(pressAt_.x()) + 0.5)));
        return;
    }
    const bool band =
        event->button() == Qt::RightButton ||
        (event->button() == Qt::LeftButton && (event->modifiers() & Qt::ShiftModifier));
    if (band) {
        banding_ = true;
        // Created on first use and then reused; as a child of this widget it is deleted by Qt with
        // it.
        if (!band_) band_ = new QRubberBand(QRubberBand::Rectangle, this);
        band_->setGeometry(QRect(pressAt_, QSize()));
        band_->show();
    } else if (event->button() == Qt::LeftButton) {
        dragging_ = true;
    }
}

void DetailView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    // Stays set until the next press, so a drag that comes back to its start is not taken for a
    // click.
    if ((at - pressAt_).manhattanLength() > 3) moved_ = true;
    if (banding_ && band_) {
        band_->setGeometry(QRect(pressAt_, at).normalized());
    } else if (dragging_ && moved_) {
        // Computed from the press each time, so rounding does not add up. Dragging 80 pixels to
        // the right on a width of 800 with span 20000 moves first 2000 samples back.
        setRange(pressFirst_ - (at.x() - pressAt_.x()) / std::max(1.0, 1.0 * width()) * span_,
                 span_);
    }
}

void DetailView::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (banding_) {
        banding_ = false;
        if (band_) band_->hide();
        const int a = std::min(at.x(), pressAt_.x()), b = std::max(at.x(), pressAt_.x());
        // Narrower bands are ignored, so a plain right click changes nothing. The arguments are
        // evaluated before setRange changes the mapping they use.
        if (b - a > 3) setRange(sampleAtX(a), sampleAtX(b) - sampleAtX(a));
        return;
    }
    if (dragging_ && !moved_ && eventClicked) {
        // A click: the event nearest to it within a few pixels.
        const float dt = session_.replay->geometry().sampleIntervalMs;
        int best = -1;
        // The starting value is also the limit: an event 8 pixels or more away is not picked. At
        // equal distance the earlier event wins, and rejected events can be picked too.
        double bestDistance = 8.0;
        for (int i = 0; i < session_.model.size(); ++i) {
            const double d = std::abs(xOfSample(session_.model.at(i).row.timeMs / dt) - at.x());
            if (d < bestDistance) {
                bestDistance = d;
                best = i;
            }
        }
        if (best >= 0) eventClicked(best);
    }
    dragging_ = false;
}

}  // namespace mv
