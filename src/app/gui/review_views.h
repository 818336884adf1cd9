// The two trace views of the review window: the overview of the whole recording (its min/max
// envelope, a tick per event in the colour of its type, the box of the detail range) and the
// detail view (the current as detection saw it, optionally the raw current and the derivative
// with the trigger level, the live display's marks of each event). Window thread only.
#pragma once

#include <QRubberBand>
#include <QWidget>
#include <functional>
#include <map>
#include <vector>

class QFontMetrics;
class QPainter;

#include "detect/detect_marks.h"
#include "review/envelope_pyramid.h"
#include "review/review_session.h"

namespace mv {

// The colour of an event in both views and the table: by type, grey when rejected.
QColor eventColour(const ReviewEvent& event);

class OverviewWidget : public QWidget {
  public:
    OverviewWidget(const ReviewSession& session, const EnvelopePyramid& pyramid,
                   QWidget* parent = nullptr);
    void setDetailRange(double first, double span);
    void setCurrent(int index);
    // A click or drag at sample `sample`: the detail view is to be centred there.
    std::function<void(double sample)> centreRequested;

    QSize sizeHint() const override { return {800, 90}; }
    QSize minimumSizeHint() const override { return {200, 50}; }

  protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

  private:
    double sampleAtX(double x) const;
    const ReviewSession& session_;
    const EnvelopePyramid& pyramid_;
    double first_ = 0.0, span_ = 1.0;
    int current_ = -1;
};

class DetailView : public QWidget {
  public:
    DetailView(ReviewSession& session, const EnvelopePyramid& pyramid, QWidget* parent = nullptr);

    double first() const { return first_; }
    double span() const { return span_; }
    // Shows samples [first, first + span), kept inside the recording and at least 20 samples.
    void setRange(double first, double span);
    void centreOn(double sample);
    // Zooms by `factor` (< 1 narrows) keeping `anchor` (a sample) in place.
    void zoom(double factor, double anchor);
    void zoomAtCentre(double factor) { zoom(factor, first_ + span_ / 2); }
    void pan(double fraction) { setRange(first_ + fraction * span_, span_); }

    void setShowRaw(bool on);
    void setShowDerivative(bool on);
    void setYLocked(bool on);
    bool yLocked() const { return yLocked_; }
    void setCurrent(int index);
    // The events changed (a decision, an addition): drawn again, the marks kept.
    void eventsChanged() { update(); }
    // The frames' marks are measured again (after the detection pass has run).
    void forgetMarks() { marks_.clear(); }

    double sampleAtX(double x) const;
    double xOfSample(double sample) const;

    std::function<void(int index)> eventClicked;
    std::function<void(int64_t sample)> addRequested;  // Ctrl+click
    std::function<void()> rangeChanged;

    QSize sizeHint() const override { return {800, 360}; }
    QSize minimumSizeHint() const override { return {200, 120}; }

  protected:
    void paintEvent(QPaintEvent*) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    // One frame as detection saw it, and its marks.
    struct FrameData {
        std::vector<float> current, derivative;
        std::vector<EventShapeMark> shapes;
        std::vector<EventBaselineMark> baselines;
        std::vector<int> onsets, triggers;
    };
    // The frame's traces (read once), and its marks when `withMarks`.
    const FrameData* frameData(int frame, bool withMarks);
    void fetchMarks(int frame, FrameData& data);
    // Per-pixel-column minimum and maximum of the visible samples of a trace.
    enum class Trace { filtered, derivative, raw };
    bool columns(Trace trace, int width, std::vector<float>& lo, std::vector<float>& hi);

    // Where a paint puts things: the panels and their vertical scales.
    struct Panels {
        int w = 0, h = 0;
        int top = 18, currentBottom = 0;  // the current's panel
        int dTop = 0, dBottom = 0;        // the derivative's
        float yLo = -1.0f, yHi = 1.0f, dLo = -1.0f, dHi = 1.0f;
        bool frames = false;  // the frames' traces are in view (else the raw envelope)
        double yI(float v) const {
            return currentBottom - (v - yLo) / (yHi - yLo) * (currentBottom - top);
        }
        double yD(float v) const { return dBottom - (v - dLo) / (dHi - dLo) * (dBottom - dTop); }
    };
    // The parts of a paint, in the order they are drawn.
    void drawCurrent(QPainter& p, Panels& panels);
    void drawDerivative(QPainter& p, Panels& panels);
    void drawFrameMarks(QPainter& p, const Panels& panels);
    void drawEventLabels(QPainter& p, const Panels& panels, const QFontMetrics& fm);
    void drawRanges(QPainter& p, const Panels& panels, const QFontMetrics& fm);

    ReviewSession& session_;
    const EnvelopePyramid& pyramid_;
    double first_ = 0.0, span_ = 20000.0;
    bool showRaw_ = false, showDerivative_ = true, yLocked_ = false;
    float yLo_ = -1.0f, yHi_ = 1.0f;
    int current_ = -1;
    std::map<int, FrameData> frames_;
    std::map<int, bool> marks_;  // frames whose marks were fetched
    std::vector<float> rawScratch_;
    std::vector<unsigned char> readBuffer_;
    // Dragging: pan, or the rubber band.
    bool dragging_ = false, banding_ = false, moved_ = false;
    QPoint pressAt_;
    double pressFirst_ = 0.0;
    QRubberBand* band_ = nullptr;
};

}  // namespace mv
