/*
 * Lays out, draws and handles a wrapped tab header. The layout step turns the widget's width into
 * rows of tab indices and one rectangle per tab; painting and mouse hits then read these stored
 * results, so what is drawn and what can be clicked agree. Clicks and arrow keys only emit a
 * request, and the highlighted tab changes when the owner calls setCurrent. Qt sends a resize
 * event before a widget is first shown, which fills the layout in time for painting.
 */
#include "app/gui/dialogs/tab_rows.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionTab>
#include <algorithm>

namespace mv {

TabRows::TabRows(const QStringList& names, QWidget* parent) : QWidget(parent), names_(names) {
    setFocusPolicy(Qt::TabFocus);
    setObjectName(QStringLiteral("tabs50009"));
}

void TabRows::setCurrent(int index) {
    // An index out of range is ignored and the old tab stays selected.
    if (index < 0 || index >= count()) return;
    current_ = index;
    relayout();
    update();
}

QSize TabRows::tabSize(int index) const {
    // The text and a text height of room on either side; the style's own tab label would elide
    // a text that the wrapped rows give room enough.
    const QFontMetrics fm(font());
    // With a text 50 pixels wide and 20 high the tab is 90 by 32. The height depends on the font
    // alone, which is why the layout can take it from tab 0 for all tabs.
    return QSize(fm.horizontalAdvance(names_[index]) + 2 * fm.height(), fm.height() * 8 / 5);
}

// Fills each row greedily in page order. For a width of 200 and three tabs of 80, the first two
// take 160 and the third would reach 240, so it starts a second row. A tab wider than the whole
// width still gets a row of its own.
std::vector<std::vector<int>> TabRows::wrapRows(int width) const {
    std::vector<std::vector<int>> rows;
    int x = 0;
    for (int i = 0; i < count(); ++i) {
        const int w = tabSize(i).width();
        if (rows.empty() || (x + w > width && !rows.back().empty())) {
            rows.emplace_back();
            x = 0;
        }
        rows.back().push_back(i);
        x += w;
    }
    return rows;
}

// Wraps for the given width without touching the stored layout, so an owner can ask for a height
// before resizing the widget.
int TabRows::rowsHeight(int width) const {
    if (count() == 0) return 0;
    return static_cast<int>(wrapRows(width).size()) * tabSize(0).height();
}

// Gives an empty rectangle for a bad index or before the first layout.
QRect TabRows::tabRect(int index) const {
    return index >= 0 && index < static_cast<int>(rects_.size()) ? rects_[index] : QRect();
}

void TabRows::relayout() {
    // The rows stay where they are whichever tab is chosen: a row that jumped next to the page
    // moved every other tab away from under the pointer.
    rows_ = wrapRows(width());
    rects_.assign(count(), QRect());
    const int h = count() ? tabSize(0).height() : 0;
    for (std::size_t r = 0; r < rows_.size(); ++r) {
        const auto& row = rows_[r];
        int natural = 0;
        for (int i : row) natural += tabSize(i).width();
        // Several rows are stretched to the full width; a single row keeps its natural widths.
        const int extra = rows_.size() > 1 ? std::max(0, width() - natural) : 0;
        int x = 0;
        for (std::size_t k = 0; k < row.size(); ++k) {
            // Shares the spare pixels by differences of running totals, so rounding loses none: 10
            // pixels over three tabs give totals 3, 6 and 10, hence 3, 3 and 4, and the row ends
            // exactly at the right edge.
            const int add = extra * static_cast<int>(k + 1) / static_cast<int>(row.size()) -
                            extra * static_cast<int>(k) / static_cast<int>(row.size());
            const int w = tabSize(row[k]).width() + add;
            rects_[row[k]] = QRect(x, static_cast<int>(r) * h, w, h);
            x += w;
        }
    }
}

void TabRows::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    for (const auto& row : rows_) {
        for (std::size_t k = 0; k < row.size(); ++k) {
            const int i = row[k];
            QStyleOptionTab option;
            // Has to come before the fields below, because it overwrites the rectangle and the
            // state with those of the whole widget.
            option.initFrom(this);
            option.shape = QTabBar::RoundedNorth;
            option.text = names_[i];
            option.rect = rects_[i];
            option.row = 0;
            option.position = row.size() == 1       ? QStyleOptionTab::OnlyOneTab
                              : k == 0              ? QStyleOptionTab::Beginning
                              : k + 1 == row.size() ? QStyleOptionTab::End
                                                    : QStyleOptionTab::Middle;
            // The state taken from the widget would give every tab the focus mark; it is cleared
            // here and put back for the current tab alone.
            option.state &= ~QStyle::State_HasFocus;
            if (i == current_) {
                option.state |= QStyle::State_Selected;
                if (hasFocus()) option.state |= QStyle::State_HasFocus;
            }
            style()->drawControl(QStyle::CE_TabBarTabShape, &option, &painter, this);
            painter.setPen(palette().color(QPalette::WindowText));
            painter.drawText(option.rect, Qt::AlignCenter, names_[i]);
        }
    }
}

void TabRows::mousePressEvent(QMouseEvent* event) {
    for (int i = 0; i < count(); ++i) {
        if (rects_[i].contains(event->position().toPoint())) {
            // Other buttons, and a click on the current tab, request nothing but are still
            // accepted below, so they do not start a drag of the dialog.
            if (event->button() == Qt::LeftButton && i != current_) emit tabRequested(i);
            event->accept();
            return;
        }
    }
    event->ignore();  // the background drags the dialog
}

void TabRows::keyPressEvent(QKeyEvent* event) {
    // The arrows stop at the first and last tab; there they fall through to the base class like
    // other unused keys.
    if (event->key() == Qt::Key_Left && current_ > 0) {
        emit tabRequested(current_ - 1);
    } else if (event->key() == Qt::Key_Right && current_ + 1 < count()) {
        emit tabRequested(current_ + 1);
    } else {
        QWidget::keyPressEvent(event);
    }
}

void TabRows::resizeEvent(QResizeEvent*) {
    relayout();
}

}  // namespace mv
