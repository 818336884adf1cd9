// The Plots tab of the review window: the summary sheet (the console's --plots) of the kept and
// added events, drawn at the tab's size. It is computed again only while the tab is shown, a
// moment after the last change (a run of keys computes once); the average event reads its
// stretches from the file. A click on a dot of the rise-against-amplitude scatter selects that
// event. Window thread only.
#pragma once

#include <QDoubleSpinBox>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "review/review_session.h"
#include "summary/summary_data.h"
#include "summary/summary_sheet.h"

namespace mv {

struct RasterCanvas;
class SheetView;

class ReviewPlots : public QWidget {
  public:
    explicit ReviewPlots(const ReviewSession& session, QWidget* parent = nullptr);
    ~ReviewPlots() override;

    // The decisions changed: computed again once the tab shows and the changes pause.
    void eventsChanged();
    // The event selected in the review (a position in the model), ringed in the scatter.
    void setCurrent(int modelIndex);
    // Length of the frequency-over-time bins (seconds); the spin box above the sheet.
    QDoubleSpinBox& binBox() { return *bin_; }
    // The figures of the kept and added events now (computed if out of date).
    const SummaryData& data();
    // As last drawn, in the coordinates of sheetView().
    const SummaryData& shownData() const { return shown_; }
    const ScatterPlace& scatter() const { return scatter_; }
    QWidget& sheetView();
    // Whether what is drawn is out of date.
    bool stale() const { return stale_; }

    // A click on a scatter dot: the event's position in the model.
    std::function<void(int modelIndex)> eventClicked;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    friend class SheetView;
    void compute();
    void redraw();
    void clickAt(QPointF at);
    int dotOfCurrent() const;

    const ReviewSession& session_;
    RecordingEvents base_;   // the recording's figures, read once
    std::vector<int> kept_;  // model position of each event of the figures
    SummaryData shown_;
    ScatterPlace scatter_;
    bool stale_ = true;
    int current_ = -1;
    QDoubleSpinBox* bin_ = nullptr;
    SheetView* view_ = nullptr;
    QTimer pause_;
    std::unique_ptr<RasterCanvas> canvas_;
};

}  // namespace mv
