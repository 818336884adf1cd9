// The control window's percentage bar: blue from the left up to the percentage, the rest white,
// and "42 % " centred, white on the blue part and blue on the white part, its baseline at three
// quarters of the height.
#pragma once

#include <QFrame>

namespace mv {

class ProgressBar : public QFrame {
  public:
    explicit ProgressBar(QWidget* parent = nullptr);
    void setPercent(int percent);
    int percent() const { return percent_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    int percent_ = 1;
};

// The bar's text for `percent`: "42 % " (with the trailing blank of the original format).
QString percentText(int percent);

}  // namespace mv
