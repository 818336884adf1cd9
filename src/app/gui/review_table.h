// The review's event table: the columns of the event table file (numbers, intervals and
// cumulative probability over the kept events, as a save would write them) and a Status column,
// one row per event in time order. Sorting goes through a proxy on the numbers (Qt::UserRole).
#pragma once

#include <QAbstractTableModel>

#include "review/review_model.h"

namespace mv {

class ReviewTableModel : public QAbstractTableModel {
  public:
    explicit ReviewTableModel(const ReviewModel& model, QObject* parent = nullptr);

    // The model's events changed: the rows are read again.
    void refresh();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    static constexpr int kStatusColumn = 1;

  private:
    const ReviewModel& model_;
    std::vector<int> keptNumber_;  // by event: its number among the kept ones, 0 when rejected
    std::vector<float> interval_;  // by event: from the previous kept one (ms), < 0 for none
    int kept_ = 0;
};

}  // namespace mv
