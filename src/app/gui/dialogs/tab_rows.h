// The tab header of the parameter dialog: one tab per page, wrapped onto as many rows as the
// width needs (a single-row tab bar would hide pages behind scroll arrows), in page order from
// the top; the rows keep their places when another tab is chosen. Choosing a tab only asks for the
// page; the dialog decides whether the page changes and then selects the tab with setCurrent.
#pragma once

#include <QRect>
#include <QStringList>
#include <QWidget>
#include <vector>

namespace mv {

class TabRows : public QWidget {
    Q_OBJECT
  public:
    TabRows(const QStringList& names, QWidget* parent);

    int current() const { return current_; }
    void setCurrent(int index);  // selects the tab without asking
    int count() const { return static_cast<int>(names_.size()); }
    // Height of the rows for `width` pixels.
    int rowsHeight(int width) const;
    QRect tabRect(int index) const;

  signals:
    void tabRequested(int index);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    QSize tabSize(int index) const;
    std::vector<std::vector<int>> wrapRows(int width) const;
    void relayout();

    QStringList names_;
    int current_ = 0;
    std::vector<QRect> rects_;
    std::vector<std::vector<int>> rows_;  // as drawn, top to bottom
};

}  // namespace mv
