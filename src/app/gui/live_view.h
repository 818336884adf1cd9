// The main window's client area: shows the image the worker presented last, so that a repaint
// between frames (an uncovered window, a resize) shows the last frame. Its size is the size the
// next frame is drawn at.
#pragma once

#include <QImage>
#include <QWidget>
#include <atomic>

#include "app/gui/live_canvas.h"
#include "app/gui/window_queue.h"
#include "plot/plot_context.h"

namespace mv {

class LiveView : public QWidget {
  public:
    // Draws into `plot` through its own canvas, which it attaches to nothing: the batch does.
    // Repaints asked for from other threads come through `queue`.
    LiveView(PlotContext& plot, WindowQueue& queue, QWidget* parent = nullptr);

    LiveCanvas& canvas() { return canvas_; }
    // Asks for a repaint from any thread. Requests that arrive before the window thread has
    // taken the last one are merged into it.
    void requestRepaint();
    // Repaints served so far (for the tests and the benchmark).
    int paints() const { return paints_; }
    // What the view shows: the last presented frame, or that frame drawn again at the view's
    // size after a resize (window thread).
    QImage shownImage() const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    // The last presented state drawn again at the view's size, when the window was resized
    // after it (a frame waiting for review is otherwise not drawn again).
    void redrawAtSize();

    PlotContext& plot_;
    WindowQueue& queue_;
    LiveCanvas canvas_;
    std::atomic<bool> repaintPending_{false};
    int paints_ = 0;
    bool redrawPosted_ = false;
    QImage redrawn_;
    long redrawnAt_ = -1;  // the present it shows, -1 for none
};

}  // namespace mv
