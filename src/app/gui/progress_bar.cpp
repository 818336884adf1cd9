/*
 * Keeps a percentage and paints it as a two-coloured bar with its text, drawn in two clipped
 * passes over the same area.
 */
#include "app/gui/progress_bar.h"

#include <QPainter>

namespace mv {

namespace {

const QColor kDoneColour(0, 0, 255);
const QColor kRestColour(255, 255, 255);

}  // namespace

QString percentText(int percent) {
    return QString::number(percent) + QStringLiteral(" % ");
}

ProgressBar::ProgressBar(QWidget* parent) : QFrame(parent) {
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(1);
}

void ProgressBar::setPercent(int percent) {
    // An unchanged value asks for no repaint, so frequent reports cost little.
    if (percent == percent_) return;
    percent_ = percent;
    update();
}

void ProgressBar::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    const QRect area = contentsRect();
    const int w = area.width(), h = area.height();
    // Multiplied before dividing, and in 64 bits so that the product cannot overflow: 42 percent
    // of 250 pixels gives 10500 / 100 = 105.
    const int split = static_cast<int>(static_cast<long long>(percent_) * w / 100);
    const QString text = percentText(percent_);
    QPainter painter(this);
    painter.translate(area.topLeft());
    const int textWidth = painter.fontMetrics().horizontalAdvance(text);
    const QPoint baseline(w / 2 - textWidth / 2, static_cast<int>(0.75 * h));
    const QRect done(0, 0, split, h), rest(split, 0, w - split, h);
    // Both passes draw the whole text at the same baseline; the clip lets a letter that straddles
    // the split change colour in its middle.
    painter.setClipRect(done);
    painter.fillRect(done, kDoneColour);
    painter.setPen(kRestColour);
    painter.drawText(baseline, text);
    painter.setClipRect(rest);
    painter.fillRect(rest, kRestColour);
    painter.setPen(kDoneColour);
    painter.drawText(baseline, text);
}

}  // namespace mv
