// The console program: runs recordings as a batch without any window.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>
#include <vector>

#include "params/detect_params.h"
#include "params/dialog_spec.h"
#include "params/param_files.h"
#include "params/param_table.h"
#include "recording/recording_summary.h"
#include "shell/settings.h"
#include "shell/shell_state.h"
#include "shell/start_up.h"

int main(int argc, char** argv) {
    CLI::App app{"MORVELAN: detection of postsynaptic currents in ABF recordings"};
    app.set_version_flag("--version", std::string("morvelan ") + MORVELAN_VERSION);
    std::string saveParams;
    app.add_option("--save-params", saveParams,
                   "Write the parameters in effect (defaults, then the settings file) to FILE")
        ->type_name("FILE");
    std::vector<std::string> infoFiles;
    app.add_option("--info", infoFiles,
                   "Print what the reader decides for each FILE (key: value lines) and exit")
        ->type_name("FILE...");
    CLI11_PARSE(app, argc, argv);

    if (saveParams.empty() && infoFiles.empty()) return 0;
    mv::startUp(mv::gShell, mv::gParams, mv::gParamDialog, mv::gParamTable, mv::gParamPages);
    if (!infoFiles.empty()) return mv::printRecordingInfo(mv::gParams, infoFiles, stdout, stderr);
    std::string error;
    if (!mv::writeParamSection(mv::kParamSection, mv::gParamDialog, saveParams, &error)) {
        std::fprintf(stderr, "morvelan: parameters not saved: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
