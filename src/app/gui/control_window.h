// The control window: a small frameless window floating over the main window while files run.
// Two text lines (phase and status), the percentage bar, Cancel and, while detection runs, the
// four step buttons. It belongs to the window thread; the worker reaches it through the host,
// and its buttons report through `pressed` (the batch stores the button and wakes the worker).
#pragma once

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <array>
#include <functional>

#include "app/gui/progress_bar.h"
#include "platform/control_buttons.h"

namespace mv {

class ControlWindow : public QFrame {
  public:
    explicit ControlWindow(QWidget* parent);

    std::function<void(ControlButton)> pressed;

    void showProgress(const QString& phase, const QString& status, int percent);
    // Shows Cancel alone, or the four step buttons and Cancel while `stepping`; shares the
    // width when they do not fit. Focus goes to "&OK" while stepping, else to Cancel.
    void layoutButtons(bool stepping);
    // Labels the review buttons by what pressing them does in `mode` ("&Swps off" while the
    // review goes sweep by sweep, else "&Swps on"; the same for "&Epis"); focus to "&OK".
    void showReviewMode(ReviewMode mode);
    // Shows the window at its first place (below the top left of `over`, or of the screen),
    // or where the user last dragged it.
    void showOver(QWidget* over);

    QPushButton* button(ControlButton which) const;
    ProgressBar* bar() const { return bar_; }
    QString phaseText() const { return phase_->text(); }
    QString statusText() const { return status_->text(); }
    int lineHeight() const { return lineHeight_; }

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    // Closing it cancels as Cancel does.
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    QLabel* phase_;
    QLabel* status_;
    ProgressBar* bar_;
    std::array<QPushButton*, 5> buttons_{};  // proceed .. cancel
    int lineHeight_ = 0;
    int buttonWidth_ = 0;
    int buttonHeight_ = 0;
    int buttonTop_ = 0;
    bool placed_ = false;
    bool dragging_ = false;
    QPoint dragOffset_;
};

}  // namespace mv
