// Open with an NWB file of several voltage-clamp series: the program asks which to analyse, and
// the answer decides the frames the file is cut into (its sweeps, or one series alone).
#include <string>
#include <vector>

#include "gui_fixture.h"
#include "support/nwb_files.h"

namespace mv::test {
namespace {

struct SeriesChoice {
    const char* answer;  // what the choice gives back
    int frames;          // frames of the file after Open
};

class NwbOpenTest : public GuiTest, public ::testing::WithParamInterface<SeriesChoice> {};

TEST_P(NwbOpenTest, AsksForTheSeriesAndCutsTheFileByTheAnswer) {
    const std::string path = dir.file("cell.nwb");
    std::vector<SeriesSpec> series(2);
    for (std::size_t k = 0; k < series.size(); ++k) {
        series[k].name = "sweep" + std::to_string(k);
        series[k].sweepNumber = static_cast<int>(k);
        series[k].conversion = 1e-12;
        series[k].counts.assign(2000, static_cast<int16_t>(k));
    }
    ASSERT_TRUE(writeNwb(path, series));
    std::vector<std::vector<std::string>> asked;
    window->chooseSeries = [&](QWidget*, const std::string& file,
                               const std::vector<std::string>& names) {
        EXPECT_EQ(file, path);
        asked.push_back(names);
        return std::string(GetParam().answer);
    };
    openFiles({path});
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], (std::vector<std::string>{"sweep0", "sweep1"}));
    EXPECT_EQ(program.params.series, GetParam().answer);
    EXPECT_EQ(program.params.lastFrame, GetParam().frames);
    EXPECT_TRUE(boxes.empty()) << boxes.front().toStdString();

    // An ABF file asks nothing and analyses as before.
    openFiles(recordings({"cell.abf"}));
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_EQ(program.params.series, "");
}

INSTANTIATE_TEST_SUITE_P(Choices, NwbOpenTest,
                         ::testing::Values(SeriesChoice{"", 2}, SeriesChoice{"sweep1", 1}),
                         [](const ::testing::TestParamInfo<SeriesChoice>& info) {
                             return std::string(info.param.answer[0] ? "OneSeries" : "Default");
                         });

}  // namespace
}  // namespace mv::test
