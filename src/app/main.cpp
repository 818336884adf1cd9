// The console program: runs recordings as one batch without any window.
#include <unistd.h>
#include <CLI/CLI.hpp>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/console_host.h"
#include "app/frame_pictures.h"
#include "app/quality_commands.h"
#include "app/single_file.h"
#include "detect/detect_marks.h"
#include "output/output_file.h"
#include "output/output_names.h"
#include "params/detect_params.h"
#include "params/dialog_descriptor.h"
#include "params/param_files.h"
#include "params/param_table.h"
#include "plot/plot_context.h"
#include "recording/progress_state.h"
#include "recording/recording_summary.h"
#include "shell/batch_worker.h"
#include "shell/example_recording.h"
#include "shell/settings.h"
#include "shell/shell_state.h"
#include "shell/start_up.h"

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

// Ctrl-C cancels the current file as the Cancel button does and ends the batch. Only lock-free
// atomic stores happen here, which is what a signal handler may do.
extern "C" void onInterrupt(int) {
    mv::gProgress.interrupted.store(true);
    mv::gProgress.lastButton.store(mv::kButtonCancel);
}

bool isAbfName(const std::string& name) {
    return name.find(".abf") != std::string::npos || name.find(".ABF") != std::string::npos;
}

int usageError(const std::string& text) {
    std::fprintf(stderr, "morvelan: %s\n", text.c_str());
    return kExitUsage;
}

// The --set overrides, in the order given: "LABEL=VALUE" as in a parameter file.
int applyOverrides(const std::vector<std::string>& overrides) {
    for (const std::string& item : overrides) {
        const auto eq = item.find('=');
        if (eq == std::string::npos) return usageError("--set needs LABEL=VALUE: " + item);
        if (!mv::setParamByLabel(mv::gParamDialog, item.substr(0, eq), item.substr(eq + 1))) {
            return usageError("unknown parameter label in --set: " + item.substr(0, eq));
        }
    }
    return kExitOk;
}

// `pictures`, when given, draws every frame with its marks and saves it; otherwise nothing is
// drawn at all.
int runFiles(const std::vector<std::string>& files, bool quiet, bool singleFile,
             mv::FramePictures* pictures) {
    if (!isAbfName(files.front())) {
        std::fprintf(stderr, "This is not an ABF File!!: %s\n", files.front().c_str());
        return kExitUsage;
    }
    mv::ConsoleHost console(stderr, isatty(STDERR_FILENO) != 0, quiet);
    mv::Host* previous = mv::setHost(&console);
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);

    mv::gProgress.interactive = false;
    mv::gProgress.phaseText = "Detecting PSCs";
    mv::gParamDialog.statusBoxOn = 0;  // the console prints the summary itself
    mv::NoMarks noMarks;
    mv::DetectMarks& marks = pictures ? pictures->marks() : noMarks;
    mv::BatchSelection selection;
    selection.files = files;
    selection.singleFile = singleFile;
    mv::BatchOutcome outcome;
    mv::runBatch(
        selection, mv::gParams, mv::gParamDialog, mv::gProgress, mv::gPlot, marks, &outcome,
        [&](const mv::FileOutcome& file) {
            console.finishLine();
            if (quiet || file.result == 0 || file.report.cancelled) return;
            if (mv::gParams.exportSummary == 'Y') {
                std::printf("%s\n\n", mv::gProgress.summaryText.c_str());
            }
            std::fflush(stdout);
        },
        pictures ? pictures->frameShown() : mv::FrameShown{});
    console.finishLine();
    mv::setHost(previous);
    if (pictures && pictures->saved() == 0 && pictures->failed() == 0 &&
        mv::gParams.sweepDisplay != 'Y') {
        std::fprintf(stderr, "morvelan: no frame pictures: \"Enable Sweep Display\" is off\n");
    }
    const bool interrupted = outcome.interrupted || mv::gProgress.interrupted.load();
    if (interrupted) std::fprintf(stderr, "morvelan: interrupted\n");
    const bool allDone = outcome.failed == 0 && outcome.cancelled == 0 && !interrupted &&
                         outcome.files.size() == files.size() &&
                         (!pictures || pictures->failed() == 0);
    return allDone ? kExitOk : kExitFailed;
}

// Writes the example recording and its parameter file into `dir`, analyses it and says how many
// of the known events were found. The parameters are the defaults and the example's own, so the
// result does not depend on the user's settings.
int runDemo(const std::string& dir, bool quiet) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) return usageError("cannot create " + dir + ": " + ec.message());
    const std::string abfPath = (std::filesystem::path(dir) / "example.abf").string();
    const std::string paramPath = (std::filesystem::path(dir) / "example.mvl").string();
    const mv::ExampleRecording example = mv::makeExampleRecording();
    if (!mv::writeSyntheticAbf(abfPath, example.abf)) {
        std::fprintf(stderr, "morvelan: cannot write %s\n", abfPath.c_str());
        return kExitFailed;
    }
    mv::gParams = mv::DetectParams{};
    for (const auto& [label, value] : mv::exampleParameters()) {
        mv::setParamByLabel(mv::gParamDialog, label, value);
    }
    std::string error;
    if (!mv::writeParamSection(mv::kParamSection, mv::gParamDialog, paramPath, &error)) {
        std::fprintf(stderr, "morvelan: parameters not saved: %s\n", error.c_str());
        return kExitFailed;
    }
    const int rc = runFiles({abfPath}, quiet, false, nullptr);
    if (rc != kExitOk) return rc;

    const std::string table = mv::outputTextPath("", mv::eventTablePath(abfPath));
    const mv::EventMatch match = mv::matchEvents(example.events, mv::readEventTimesMs(table));
    std::printf("Example recording: %s (60 s, 20 kHz, %d known inward events)\n", abfPath.c_str(),
                match.known);
    std::printf("Parameters:        %s\n", paramPath.c_str());
    std::printf("Event table:       %s\n", table.c_str());
    std::printf("Found %d of %d known events; %d other detections.\n", match.found, match.known,
                match.other);
    return kExitOk;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{
        "MORVELAN: detection of postsynaptic currents in ABF recordings.\n"
        "Runs the FILEs as one batch and writes the result files beside each."};
    app.set_version_flag("--version", std::string("morvelan ") + MORVELAN_VERSION);
    std::vector<std::string> files;
    app.add_option("files", files, "ABF recordings to analyse")->type_name("FILE.abf");
    std::string paramsFile;
    app.add_option("--params", paramsFile,
                   "Read the [Parameters] section of a parameter file (after the settings file)")
        ->type_name("FILE");
    std::vector<std::string> overrides;
    app.add_option("--set", overrides,
                   "Set one parameter for this run, as in a parameter file (repeatable)")
        ->type_name("\"LABEL=VALUE\"")
        ->allow_extra_args(false);
    std::string saveParams;
    app.add_option("--save-params", saveParams,
                   "Write the parameters in effect (defaults, settings file, --params, --set) to "
                   "FILE and exit")
        ->type_name("FILE");
    std::vector<std::string> infoFiles;
    app.add_option("--info", infoFiles,
                   "Print what the reader decides for each FILE (key: value lines) and exit")
        ->type_name("FILE...");
    std::string demoDir;
    app.add_option("--demo", demoDir,
                   "Write an example recording with known events and its parameter file into "
                   "DIR, analyse it, and say how many events were found")
        ->type_name("DIR");
    bool quiet = false;
    app.add_flag("--quiet", quiet, "No progress and no summaries; only errors");
    std::string framesDir;
    app.add_option("--frames-png", framesDir,
                   "Save every frame drawn with the sweep display on, with its event marks and "
                   "labels, as DIR/<file>_<frame>.png (DIR is created)")
        ->type_name("DIR");
    std::string pictureSize = "1200x800";
    app.add_option("--png-size", pictureSize, "Size of the frame pictures")
        ->capture_default_str()
        ->type_name("WxH");
    mv::QualityOptions quality;
    mv::addQualityOptions(app, quality);
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        app.exit(e);
        return kExitUsage;
    }

    // Settings file first (created on first use); command-line choices apply to this run only
    // and are never written back.
    mv::startUp(mv::gShell, mv::gParams, mv::gParamDialog, mv::gParamTable, mv::gParamPages);
    if (!infoFiles.empty()) return mv::printRecordingInfo(mv::gParams, infoFiles, stdout, stderr);
    if (!demoDir.empty()) return runDemo(demoDir, quiet);
    if (!paramsFile.empty()) {
        std::string error;
        if (!mv::readParamSection(mv::kParamSection, mv::gParamDialog, paramsFile, &error)) {
            return usageError("cannot read the parameter file: " + error);
        }
    }
    if (const int rc = applyOverrides(overrides); rc != kExitOk) return rc;
    if (quality.requested()) return mv::runQualityCommand(quality, saveParams);
    // One recording runs as the Open command's single file, so that --set can choose its frames.
    const bool singleFile = files.size() == 1 && saveParams.empty() && isAbfName(files.front());
    if (singleFile) mv::prepareSingleFile(files.front(), overrides);
    if (!saveParams.empty()) {
        std::string error;
        if (!mv::writeParamSection(mv::kParamSection, mv::gParamDialog, saveParams, &error)) {
            std::fprintf(stderr, "morvelan: parameters not saved: %s\n", error.c_str());
            return kExitFailed;
        }
        return kExitOk;
    }
    if (files.empty()) {
        std::fprintf(stderr, "%s", app.help().c_str());
        return kExitUsage;
    }
    mv::PictureSize size;
    if (!mv::parsePictureSize(pictureSize, size)) {
        return usageError("--png-size needs WxH, each 64 to 16384 pixels: " + pictureSize);
    }
    // Created here, on the main thread, which the Qt application object needs.
    std::optional<mv::FramePictures> pictures;
    if (!framesDir.empty()) {
        pictures.emplace(framesDir, size, mv::gPlot, mv::gParams);
        if (!pictures->ok()) {
            std::fprintf(stderr, "morvelan: %s\n", pictures->error().c_str());
            return kExitFailed;
        }
    }
    return runFiles(files, quiet, singleFile, pictures ? &*pictures : nullptr);
}
