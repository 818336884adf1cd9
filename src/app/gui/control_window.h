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

namespace mv {

class ControlWindow : public QFrame {
  public:
    // `fontHeight` is the text height in pixels asked for at start-up; the system font is
    // used when it is larger, so that the buttons stay readable.
    ControlWindow(QWidget* parent, int fontHeight, bool showPhase, bool showStatus,
                  bool showCancel);

    // A button was pressed: its command number (33004 .. 33008).
    std::function<void(int)> pressed;

    void showProgress(const QString& phase, const QString& status, int percent);
    // Shows Cancel alone, or the four step buttons (labelled `labels`) and Cancel while
    // `stepping`; shares the width when they do not fit. Focus goes to "&OK" while stepping,
    // else to Cancel.
    void layoutButtons(bool stepping, const std::array<QString, 4>& labels);
    // A review mode changed: the new labels of the sweeps and events buttons; focus to "&OK".
    void relabel(const QString& sweeps, const QString& events);
    // Shows the window at its first place (below the top left of `over`, or of the screen),
    // or where the user last dragged it.
    void showOver(QWidget* over);

    QPushButton* button(int command) const;
    ProgressBar* bar() const { return bar_; }
    QString phaseText() const { return phase_->text(); }
    QString statusText() const { return status_->text(); }
    int lineHeight() const { return lineHeight_; }

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    QLabel* phase_;
    QLabel* status_;
    ProgressBar* bar_;
    std::array<QPushButton*, 5> buttons_{};  // 33004 .. 33008
    int lineHeight_ = 0;
    int buttonWidth_ = 0;
    int buttonHeight_ = 0;
    int buttonTop_ = 0;
    bool placed_ = false;
    bool dragging_ = false;
    QPoint dragOffset_;
};

}  // namespace mv
