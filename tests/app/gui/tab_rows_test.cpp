// The tab rows of the parameter dialog keep their places whichever tab is chosen.
#include "app/gui/dialogs/tab_rows.h"

#include <gtest/gtest.h>

#include <QTest>
#include <vector>

namespace mv::test {
namespace {

TEST(TabRows, ChoosingATabMovesNoRow) {
    const QStringList names{"Files",  "Detect",  "Classify", "Measure",
                            "Reject", "Display", "Export"};
    for (int width : {160, 260, 400, 2000}) {
        TabRows tabs(names, nullptr);
        tabs.resize(width, tabs.rowsHeight(width));
        tabs.setCurrent(0);  // laid out (a hidden widget gets no resize event)
        std::vector<QRect> first;
        for (int i = 0; i < tabs.count(); ++i) first.push_back(tabs.tabRect(i));
        for (int chosen = tabs.count() - 1; chosen >= 0; --chosen) {
            tabs.setCurrent(chosen);
            for (int i = 0; i < tabs.count(); ++i) {
                EXPECT_EQ(tabs.tabRect(i), first[static_cast<std::size_t>(i)])
                    << "width " << width << ", tab " << i << " with tab " << chosen << " chosen";
            }
        }
        // In page order from the top: a later tab never stands on a row above an earlier one.
        for (int i = 1; i < tabs.count(); ++i) {
            EXPECT_GE(first[static_cast<std::size_t>(i)].top(),
                      first[static_cast<std::size_t>(i - 1)].top());
        }
    }
}

}  // namespace
}  // namespace mv::test
