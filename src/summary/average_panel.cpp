// The average event panel: the SD band, the mean, the fitted difference of exponentials and the
// residual of the fit, with the fit's verdict in the corner away from the peak.
#include <algorithm>

#include "base/numerics.h"
#include "summary/panel_frame.h"
#include "summary/summary_panels.h"

namespace mv {

void drawAveragePanel(PlotContext& plot, const PanelBox& box, const AverageSummary& a) {
    const std::string xTitle = "TIME FROM ONSET (ms)", yTitle = "CURRENT (pA)";
    if (a.mean.empty()) {
        panelAxes(plot, box, -5.0f, 50.0f, xTitle, -1.0f, 1.0f, yTitle);
        drawPanelNote(plot, box, a.verdict);
        return;
    }
    // The range of the mean and the fit, widened by the typical SD: a few events with an
    // artefact (a stimulus) would otherwise make the band fill the panel. The band is cut there.
    float lo = 0.0f, hi = 0.0f;
    for (size_t k = 0; k < a.mean.size(); ++k) {
        lo = std::min({lo, a.mean[k], k < a.fit.size() ? a.fit[k] : 0.0f});
        hi = std::max({hi, a.mean[k], k < a.fit.size() ? a.fit[k] : 0.0f});
    }
    std::vector<float> sds = a.sd;
    const float typical = upperMedian(sds);
    lo -= 1.5f * typical;
    hi += 1.5f * typical;
    panelAxes(plot, box, a.timeMs.front(), a.timeMs.back(), xTitle, lo, hi, yTitle);
    setLineStyle(plot, 0, 0);
    setColour(plot, kBandColour);
    for (size_t k = 0; k < a.mean.size() && k < a.sd.size(); ++k) {
        lineData(plot, a.timeMs[k], std::max(a.mean[k] - a.sd[k], lo), a.timeMs[k],
                 std::min(a.mean[k] + a.sd[k], hi));
    }
    std::vector<double> xs(a.timeMs.begin(), a.timeMs.end());
    setColour(plot, 0);
    setLineStyle(plot, 0, 1);
    polylineData(plot, xs.data(), a.mean.data(), static_cast<int>(xs.size()));
    if (!a.fit.empty()) {
        std::vector<float> residual(a.mean.size());
        for (size_t k = 0; k < residual.size(); ++k) residual[k] = a.mean[k] - a.fit[k];
        setColour(plot, kMeanColour);
        setLineStyle(plot, 0, 0);
        polylineData(plot, xs.data(), residual.data(), static_cast<int>(xs.size()));
        setColour(plot, kFitColour);
        setLineStyle(plot, 0, 2);
        polylineData(plot, xs.data(), a.fit.data(), static_cast<int>(xs.size()));
    }
    setLineStyle(plot, 0, 0);
    // The verdict in the right-hand corner on the side away from the peak.
    const bool inward = -lo > hi;
    setFontSize(plot, kPanelFontSize);
    setTextStyle(plot, 0);
    setColour(plot, a.fitted ? kFitColour : kNoteColour);
    setTextAlign(plot, 2, inward ? 0 : 2);
    textAtDevice(plot, box.right - 6.0f, inward ? box.bottom - 6.0f : box.top + 6.0f, a.verdict);
    setColour(plot, plot.textColour);
}

}  // namespace mv
