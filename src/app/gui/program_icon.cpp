/*
 * Paints one picture at five pixel sizes and collects them in a single icon, so that small and
 * large uses find a pixmap near their size.
 */
#include "app/gui/program_icon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace mv {

QIcon programIcon() {
    QIcon icon;
    for (int size : {16, 32, 48, 64, 128}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        // Pen widths scale along with the coordinates: at 16 pixels the factor is 0.25 and the
        // 4-unit trace becomes 1 pixel wide.
        p.scale(size / 64.0, size / 64.0);
        p.setPen(QPen(QColor(40, 40, 120), 2));
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(3, 3, 58, 58), 8, 8);
        // The trace on the same 64-unit grid as the SVG icon.
        QPainterPath trace;
        trace.moveTo(8, 24);
        trace.lineTo(22, 24);
        trace.lineTo(25, 50);
        trace.cubicTo(30, 40, 38, 28, 56, 25);
        p.setPen(QPen(QColor(0, 0, 255), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // The white brush of the rectangle would otherwise fill the open path.
        p.setBrush(Qt::NoBrush);
        p.drawPath(trace);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 0, 0));
        p.drawEllipse(QPointF(25, 50), 5, 5);
        icon.addPixmap(pixmap);
    }
    return icon;
}

}  // namespace mv
