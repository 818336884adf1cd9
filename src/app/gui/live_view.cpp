#include "app/gui/live_view.h"

#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QTimer>

namespace mv {

LiveView::LiveView(PlotContext& plot, WindowQueue& queue, QWidget* parent)
    : QWidget(parent), plot_(plot), queue_(queue), canvas_(700, 480, [this] { requestRepaint(); }) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::ArrowCursor);
    setMinimumSize(64, 64);
}

void LiveView::requestRepaint() {
    if (repaintPending_.exchange(true)) return;  // the queued repaint will show this present too
    queue_.post([this] {
        repaintPending_.store(false);
        update();
    });
}

void LiveView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QRect area = event->rect();
    if (!redrawn_.isNull() && redrawnAt_ == canvas_.presents()) {
        painter.drawImage(area.topLeft(), redrawn_, area);
        ++paints_;
        return;
    }
    redrawn_ = QImage();
    canvas_.withShown([&](const QImage& shown) {
        painter.drawImage(area.topLeft(), shown, area);
        // Beyond the last frame (the window grew since): white, until the next frame fills it.
        const QRegion rest = QRegion(area).subtracted(QRegion(shown.rect()));
        for (const QRect& r : rest) painter.fillRect(r, Qt::white);
    });
    ++paints_;
}

void LiveView::resizeEvent(QResizeEvent* event) {
    setClientSize(plot_, event->size().width(), event->size().height());
    QWidget::resizeEvent(event);
    // Once the resizing settles: a window dragged wider sends many sizes.
    if (!redrawPosted_) {
        redrawPosted_ = true;
        QTimer::singleShot(0, this, [this] { redrawAtSize(); });
    }
}

void LiveView::redrawAtSize() {
    redrawPosted_ = false;
    long at = -1;
    QImage shown;
    canvas_.withShown([&](const QImage& image) { shown = image; });
    if (shown.size() == size()) return;  // the next frame came at this size already
    QImage image = canvas_.redrawn(width(), height(), &at);
    if (image.isNull()) return;
    redrawn_ = std::move(image);
    redrawnAt_ = at;
    update();
}

QImage LiveView::shownImage() const {
    if (!redrawn_.isNull() && redrawnAt_ == canvas_.presents()) return redrawn_;
    return canvas_.snapshot();
}

}  // namespace mv
