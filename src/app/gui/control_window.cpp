#include "app/gui/control_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QWindow>
#include <algorithm>

namespace mv {

namespace {

// The window's size in dialog units (width 220, height 70 of the original template), and its
// first place relative to the main window.
constexpr int kWidthUnits = 220;
constexpr int kPlaceXUnits = 15;
constexpr int kPlaceYUnits = 300;
// The text height in pixels asked for; the system font is used when it is larger, so that the
// buttons stay readable.
constexpr int kTextHeight = 10;

int indexOf(ControlButton which) {
    return static_cast<int>(which) - static_cast<int>(ControlButton::proceed);
}

QString sweepsLabel(ReviewMode mode) {
    return mode == ReviewMode::bySweep ? QStringLiteral("&Swps off") : QStringLiteral("&Swps on");
}

QString eventsLabel(ReviewMode mode) {
    return mode == ReviewMode::byEvent ? QStringLiteral("&Epis off") : QStringLiteral("&Epis on");
}

}  // namespace

ControlWindow::ControlWindow(QWidget* parent) : QFrame(parent, Qt::Tool | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("Progress"));
    setWindowTitle(QStringLiteral("Progress"));
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    setAutoFillBackground(true);
    QFont font = QApplication::font();
    if (font.pixelSize() > 0 ? font.pixelSize() < kTextHeight
                             : QFontMetrics(font).height() < kTextHeight) {
        font.setPixelSize(kTextHeight);
    }
    setFont(font);
    const QFontMetrics metrics(font);
    lineHeight_ = metrics.boundingRect(QStringLiteral("Abc")).height();
    // A horizontal dialog unit is a quarter of the average character width.
    const int width = kWidthUnits * std::max(1, metrics.averageCharWidth()) / 4;
    buttonWidth_ = static_cast<int>(3.6 * lineHeight_);
    buttonHeight_ = static_cast<int>(1.8 * lineHeight_);

    phase_ = new QLabel(this);
    status_ = new QLabel(this);
    for (QLabel* l : {phase_, status_}) {
        l->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    const int phaseTop = static_cast<int>(0.4 * lineHeight_);
    const int statusTop = phaseTop + static_cast<int>(1.1 * lineHeight_);
    phase_->setGeometry(0, phaseTop, width, lineHeight_);
    status_->setGeometry(0, statusTop, width, lineHeight_);

    bar_ = new ProgressBar(this);
    bar_->setAttribute(Qt::WA_TransparentForMouseEvents);
    const int barTop = statusTop + static_cast<int>(1.6 * lineHeight_);
    const int barHeight = static_cast<int>(1.5 * lineHeight_) + 2;
    bar_->setGeometry(static_cast<int>(width * 0.1), barTop, static_cast<int>(width * 0.8),
                      barHeight);
    buttonTop_ = barTop + barHeight + static_cast<int>(0.8 * lineHeight_);
    setFixedSize(width, buttonTop_ + buttonHeight_ + static_cast<int>(0.6 * lineHeight_));

    const struct {
        ControlButton which;
        const char* name;
        QString label;
    } buttons[5] = {{ControlButton::proceed, "proceed", QStringLiteral("&OK")},
                    {ControlButton::sweeps, "sweeps", sweepsLabel(ReviewMode::off)},
                    {ControlButton::events, "events", eventsLabel(ReviewMode::off)},
                    {ControlButton::display, "display", QStringLiteral("&Display")},
                    {ControlButton::cancel, "cancel", QStringLiteral("&Cancel")}};
    for (const auto& entry : buttons) {
        auto* b = new QPushButton(entry.label, this);
        b->setObjectName(QString::fromLatin1(entry.name));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, which = entry.which] {
            if (pressed) pressed(which);
        });
        buttons_[static_cast<size_t>(indexOf(entry.which))] = b;
    }
    layoutButtons(false);
}

QPushButton* ControlWindow::button(ControlButton which) const {
    const int i = indexOf(which);
    return i >= 0 && i < 5 ? buttons_[static_cast<size_t>(i)] : nullptr;
}

void ControlWindow::showProgress(const QString& phase, const QString& status, int percent) {
    phase_->setText(phase);
    status_->setText(status);
    bar_->setPercent(percent);
}

void ControlWindow::layoutButtons(bool stepping) {
    const int n = 1 + (stepping ? 4 : 0);
    const int d = width();
    int w = buttonWidth_;
    if (0.8 * d < w * n) w = static_cast<int>((d / n) * 0.8);
    const int gap = (d - w * n) / (n + 1);
    for (int k = 0; k < 4; ++k) {
        QPushButton* b = buttons_[static_cast<size_t>(k)];
        b->setVisible(stepping);
        if (!stepping) continue;
        b->setGeometry(gap + k * (w + gap), buttonTop_, w, buttonHeight_);
    }
    QPushButton* cancel = buttons_[4];
    cancel->setGeometry(gap + (n - 1) * (w + gap), buttonTop_, w, buttonHeight_);
    QPushButton* focus = stepping ? buttons_[0] : cancel;
    focus->setFocus(Qt::OtherFocusReason);
    update();
}

void ControlWindow::showReviewMode(ReviewMode mode) {
    buttons_[1]->setText(sweepsLabel(mode));
    buttons_[2]->setText(eventsLabel(mode));
    buttons_[0]->setFocus(Qt::OtherFocusReason);
}

void ControlWindow::showOver(QWidget* over) {
    if (!placed_) {
        const int unitX = std::max(1, fontMetrics().averageCharWidth());
        const int unitY = std::max(1, fontMetrics().height());
        QPoint at(kPlaceXUnits * unitX / 4, kPlaceYUnits * unitY / 8);
        if (over && over->isVisible()) {
            // Over the lower part of the main window's client area, never below its bottom.
            at = over->mapToGlobal(QPoint(at.x(), std::min(at.y(), over->height() - height())));
        } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            at += screen->availableGeometry().topLeft();
        }
        move(at);
        placed_ = true;
    }
    show();
    raise();
    // Active, so that Enter and the underlined letters reach it (as the original's dialog).
    activateWindow();
}

void ControlWindow::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (buttons_[0]->isVisible()) buttons_[0]->click();
            return;
        case Qt::Key_Escape:
            return;  // Escape never cancels a run
        default:
            QFrame::keyPressEvent(event);
    }
}

void ControlWindow::closeEvent(QCloseEvent* event) {
    // Closed by the window manager (Alt+F4) while work goes on: that is its Cancel. The window
    // stays, with its buttons, until the work has ended and hides it.
    event->ignore();
    if (pressed) pressed(ControlButton::cancel);
}

void ControlWindow::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QFrame::mousePressEvent(event);
    // Dragged from anywhere: the window manager moves it when it can.
    if (windowHandle() && windowHandle()->startSystemMove()) return;
    dragging_ = true;
    dragOffset_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
}

void ControlWindow::mouseMoveEvent(QMouseEvent* event) {
    if (dragging_) move(event->globalPosition().toPoint() - dragOffset_);
}

void ControlWindow::mouseReleaseEvent(QMouseEvent* event) {
    dragging_ = false;
    QFrame::mouseReleaseEvent(event);
}

}  // namespace mv
