/*
 * Presents the review's events as a table, one row per event, rejected ones included. refresh()
 * walks the events once and stores for each row its number among the kept events and the interval
 * to the kept event before it; data() combines these with the event's own figures. Each cell has
 * two forms: text for display, and under Qt::UserRole a key to sort by, mostly the plain number.
 * The stored vectors run parallel to the model, so refresh() has to follow any change of its
 * events before cells are read again.
 */
#include "app/gui/review_table.h"

#include <QBrush>
#include <QColor>

#include "base/number_format.h"
#include "output/method_table.h"

namespace mv {

namespace {

// The order has to match the case numbers in data(); the column count follows from this list.
const char* const kHeaders[] = {"Event #",        "Status",          "Event type",
                                "times (sec)",    "interval (sec)",  "10-90 rise time (ms)",
                                "25%-width (ms)", "half-width (ms)", "90% width (ms)",
                                "amplitude (pA)", "Cum. Prob.",      "Charge(fC)",
                                "wtdtau(ms)",     "decay ratio",     "found by"};
constexpr int kColumns = static_cast<int>(std::size(kHeaders));

// One fixed number of decimals per column, so that a column reads down without exponents or
// changing digits (the files keep their own formats).
QString fixed(float value, int decimals) {
    return QString::number(static_cast<double>(value), 'f', decimals);
}

// A negative width means that it was not measured, and leaves the cell empty.
QString measured(float value) {
    return value < 0.0f ? QString() : fixed(value, 2);
}

}  // namespace

ReviewTableModel::ReviewTableModel(const ReviewModel& model, QObject* parent)
    : QAbstractTableModel(parent), model_(model) {
    refresh();
}

// Rejected events get number 0 and interval -1 and are passed over. Kept at 100 ms, rejected at
// 150 and kept at 400 gives the numbers 1, 0, 2 and the intervals -1, -1, 300.
void ReviewTableModel::refresh() {
    // The reset tells the views to drop what they know of the rows; the vectors may change size
    // only between its begin and end.
    beginResetModel();
    keptNumber_.assign(static_cast<size_t>(model_.size()), 0);
    interval_.assign(static_cast<size_t>(model_.size()), -1.0f);
    kept_ = 0;
    float previous = -1.0f;
    for (int i = 0; i < model_.size(); ++i) {
        const ReviewEvent& e = model_.at(i);
        if (!e.kept()) continue;
        keptNumber_[static_cast<size_t>(i)] = ++kept_;
        // The first kept event has no predecessor and keeps the -1.
        if (previous >= 0.0f) interval_[static_cast<size_t>(i)] = e.row.timeMs - previous;
        previous = e.row.timeMs;
    }
    endResetModel();
}

// A table has no child rows, so a valid parent gets 0, as Qt expects of a flat model.
int ReviewTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : model_.size();
}

int ReviewTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumns;
}

QVariant ReviewTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Vertical) return section + 1;
    return section >= 0 && section < kColumns ? QString(kHeaders[section]) : QVariant();
}

QVariant ReviewTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= model_.size()) return {};
    const auto i = static_cast<size_t>(index.row());
    const ReviewEvent& e = model_.at(index.row());
    const EventRow& r = e.row;
    const int number = keptNumber_[i];
    const float interval = interval_[i];
    if (role == Qt::ForegroundRole) {
        // Rejected rows stay visible, but greyed.
        if (!e.kept()) return QBrush(QColor(140, 140, 140));
        return {};
    }
    if (role == Qt::TextAlignmentRole) {
        return index.column() == kStatusColumn ? int(Qt::AlignLeft | Qt::AlignVCenter)
                                               : int(Qt::AlignRight | Qt::AlignVCenter);
    }
    const bool sortKey = role == Qt::UserRole;
    if (role != Qt::DisplayRole && !sortKey) return {};
    switch (index.column()) {
        case 0:
            // Rows without a number get a huge key, which places them after the numbered ones in
            // ascending order.
            if (sortKey) return number ? number : 1e9;
            return number ? QVariant(number) : QVariant(QString());
        case 1:
            return QString(statusText(e));
        case 2:
            // The type is a digit character: '3' sorts as 3.
            return sortKey ? QVariant(r.type - '0') : QVariant(QString(QChar(r.type)));
        case 3:
            // The key stays in milliseconds while the text is in seconds: 12345.6 sorts as such
            // and reads 12.346.
            if (sortKey) return r.timeMs;
            return fixed(r.timeMs / 1000, 3);
        case 4:
            if (sortKey) return interval;
            return interval < 0.0f || !e.kept() ? QString() : fixed(interval / 1000, 4);
        case 5:
            return sortKey ? QVariant(r.riseTimeMs) : QVariant(fixed(r.riseTimeMs, 2));
        case 6:
            return sortKey ? QVariant(r.width25Ms) : QVariant(measured(r.width25Ms));
        case 7:
            return sortKey ? QVariant(r.halfWidthMs) : QVariant(measured(r.halfWidthMs));
        case 8:
            return sortKey ? QVariant(r.width90Ms) : QVariant(measured(r.width90Ms));
        case 9:
            return sortKey ? QVariant(r.amplitudePa) : QVariant(fixed(r.amplitudePa, 2));
        case 10: {
            // The share of kept events up to and including this one: number 2 of 4 gives 0.5. With
            // nothing kept, the test avoids a division by zero.
            const float p = kept_ ? static_cast<float>(number) / kept_ : 0.0f;
            if (sortKey) return p;
            return number ? fixed(p, 4) : QString();
        }
        case 11:
            if (sortKey) return r.chargePaMs;
            // Only exactly -1 marks a missing charge, so other negative values are shown. A pA
            // times a ms is a fC, hence no conversion.
            return r.chargePaMs == -1.0f ? QString() : fixed(r.chargePaMs, 2);
        case 12: {
            // A missing charge is tested first and sorts below real values; a zero amplitude must
            // not reach the division. A charge of 50 over an amplitude of 20 gives 2.50 ms.
            if (r.chargePaMs == -1.0f) return sortKey ? QVariant(-1e9) : QVariant(QString());
            if (r.amplitudePa == 0.0f) return sortKey ? QVariant(0.0) : QVariant(QString(" "));
            const float tau = r.chargePaMs / r.amplitudePa;
            return sortKey ? QVariant(tau) : QVariant(fixed(tau, 2));
        }
        case 13: {
            // The 90% width is the divisor, so zero is ruled out as well as the negative mark. A
            // half-width of 6 over 4 gives 1.500.
            if (r.width90Ms <= 0.0f || r.halfWidthMs < 0.0f)
                return sortKey ? QVariant(-1e9) : QVariant(QString());
            const float ratio = r.halfWidthMs / r.width90Ms;
            return sortKey ? QVariant(ratio) : QVariant(fixed(ratio, 3));
        }
        case 14: {
            // Which detectors found it, after a run of several.
            const int by = e.foundBy > 0 && e.foundBy < 8 ? e.foundBy : 0;
            // Values outside 1 to 7 count as 0, which sorts first and shows an empty cell.
            return sortKey ? QVariant(by)
                           : QVariant(by ? QString(methodName(e.foundBy)) : QString());
        }
        default:
            return {};
    }
}

}  // namespace mv
