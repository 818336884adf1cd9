// The console program: runs recordings as one batch without any window.
#include <sys/stat.h>
#include <unistd.h>
#include <CLI/CLI.hpp>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/batch_summary.h"
#include "app/console_host.h"
#include "app/frame_pictures.h"
#include "app/help_text.h"
#include "app/overrides.h"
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

// The --set overrides, in the order given: "LABEL=VALUE" as in a parameter file, each number
// checked as the parameter dialog checks it.
int applyOverrides(const std::vector<std::string>& overrides) {
    for (const std::string& item : overrides) {
        const std::string error =
            mv::applyOverride(mv::gParamDialog, item, mv::FrameListCheck::Later);
        if (!error.empty()) return usageError(error);
    }
    return kExitOk;
}

// Writes the parameters in effect to `path`. A regular file (or a new one) is replaced
// atomically, keeping its other sections; anything else ("-" for standard output, a pipe, a
// terminal, a name under /dev such as /dev/stdout) is written straight through, appending, as
// a rename cannot replace it (or would replace what the shell redirected to).
int saveParameters(const std::string& path) {
    struct stat st {};
    const bool stream = path == "-" || path.rfind("/dev/", 0) == 0 ||
                        (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode));
    if (!stream) {
        std::string error;
        if (!mv::writeParamSection(mv::kParamSection, mv::gParamDialog, path, &error)) {
            std::fprintf(stderr, "morvelan: parameters not saved: %s\n", error.c_str());
            return kExitFailed;
        }
        return kExitOk;
    }
    const std::string bytes = mv::paramSectionBytes(mv::kParamSection, mv::gParamDialog);
    std::FILE* out = path == "-" ? stdout : std::fopen(path.c_str(), "ab");
    if (!out) {
        std::fprintf(stderr, "morvelan: parameters not saved: cannot open %s: %s\n", path.c_str(),
                     std::strerror(errno));
        return kExitFailed;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    const bool closed = out == stdout ? std::fflush(out) == 0 : std::fclose(out) == 0;
    if (!written || !closed) {
        std::fprintf(stderr, "morvelan: parameters not saved: cannot write %s\n", path.c_str());
        return kExitFailed;
    }
    return kExitOk;
}

struct BatchOptions {
    bool quiet = false;
    bool singleFile = false;        // one recording, prepared as the Open command's single file
    std::string outputDirectory;    // --outdir; empty: results beside each recording
    mv::FramePictures* pictures{};  // draws and saves every frame; without it nothing is drawn
};

// Makes `dir` a folder for results (creating it and its parents). False, with a line on standard
// error, when it is not and cannot be made one.
bool prepareOutputDirectory(const std::string& dir) {
    std::error_code ec;
    if (std::filesystem::exists(dir, ec) && !std::filesystem::is_directory(dir, ec)) {
        std::fprintf(stderr, "morvelan: %s: is not a folder, results cannot go there\n",
                     dir.c_str());
        return false;
    }
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        std::fprintf(stderr, "morvelan: %s: the results folder cannot be created (%s)\n",
                     dir.c_str(), ec.message().c_str());
        return false;
    }
    return true;
}

// `console` is attached as the host already (the single file's header was read through it).
int runFiles(const std::vector<std::string>& files, const BatchOptions& options,
             mv::ConsoleHost& console) {
    if (!isAbfName(files.front())) {
        std::fprintf(stderr, "This is not an ABF File!!: %s\n", files.front().c_str());
        return kExitUsage;
    }
    const bool quiet = options.quiet;
    mv::FramePictures* pictures = options.pictures;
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
    selection.singleFile = options.singleFile;
    selection.outputDirectory = options.outputDirectory;
    mv::BatchOutcome outcome;
    mv::runBatch(
        selection, mv::gParams, mv::gParamDialog, mv::gProgress, mv::gPlot, marks, &outcome,
        [&](const mv::FileOutcome& file) {
            console.endFile(file.path);
            if (quiet || file.result == 0 || file.report.cancelled) return;
            if (mv::gParams.exportSummary == 'Y') {
                std::printf("%s\n\n", mv::gProgress.summaryText.c_str());
            }
            std::fflush(stdout);
        },
        pictures ? pictures->frameShown() : mv::FrameShown{});
    console.flushProblems();
    if (pictures && pictures->saved() == 0 && pictures->failed() == 0 &&
        mv::gParams.sweepDisplay != 'Y') {
        std::fprintf(stderr, "morvelan: no frame pictures: \"Enable Sweep Display\" is off\n");
    }
    const bool interrupted = outcome.interrupted || mv::gProgress.interrupted.load();
    if (interrupted) std::fprintf(stderr, "morvelan: interrupted\n");
    if (files.size() > 1 && !quiet) {
        std::fprintf(stderr, "%s\n",
                     mv::closingLine(outcome, files, options.outputDirectory).c_str());
    }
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
    mv::ConsoleHost console(stderr, isatty(STDERR_FILENO) != 0, quiet);
    mv::Host* previous = mv::setHost(&console);
    BatchOptions options;
    options.quiet = quiet;
    const int rc = runFiles({abfPath}, options, console);
    mv::setHost(previous);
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
        "Runs the FILEs as one batch and writes the result files beside each (or into --outdir)."};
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
    std::string outputDirectory;
    app.add_option("--outdir", outputDirectory,
                   "Write every result file into DIR (created if missing) instead of beside each "
                   "recording")
        ->type_name("DIR");
    bool quiet = false;
    app.add_flag("--quiet", quiet,
                 "No progress, no summaries and no closing line; only errors and warnings");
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
    app.footer(mv::consoleHelpFooter());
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
    if (singleFile) {
        if (const std::string error = mv::prepareSingleFile(files.front(), overrides);
            !error.empty()) {
            return usageError(error);
        }
    }
    if (!saveParams.empty()) return saveParameters(saveParams);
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
        // The Qt application object behind the pictures has set the user's locale: numbers as
        // text keep the C locale's decimal point.
        std::setlocale(LC_NUMERIC, "C");
        if (!pictures->ok()) {
            std::fprintf(stderr, "morvelan: %s\n", pictures->error().c_str());
            return kExitFailed;
        }
    }
    if (!outputDirectory.empty() && !prepareOutputDirectory(outputDirectory)) return kExitFailed;
    // Problems with files are said by the console host from here on, one line per recording.
    mv::ConsoleHost console(stderr, isatty(STDERR_FILENO) != 0, quiet);
    mv::setHost(&console);
    BatchOptions options;
    options.quiet = quiet;
    // One recording runs as the Open command's single file, so that --set can choose its frames.
    options.singleFile = files.size() == 1 && isAbfName(files.front());
    options.outputDirectory = outputDirectory;
    options.pictures = pictures ? &*pictures : nullptr;
    if (options.singleFile) mv::prepareSingleFile(files.front(), overrides);
    const int rc = runFiles(files, options, console);
    mv::setHost(nullptr);
    return rc;
}
