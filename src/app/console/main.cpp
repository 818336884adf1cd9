// The console program: runs recordings as one batch without any window.
#include <sys/stat.h>
#include <unistd.h>
#include <CLI/CLI.hpp>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/console/batch_summary.h"
#include "app/console/console_host.h"
#include "app/console/frame_pictures.h"
#include "app/console/help_text.h"
#include "app/console/overrides.h"
#include "app/console/program.h"
#include "app/console/qt_start.h"
#include "app/console/quality_commands.h"
#include "app/console/recording_summaries.h"
#include "app/console/single_file.h"
#include "base/licence.h"
#include "base/path_names.h"
#include "detect/detect_marks.h"
#include "output/output_file.h"
#include "output/output_names.h"
#include "params/detect_params.h"
#include "params/dialog_descriptor.h"
#include "params/param_files.h"
#include "params/param_table.h"
#include "platform/progress_state.h"
#include "platform/qt/raster_canvas.h"
#include "plot/plot_context.h"
#include "run/batch_thread.h"
#include "run/batch_worker.h"
#include "shell/examine_file.h"
#include "shell/recording_summary.h"
#include "shell/settings.h"
#include "shell/shell_state.h"
#include "shell/start_up.h"
#include "summary/batch_outputs.h"
#include "synth/example_recording.h"

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

// The progress record Ctrl-C acts on, while a batch runs.
std::atomic<mv::ProgressState*> gInterruptTarget{nullptr};
static_assert(std::atomic<mv::ProgressState*>::is_always_lock_free);

// Ctrl-C cancels the current file as the Cancel button does and ends the batch. Only lock-free
// atomic stores happen here, which is what a signal handler may do; the main thread sees the
// flag and wakes a waiting worker.
extern "C" void onInterrupt(int) {
    if (mv::ProgressState* progress = gInterruptTarget.load()) {
        progress->interrupted.store(true);
        progress->lastButton.store(mv::ControlButton::cancel);
    }
}

int usageError(const std::string& text) {
    std::fprintf(stderr, "morvelan: %s\n", text.c_str());
    return kExitUsage;
}

// The --set overrides, in the order given: "LABEL=VALUE" as in a parameter file, each number
// checked as the parameter dialog checks it.
int applyOverrides(mv::Program& program, const std::vector<std::string>& overrides) {
    for (const std::string& item : overrides) {
        const std::string error =
            mv::applyOverride(program.dialog, item, mv::FrameListCheck::later);
        if (!error.empty()) return usageError(error);
    }
    return kExitOk;
}

// Writes the parameters in effect to `path`. A regular file (or a new one) is replaced
// atomically, keeping its other sections; "-" is standard output, and a pipe, a terminal or a
// device (/dev/stdout among them) is written straight through, as a rename cannot replace it (or
// would replace what the shell redirected to). Nothing the batch reads or writes is replaced.
int saveParameters(mv::Program& program, const std::string& path, const mv::KeptFiles& kept) {
    const auto failed = [&](const std::string& reason) {
        std::fprintf(stderr, "morvelan: parameters not saved: %s\n",
                     mv::cannotWrite(path, reason).c_str());
        return kExitFailed;
    };
    const std::string bytes = mv::paramSectionBytes(mv::kParamSection, program.dialog);
    if (path == "-") {
        const bool written = std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size();
        return written && std::fflush(stdout) == 0 ? kExitOk : failed(std::strerror(errno));
    }
    if (const std::string refusal = mv::outputRefusal(path, kept); !refusal.empty()) {
        return failed(refusal);
    }
    if (path.rfind("/dev/", 0) == 0) {
        // Appended, as the shell's redirection it may stand for expects.
        std::FILE* out = std::fopen(path.c_str(), "ab");
        if (!out) return failed(std::strerror(errno));
        const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
        if (std::fclose(out) != 0 || !written) return failed(std::strerror(errno));
        return kExitOk;
    }
    struct stat st {};
    if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        std::optional<mv::OutputFile> file = mv::createOutputFile(path);
        if (!file) return failed(std::strerror(errno));
        mv::writeBytes(*file, bytes.data(), bytes.size());
        if (!mv::commitOutputFile(*file)) return failed(std::strerror(file->error));
        return kExitOk;
    }
    std::string error;
    if (!mv::writeParamSection(mv::kParamSection, program.dialog, path, &error)) {
        std::fprintf(stderr, "morvelan: parameters not saved: %s\n", error.c_str());
        return kExitFailed;
    }
    return kExitOk;
}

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

// What a batch runs with besides the program's record: the console's host and the batch
// thread, the frame pictures when asked for (otherwise nothing is drawn at all) and the results
// folder (empty: beside each recording).
struct Batch {
    mv::ConsoleHost& console;
    mv::BatchThread& thread;
    mv::FramePictures* pictures = nullptr;
    std::string outputDirectory;
    mv::BatchSummaries* summaries = nullptr;
    int threads = 1;
};

// Runs the files as one batch on the worker thread, the main thread waiting for it and passing
// Ctrl-C on. Problems with files are said by the console host, one line per recording.
int runFiles(mv::Program& program, Batch& batch, const std::vector<std::string>& files, bool quiet,
             bool singleFile) {
    if (!mv::isDataFileName(files.front())) {
        std::fprintf(stderr, "This is not an ABF File!!: %s\n", files.front().c_str());
        return kExitUsage;
    }
    mv::ProgressState& progress = program.progress;
    gInterruptTarget.store(&progress);
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);

    progress.interactive = false;
    progress.phaseText = "Detecting PSCs";
    mv::NoMarks noMarks;
    mv::FramePictures* pictures = batch.pictures;
    mv::BatchSummaries* summaries = batch.summaries;
    const mv::RunContext context{
        batch.console,
        progress,
        program.plot,
        pictures ? pictures->marks() : static_cast<mv::DetectMarks&>(noMarks),
        pictures ? pictures->frameShown() : mv::FrameShown{},
        summaries ? summaries->fileAnalysed() : mv::FileAnalysed{}};
    mv::BatchSelection selection;
    selection.files = files;
    selection.singleFile = singleFile;
    selection.outputDirectory = batch.outputDirectory;
    selection.statusBox = false;  // the console prints the summary itself
    selection.threads = batch.threads;
    const mv::DetectParams& worker = batch.thread.workerParams();
    batch.thread.start(context, program.params, selection, [&](const mv::FileOutcome& file) {
        const std::string reason = summaries ? batch.console.failureReason(file.path) : "";
        batch.console.endFile(file.path);
        if (summaries) summaries->afterFile(file, reason);
        if (quiet || file.result == 0 || file.report.cancelled) return;
        if (worker.exportSummary == 'Y') std::printf("%s\n\n", progress.summaryText.c_str());
        std::fflush(stdout);
    });
    while (!batch.thread.waitFor(std::chrono::milliseconds(20))) {
        if (progress.interrupted.load()) batch.thread.requestStop();
    }
    const mv::BatchResult done = batch.thread.join();
    done.decisions.applyTo(program.params);
    if (program.dialog.table && program.dialog.pages) {
        mv::setFramesRange(program.dialog.table, mv::tableRowCount(*program.dialog.pages),
                           program.params.lastFrame);
    }
    gInterruptTarget.store(nullptr);
    if (summaries) summaries->finish(files);
    batch.console.flushProblems();
    const mv::BatchOutcome& outcome = done.outcome;
    if (pictures && pictures->saved() == 0 && pictures->failed() == 0 &&
        program.params.sweepDisplay != 'Y') {
        std::fprintf(stderr, "morvelan: no frame pictures: \"Enable Sweep Display\" is off\n");
    }
    const bool interrupted = outcome.interrupted || progress.interrupted.load();
    if (interrupted) std::fprintf(stderr, "morvelan: interrupted\n");
    if (files.size() > 1 && !quiet) {
        std::fprintf(stderr, "%s\n",
                     mv::closingLine(outcome, files, batch.outputDirectory).c_str());
    }
    const bool allDone = outcome.failed == 0 && outcome.cancelled == 0 && !interrupted &&
                         outcome.files.size() == files.size() &&
                         (!pictures || pictures->failed() == 0) &&
                         (!summaries || summaries->failed() == 0);
    return allDone ? kExitOk : kExitFailed;
}

// Writes the example recording and its parameter file into `dir`, analyses it and says how many
// of the known events were found. The parameters are the defaults and the example's own, so the
// result does not depend on the user's settings.
int runDemo(mv::Program& program, Batch& batch, const std::string& dir, bool quiet) {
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
    program.params = mv::DetectParams{};
    for (const auto& [label, value] : mv::exampleParameters()) {
        mv::setParamByLabel(program.dialog, label, value);
    }
    std::string error;
    if (!mv::writeParamSection(mv::kParamSection, program.dialog, paramPath, &error)) {
        std::fprintf(stderr, "morvelan: parameters not saved: %s\n", error.c_str());
        return kExitFailed;
    }
    const int rc = runFiles(program, batch, {abfPath}, quiet, false);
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

// What the command line asks for.
struct CommandLine {
    std::vector<std::string> files;
    std::string paramsFile;
    std::vector<std::string> overrides;
    std::string saveParams;
    std::vector<std::string> infoFiles;
    std::string demoDir;
    std::string outputDirectory;
    int threads = 0;
    bool quiet = false;
    std::string framesDir;
    std::string pictureSize = "1200x800";
    std::string detector;
    std::string hum;
    std::string series;
    mv::QualityOptions quality;
    mv::SummaryOptions summaryOptions;
};

// The program's options, bound to `line`.
void addOptions(CLI::App& app, CommandLine& line) {
    app.set_version_flag("--version",
                         std::string("morvelan ") + MORVELAN_VERSION + "\n" + mv::kLicenceNotice);
    app.add_option("files", line.files, "Recordings to analyse (ABF, NWB 2, ATF)")
        ->type_name("FILE.abf");
    app.add_option("--params", line.paramsFile,
                   "Read the [Parameters] section of a parameter file (after the settings file)")
        ->type_name("FILE");
    app.add_option("--set", line.overrides,
                   "Set one parameter for this run, as in a parameter file (repeatable)")
        ->type_name("\"LABEL=VALUE\"")
        ->allow_extra_args(false);
    app.add_option("--save-params", line.saveParams,
                   "Write the parameters in effect (defaults, settings file, --params, --set) to "
                   "FILE and exit")
        ->type_name("FILE");
    app.add_option("--info", line.infoFiles,
                   "Print what the reader decides for each FILE (key: value lines) and exit")
        ->type_name("FILE...");
    app.add_option("--demo", line.demoDir,
                   "Write an example recording with known events and its parameter file into "
                   "DIR, analyse it, and say how many events were found")
        ->type_name("DIR");
    app.add_option("--outdir", line.outputDirectory,
                   "Write every result file into DIR (created if missing) instead of beside each "
                   "recording")
        ->type_name("DIR");
    app.add_option("--threads", line.threads,
                   "1: one thread reads and analyses the frames; 2: a second thread prepares the "
                   "next frames meanwhile (default: the settings file's [Performance] Threads, "
                   "else 2 on a machine of two cores or more)")
        ->check(CLI::Range(1, 2))
        ->type_name("N");
    app.add_flag("--quiet", line.quiet,
                 "No progress, no summaries and no closing line; only errors and warnings");
    app.add_option("--frames-png", line.framesDir,
                   "Save every frame drawn with the sweep display on, with its event marks and "
                   "labels, as DIR/<file>_<frame>.png (DIR is created)")
        ->type_name("DIR");
    app.add_option("--png-size", line.pictureSize, "Size of the frame pictures")
        ->capture_default_str()
        ->type_name("WxH");
    app.add_option("--detector", line.detector,
                   "Find the events with the derivative trigger (the default), by deconvolution "
                   "with the event template, by the prewhitened template fit, derivative and "
                   "deconvolution both, or all three (a NAME_methods.tsv beside the event table "
                   "says which found each); this run only, as \"Detector\" of [Deconvolution]")
        ->check(CLI::IsMember({"derivative", "deconvolution", "templatefit", "both", "all"}))
        ->type_name("METHOD");
    app.add_option("--hum", line.hum,
                   "Remove mains hum before the low-pass: notches at 50 or 60 Hz and their "
                   "harmonics, at the recording's own mains line (auto), or not (off); this run "
                   "only, as \"Remove mains hum?\" and \"Mains frequency (Hz, 0: measure)\" of "
                   "[Deconvolution]")
        ->check(CLI::IsMember({"50", "60", "auto", "off"}))
        ->type_name("50|60|auto|off");
    app.add_option("--series", line.series,
                   "The series of an NWB file to analyse, alone (default: the first "
                   "VoltageClampSeries under /acquisition, with the series of the same electrode "
                   "as its sweeps)")
        ->type_name("NAME");
    mv::addQualityOptions(app, line.quality);
    mv::addSummaryOptions(app, line.summaryOptions);
    app.footer(mv::consoleHelpFooter());
}

// The recordings of the batch: the files named, or the example of --demo.
std::vector<std::string> filesOfBatch(const CommandLine& line) {
    if (line.demoDir.empty()) return line.files;
    return {(std::filesystem::path(line.demoDir) / "example.abf").string()};
}

// The summaries asked for, made on the main thread (which the Qt application object behind the
// canvas needs). False, said, when they cannot be drawn.
bool prepareSummaries(const CommandLine& line, const std::vector<std::string>& batchFiles,
                      Batch& batch, std::optional<mv::BatchSummaries>& summaries) {
    const mv::SummaryOptions& options = line.summaryOptions;
    if (!options.requested()) return true;
    if (options.plots && !mv::startGuiApplication()) {
        std::fprintf(stderr, "morvelan: --plots: no canvas to draw on\n");
        return false;
    }
    if (options.plotsFormat == "svg" && !mv::svgAvailable()) {
        std::fprintf(stderr,
                     "morvelan: --plots-format svg: this build has no SVG writer; PNG only\n");
    }
    summaries.emplace(options, line.demoDir.empty() ? line.outputDirectory : "", batchFiles);
    batch.summaries = &*summaries;
    return true;
}

// The parameters of this run: the parameter file, then --set, --detector, --hum and --series
// (never written back). Returns kExitOk, or the exit status of a mistake said.
int applyRunParameters(mv::Program& program, const CommandLine& line) {
    if (!line.paramsFile.empty()) {
        std::string error;
        mv::ParamReadNotes notes;
        if (!mv::readParamSection(mv::kParamSection, program.dialog, line.paramsFile, &error,
                                  &notes)) {
            return usageError("cannot read the parameter file: " + error);
        }
        for (const std::string& note : notes.lines) {
            std::fprintf(stderr, "morvelan: %s: warning: %s\n", line.paramsFile.c_str(),
                         note.c_str());
        }
    }
    if (const int rc = applyOverrides(program, line.overrides); rc != kExitOk) return rc;
    mv::DetectorSettings& detector = program.params.detector;
    if (!line.detector.empty()) {
        detector.method = line.detector == "both"            ? mv::kDetectBoth
                          : line.detector == "deconvolution" ? mv::kDetectDeconvolution
                          : line.detector == "templatefit"   ? mv::kDetectTemplateFit
                          : line.detector == "all"           ? mv::kDetectAll
                                                             : mv::kDetectDerivative;
    }
    program.params.series = line.series;
    if (!line.hum.empty()) {
        detector.humRemoval = line.hum == "off" ? 'N' : 'Y';
        if (line.hum != "off")
            detector.mainsHz = line.hum == "auto" ? 0.0f : line.hum == "60" ? 60.0f : 50.0f;
    }
    return kExitOk;
}

// The batch of the files named: frame pictures, the output folder, and one recording as the
// Open command's single file (so that --set can choose its frames; its header read through the
// console host, so that a problem is said on one line).
int runNamedFiles(mv::Program& program, Batch& batch, const CommandLine& line) {
    mv::PictureSize size;
    if (!mv::parsePictureSize(line.pictureSize, size)) {
        return usageError("--png-size needs WxH, each 64 to 16384 pixels: " + line.pictureSize);
    }
    // Created here, on the main thread, which the Qt application object needs.
    std::optional<mv::FramePictures> pictures;
    if (!line.framesDir.empty()) {
        mv::startGuiApplication();
        pictures.emplace(line.framesDir, size, program.plot, batch.thread.workerParams(),
                         batch.console);
        if (!pictures->ok()) {
            std::fprintf(stderr, "morvelan: %s\n", pictures->error().c_str());
            return kExitFailed;
        }
    }
    if (!line.outputDirectory.empty() && !prepareOutputDirectory(line.outputDirectory))
        return kExitFailed;
    batch.pictures = pictures ? &*pictures : nullptr;
    batch.outputDirectory = line.outputDirectory;
    const bool singleFile = line.files.size() == 1 && mv::isDataFileName(line.files.front());
    if (singleFile) {
        const std::string error =
            mv::prepareSingleFile(program, line.files.front(), line.overrides, batch.console);
        if (!error.empty()) return usageError(error);
    }
    return runFiles(program, batch, line.files, line.quiet, singleFile);
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{
        "MORVELAN: detection of postsynaptic currents in ABF recordings.\n"
        "Runs the FILEs as one batch and writes the result files beside each (or into --outdir)."};
    CommandLine line;
    addOptions(app, line);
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

    if (app.count("--cells") > 0 && line.summaryOptions.cellsFile.empty()) {
        return usageError("--cells: needs a file name");
    }
    // What no output of this run may replace: the recordings and their usual results.
    const std::vector<std::string> batchFiles = filesOfBatch(line);
    const mv::KeptFiles kept =
        mv::keptFilesOfBatch(batchFiles, line.demoDir.empty() ? line.outputDirectory : "");
    if (const std::string& cells = line.summaryOptions.cellsFile; !cells.empty()) {
        if (const std::string refusal = mv::outputRefusal(cells, kept); !refusal.empty()) {
            std::fprintf(stderr, "morvelan: --cells: %s\n",
                         mv::cannotWrite(cells, refusal).c_str());
            return kExitFailed;
        }
    }

    mv::Program program;
    // Settings file first (created on first use); command-line choices apply to this run only
    // and are never written back.
    mv::startUp(program, program.startHost);
    if (!line.infoFiles.empty()) {
        program.params.series = line.series;
        return mv::printRecordingInfo(program.params, line.infoFiles, stdout, stderr);
    }
    mv::ConsoleHost console(stderr, isatty(STDERR_FILENO) != 0, line.quiet);
    mv::BatchThread thread;
    Batch batch{console, thread,
                nullptr, {},
                nullptr, mv::batchThreads(line.threads > 0 ? line.threads : program.shell.threads)};
    std::optional<mv::BatchSummaries> summaries;
    if (!prepareSummaries(line, batchFiles, batch, summaries)) return kExitFailed;
    if (!line.demoDir.empty()) return runDemo(program, batch, line.demoDir, line.quiet);
    if (const int rc = applyRunParameters(program, line); rc != kExitOk) return rc;
    if (line.quality.requested()) {
        mv::startGuiApplication();  // the injection check draws its picture
        mv::QualityOptions quality = line.quality;
        quality.outputDirectory = line.outputDirectory;
        return mv::runQualityCommand(program, quality, line.saveParams);
    }
    if (!line.saveParams.empty()) return saveParameters(program, line.saveParams, kept);
    if (line.files.empty()) {
        std::fprintf(stderr, "%s", app.help().c_str());
        return kExitUsage;
    }
    return runNamedFiles(program, batch, line);
}
