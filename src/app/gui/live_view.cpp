#include "app/gui/live_view.h"

#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>

namespace mv {

LiveView::LiveView(PlotContext& plot, QWidget* parent)
    : QWidget(parent), plot_(plot), canvas_(700, 480, [this] { requestRepaint(); }) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::ArrowCursor);
    setMinimumSize(64, 64);
}

void LiveView::requestRepaint() {
    if (repaintPending_.exchange(true)) return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            repaintPending_.store(false);
            update();
        },
        Qt::QueuedConnection);
}

void LiveView::paintEvent(QPaintEvent* event) {
    const QImage shown = canvas_.snapshot();
    QPainter painter(this);
    const QRect area = event->rect();
    painter.drawImage(area.topLeft(), shown, area);
    // Beyond the last frame (the window grew since): white, until the next frame fills it.
    const QRegion rest = QRegion(area).subtracted(QRegion(shown.rect()));
    for (const QRect& r : rest) painter.fillRect(r, Qt::white);
    ++paints_;
}

void LiveView::resizeEvent(QResizeEvent* event) {
    setClientSize(plot_, event->size().width(), event->size().height());
    QWidget::resizeEvent(event);
}

}  // namespace mv
