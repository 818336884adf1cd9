/*
 * Draws the summary sheet into an off-screen canvas and shows it in a scrolled view that also
 * takes the clicks. A change marks the figures stale and starts a pause timer; when it fires,
 * compute() rebuilds the figures and redraw() paints them. Resizing repeats just the drawing, and
 * selecting an event just the repaint of the view. Dots lead back to events in two steps, from the
 * scatter to the figures' events and through kept_ to positions in the model.
 */
#include "app/gui/review_plots.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "platform/qt/raster_canvas.h"
#include "summary/average_summary.h"
#include "summary/review_events.h"

namespace mv {

namespace {

// The pause after a change before the figures are computed again.
constexpr int kPauseMs = 150;
// How near a click must be to a dot (pixels).
constexpr float kDotReach = 6.0f;

}  // namespace

// The sheet as last drawn, with a ring around the selected event's dot.
class SheetView : public QWidget {
  public:
    SheetView(ReviewPlots& plots, QWidget* parent) : QWidget(parent), plots_(plots) {
        // Below this the panels' texts would run into each other: the tab scrolls instead.
        setMinimumSize(900, 640);
        // The review's keys (A, R, N...) act while the plots are shown, not in the bin box.
        setFocusPolicy(Qt::StrongFocus);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // There is no canvas until the first redraw().
        if (!plots_.canvas_) return;
        p.drawImage(0, 0, plots_.canvas_->snapshot());
        const int dot = plots_.dotOfCurrent();
        if (dot < 0) return;
        const ScatterPlace& s = plots_.scatter_;
        const SummaryData& d = plots_.shown_;
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::red, 2));
        // The ring goes on the widget and not into the canvas, so a new selection needs no new
        // sheet.
        p.drawEllipse(QPointF(s.x(d.scatterAmplitude[static_cast<size_t>(dot)]),
                              s.y(d.scatterRise[static_cast<size_t>(dot)])),
                      6, 6);
    }
    // The figures do not depend on the size, so they are drawn again without being computed.
    void resizeEvent(QResizeEvent*) override { plots_.redraw(); }
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) plots_.clickAt(event->position());
    }

  private:
    ReviewPlots& plots_;
};

// The session is held by reference and has to outlive this widget.
ReviewPlots::ReviewPlots(const ReviewSession& session, QWidget* parent)
    : QWidget(parent), session_(session), base_(reviewedRecording(session)) {
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(tr("Frequency &bins (s):"), this);
    bin_ = new QDoubleSpinBox(this);
    bin_->setRange(0.1, 3600.0);
    bin_->setDecimals(1);
    bin_->setValue(kDefaultFrequencyBinS);
    label->setBuddy(bin_);
    row->addWidget(label);
    row->addWidget(bin_);
    row->addStretch(1);
    layout->addLayout(row);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    view_ = new SheetView(*this, scroll);
    scroll->setWidget(view_);
    layout->addWidget(scroll, 1);
    pause_.setSingleShot(true);
    connect(&pause_, &QTimer::timeout, this, [this] {
        // The tab may have been hidden during the pause; the figures then stay stale and
        // showEvent() starts the timer again.
        if (!isVisible()) return;
        compute();
        redraw();
    });
    connect(bin_, &QDoubleSpinBox::valueChanged, this, [this] { eventsChanged(); });
    // Gives the keyboard back to the sheet once a bin length is entered, so that the review's keys
    // work again.
    connect(bin_, &QDoubleSpinBox::editingFinished, this, [this] { view_->setFocus(); });
}

// Defined here, where RasterCanvas is a complete type, as the unique_ptr needs for deleting it.
ReviewPlots::~ReviewPlots() = default;

QWidget& ReviewPlots::sheetView() {
    return *view_;
}

void ReviewPlots::eventsChanged() {
    stale_ = true;
    // Starting a running timer restarts it, so a burst of changes computes once, after the last of
    // them.
    if (isVisible()) pause_.start(kPauseMs);
}

void ReviewPlots::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    view_->setFocus();
    // A zero delay lets the show event finish before the computation starts from the event loop.
    if (stale_) pause_.start(0);
}

void ReviewPlots::setCurrent(int modelIndex) {
    current_ = modelIndex;
    view_->update();
}

// Does not wait for the pause and works while the tab is hidden too, so the caller gets figures
// that match the current decisions.
const SummaryData& ReviewPlots::data() {
    if (stale_) {
        compute();
        redraw();
    }
    return shown_;
}

void ReviewPlots::compute() {
    // Starts from base_ each time and renews kept_ together with the events, since the dots are
    // looked up through it.
    const RecordingEvents events = withKeptEvents(base_, session_.model, kept_);
    shown_ = summaryDataOf(events, averageOfRecording(events, session_.replay->recording()),
                           bin_->value());
    stale_ = false;
}

void ReviewPlots::redraw() {
    const QSize size = view_->size();
    if (!canvas_ || canvas_->snapshot().size() != size) {
        canvas_ = std::make_unique<RasterCanvas>(size.width(), size.height());
    }
    // The returned placement belongs to this drawing; the ring and the click test both use it, so
    // it has to be replaced with each new sheet.
    scatter_ = drawSummarySheetOn(*canvas_, shown_, size.width(), size.height());
    view_->update();
}

// Gives the index of the dot, or -1 when the selected event has none. With kept_ = {0, 2, 5}, a
// dot whose scatterEvent is 2 stands for model position 5.
int ReviewPlots::dotOfCurrent() const {
    for (size_t i = 0; i < shown_.scatterEvent.size(); ++i) {
        if (kept_[static_cast<size_t>(shown_.scatterEvent[i])] == current_) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void ReviewPlots::clickAt(QPointF at) {
    // Positions in the model move with additions: a click on an out-of-date picture selects
    // nothing.
    if (stale_) return;
    const int dot = scatterDotAt(scatter_, shown_, static_cast<float>(at.x()),
                                 static_cast<float>(at.y()), kDotReach);
    if (dot < 0) return;
    const int event = kept_[static_cast<size_t>(shown_.scatterEvent[static_cast<size_t>(dot)])];
    // Calling an empty std::function would throw, so the click is dropped when nobody listens.
    if (eventClicked) eventClicked(event);
}

}  // namespace mv
