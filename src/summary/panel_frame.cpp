// What every panel shares: its plot area, its axes, title and notes.
#include "summary/panel_frame.h"

#include "plot/axis.h"

namespace mv {

// Converts the box to fractions of the client area. The box counts down from the top and the view
// up from the bottom, hence 1 - y: a top of 60 in a height of 600 becomes 0.9. Width and height
// must not be zero.
void placePanel(PlotContext& plot, const PanelBox& box) {
    const auto W = static_cast<float>(plot.clientWidth.load());
    const auto H = static_cast<float>(plot.clientHeight.load());
    plot.viewLeft = box.left / W;
    plot.viewRight = box.right / W;
    plot.viewTop = 1.0f - box.top / H;
    plot.viewBottom = 1.0f - box.bottom / H;
}

void panelAxes(PlotContext& plot, const PanelBox& box, float xMin, float xMax,
               const std::string& xTitle, float yMin, float yMax, const std::string& yTitle) {
    placePanel(plot, box);
    setFontSize(plot, kPanelFontSize);
    drawAxis(plot, xMin, xMax, 'X', xTitle);
    drawAxis(plot, yMin, yMax, 'Y', yTitle);
}

float plotRightValue(const PlotContext& plot) {
    // Solves device x = offsetX + scaleX * value for the right edge. The scale belongs to the
    // panel drawn last, so read this after panelAxes and before the next panel.
    return (plot.viewRight * plot.deviceWidth - plot.offsetX) / plot.scaleX;
}

void drawPanelTitle(PlotContext& plot, const PanelBox& box, const std::string& title) {
    setFontSize(plot, kPanelFontSize);
    setTextStyle(plot, 0);
    setColour(plot, plot.textColour);
    setTextAlign(plot, 1, 0);
    const float ch = static_cast<float>(textExtent(plot, "A").height);
    // 2 % of the height, cut to whole pixels: 12 for a height of 630. The title's offset grows
    // with it and with the letter height.
    const float t =
        static_cast<float>(static_cast<int>(static_cast<float>(plot.clientHeight.load()) * 0.02f));
    textAtDevice(plot, (box.left + box.right) / 2.0f, box.top - t - 2.35f * ch, title);
}

void drawPanelNote(PlotContext& plot, const PanelBox& box, const std::string& note) {
    setFontSize(plot, kPanelFontSize);
    setTextStyle(plot, 0);
    setColour(plot, kNoteColour);
    setTextAlign(plot, 1, 2);
    textAtDevice(plot, (box.left + box.right) / 2.0f, box.top + 6.0f, note);
    // Puts the text colour back, so that later drawing does not inherit the note's.
    setColour(plot, plot.textColour);
}

}  // namespace mv
