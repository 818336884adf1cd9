// The review table's times column: seconds with three decimals whatever the size of the time, as
// the other columns keep one format each.
#include "app/gui/review_table.h"

#include <gtest/gtest.h>

namespace mv {
namespace {

TEST(ReviewTable, TimesHaveThreeDecimalsAtEverySize) {
    const struct {
        float timeMs;
        const char* shown;
    } cases[] = {{4.0f, "0.004"}, {47.95f, "0.048"}, {355.0f, "0.355"}, {1234567.0f, "1234.567"}};
    std::vector<ReviewEvent> events;
    for (const auto& c : cases) {
        ReviewEvent e;
        e.row.timeMs = c.timeMs;
        events.push_back(e);
    }
    const ReviewModel model(events);
    ReviewTableModel table(model);
    for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
        EXPECT_EQ(table.data(table.index(i, 3), Qt::DisplayRole).toString().toStdString(),
                  cases[i].shown);
    }
}

}  // namespace
}  // namespace mv
