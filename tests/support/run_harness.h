// What a file's run needs around it, as the program's start-up provides it: the parameter record
// with its table (defaults, plus the trigger for the inward events of the example recordings),
// the progress record of a console (never waits), a plot without a canvas and no marks.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "detect/detect_marks.h"
#include "detect/detection_state.h"
#include "params/detect_params.h"
#include "params/dialog_descriptor.h"
#include "params/param_files.h"
#include "params/param_table.h"
#include "platform/progress_state.h"
#include "plot/plot_context.h"
#include "run/run_context.h"
#include "support/example_recordings.h"
#include "support/test_host.h"

namespace mv::test {

struct RunHarness {
    DetectParams params;
    DialogSpec dialog;
    ParamEntry rows[kParamRows];
    PageLayout pages;
    ProgressState progress;
    PlotContext plot;
    NoMarks marks;
    DetectionState detection;

    // The run's context with `host`.
    RunContext context(Host& host) { return {host, progress, plot, marks}; }

    RunHarness() {
        RecordingHost setup;
        EXPECT_EQ(buildParamTable(dialog, params, rows, pages, setup), 1);
        set(kInwardTrigger);
    }
    // Sets one parameter from "LABEL=VALUE", as --set does.
    void set(const std::string& item) {
        const auto eq = item.find('=');
        EXPECT_EQ(setParamByLabel(dialog, item.substr(0, eq), item.substr(eq + 1)), 1) << item;
    }
};

// The status texts a host was shown in `phase`, in order.
inline std::vector<std::string> statusesIn(const RecordingHost& host, const std::string& phase) {
    std::vector<std::string> out;
    for (const ProgressShown& p : host.shown) {
        if (p.phase == phase) out.push_back(p.status);
    }
    return out;
}

}  // namespace mv::test
