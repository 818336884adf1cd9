/*
 * Runs the two checks of a single recording: one proposes a trigger level from its noise, the
 * other injects events into a copy and reports how many are found again. Each check first refuses
 * output paths that would replace kept files, then analyses, and only then writes. Reports go to
 * standard output and errors to standard error. When a path for the parameters is given, the
 * result is stored through the dialog rows by label, and the parameter section is written from
 * those rows.
 */
#include "app/console/quality_commands.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "app/console/console_host.h"
#include "base/c_number.h"
#include "base/number_format.h"
#include "output/output_file.h"
#include "output/output_names.h"
#include "params/detect_params.h"
#include "params/dialog_descriptor.h"
#include "params/param_files.h"
#include "platform/host.h"
#include "platform/qt/raster_canvas.h"
#include "plot/plot_context.h"
#include "quality/average_event.h"
#include "quality/recording_validation.h"
#include "quality/suggestion_report.h"
#include "quality/trigger_suggestion.h"
#include "quality/validation_picture.h"
#include "shell/settings.h"
#include "summary/batch_outputs.h"

namespace mv {

namespace {

// writePicture gives this one pair of sizes to both the canvas and the plot; the two must agree
// for the drawing to fit the picture.
constexpr int kPictureWidth = 1000;
constexpr int kPictureHeight = 760;

// Returns the exit status 1, the same as kExitFailed in main.cpp, so that a caller can report and
// leave in one statement.
int fail(const std::string& text) {
    std::fprintf(stderr, "morvelan: %s\n", text.c_str());
    return 1;
}

// The line that refuses `path` as an output of a check of `recording`; empty when it may be
// written.
std::string refusalOf(const std::string& path, const std::string& recording) {
    const std::string refusal = outputRefusal(path, keptFilesOfBatch({recording}, ""));
    return refusal.empty() ? refusal : cannotWrite(path, refusal);
}

int runSuggest(Program& program, const std::string& path, const std::string& saveParams,
               Host& host) {
    const DetectParams& params = program.params;
    // Checked before the measurement, so a refused path ends the run with no report printed and no
    // parameter changed.
    if (!saveParams.empty()) {
        if (const std::string refusal = refusalOf(saveParams, path); !refusal.empty()) {
            return fail("parameters not saved: " + refusal);
        }
    }
    TriggerSuggestion s;
    std::string error;
    if (!suggestTrigger(params, path, s, error, host)) return fail(error);
    // Printed before the loop below stores the proposal, so the report is made from the parameters
    // the measurement used.
    std::fputs(suggestionReport(params, path, s).c_str(), stdout);
    const std::vector<std::pair<std::string, std::string>> values = suggestedValues(s);
    if (!saveParams.empty()) {
        // Reached only with a path to save to; otherwise the proposal is printed and the
        // parameters stay as they were.
        for (const auto& [label, value] : values) setParamByLabel(program.dialog, label, value);
        if (!writeParamSection(kParamSection, program.dialog, saveParams, &error)) {
            return fail("parameters not saved: " + error);
        }
        std::printf("Parameters saved:     %s\n", saveParams.c_str());
    }
    return 0;
}

// "<results base>_validation.<ext>", where the event table of `path` goes: beside it, or in
// `directory` (--outdir) when one is given.
std::string resultPath(const std::string& path, const std::string& directory,
                       const std::string& ext) {
    // With a directory, only the file name of the event table is kept and placed there.
    std::string table = directory.empty()
                            ? outputTextPath("", eventTablePath(path))
                            : outputTextPath(directory, std::filesystem::path(eventTablePath(path))
                                                            .filename()
                                                            .string());
    // Only a dot within the file name starts an extension. In "/data.d/rec" the last dot is at 5
    // but the name starts at 8, so nothing is cut; "/data/rec.x" becomes "/data/rec".
    const auto dot = table.rfind('.');
    if (dot != std::string::npos && dot >= fileNameStart(table)) table.resize(dot);
    return table + "_validation." + ext;
}

bool writePicture(const std::string& target, const ValidationResult& r, const std::string& title,
                  std::string& reason) {
    RasterCanvas canvas(kPictureWidth, kPictureHeight);
    PlotContext plot;
    setClientSize(plot, kPictureWidth, kPictureHeight);
    attachCanvas(plot, &canvas);
    drawValidationPicture(plot, r, title);
    // The plot holds only a pointer to the local canvas, so it is detached once the drawing is
    // done.
    attachCanvas(plot, nullptr);
    return canvas.writePng(target, &reason);
}

// The fitted shape as the deconvolution detector's template, saved with the parameters in
// effect; a shape that could not be fitted leaves the template in effect, and says so.
int saveTemplate(Program& program, const EventShapeFit& shape, const std::string& saveParams) {
    // A reference to the settings in effect, not a copy: after the rows are set below, the printed
    // line shows the values as stored.
    const DetectorSettings& d = program.params.detector;
    // This branch changes no parameter, but the section is still written below, so the caller gets
    // its file either way.
    if (shape.fallback) {
        std::printf(
            "Template:           not fitted (fewer than %d isolated Type I events); the "
            "template in effect, rise %s ms, decay %s ms, is saved\n",
            kMinAveragedEvents, formatSignificant(d.riseTauMs, 3).c_str(),
            formatSignificant(d.decayTauMs, 3).c_str());
    } else {
        // The value passes through text, so the template keeps three significant digits of the
        // fit: 1.2346 would be stored as 1.23.
        setParamByLabel(program.dialog, "Template rise tau (ms)",
                        formatSignificant(shape.riseTauMs, 3));
        setParamByLabel(program.dialog, "Template decay tau (ms)",
                        formatSignificant(shape.decayTauMs, 3));
        std::printf(
            "Template:           rise %s ms, decay %s ms (the fit to the average of %d "
            "events)\n",
            formatSignificant(d.riseTauMs, 3).c_str(), formatSignificant(d.decayTauMs, 3).c_str(),
            shape.averaged);
    }
    std::string error;
    if (!writeParamSection(kParamSection, program.dialog, saveParams, &error)) {
        return fail("parameters not saved: " + error);
    }
    std::printf("Parameters saved:   %s\n", saveParams.c_str());
    return 0;
}

int runValidate(Program& program, const QualityOptions& o, const std::string& saveParams,
                Host& host) {
    const DetectParams& params = program.params;
    ValidationOptions options;
    options.events = o.events;
    options.seed = o.seed;
    ValidationResult r;
    std::string error;
    const std::string tsv = resultPath(o.validateFile, o.outputDirectory, "tsv");
    const std::string png = resultPath(o.validateFile, o.outputDirectory, "png");
    // All targets are checked before the analysis starts, so a refusal leaves no file behind. An
    // empty saveParams means that no parameters are to be saved.
    for (const std::string& path : {tsv, png, saveParams}) {
        if (path.empty()) continue;
        if (const std::string refusal = refusalOf(path, o.validateFile); !refusal.empty()) {
            return fail(refusal);
        }
    }
    if (!validateRecording(params, o.validateFile, options, r, error, host)) return fail(error);
    if (!writeWholeFile(tsv, validationTsv(r), &error)) return fail(cannotWrite(tsv, error));
    // The event count and the seed are taken from the result, not from the options.
    const std::string title =
        "Injection check of " + o.validateFile.substr(fileNameStart(o.validateFile)) + " (" +
        std::to_string(r.plan.events.size()) + " events, seed " + std::to_string(r.seed) + ")";
    // The table and the picture are delivered together: if the picture fails, the table just
    // written is removed. The error code overload keeps a failed removal from throwing, and the
    // message still gives the picture's reason.
    if (!writePicture(png, r, title, error)) {
        std::error_code ec;
        std::filesystem::remove(tsv, ec);
        return fail(cannotWrite(png, error));
    }
    // Put together only after both files are written, so the paths it names exist.
    std::string out = "Recording:          " + o.validateFile + "\n" + validationSummary(r);
    out += "Table:              " + tsv + "\nPicture:            " + png + "\n";
    std::fputs(out.c_str(), stdout);
    // Saving the template comes last; if it fails, the status is 1 but the table and the picture
    // stay.
    return saveParams.empty() ? 0 : saveTemplate(program, r.shape, saveParams);
}

}  // namespace

// The options are bound by reference and filled when the app parses, so the object must outlive
// that call.
void addQualityOptions(CLI::App& app, QualityOptions& options) {
    app.add_option("--suggest", options.suggestFile,
                   "Measure the noise of the derivative of FILE and propose a trigger level "
                   "(with --save-params: save the parameters with the proposal applied, with "
                   "mains hum removal when it finds hum)")
        ->type_name("FILE.abf");
    app.add_option("--validate", options.validateFile,
                   "Inject events of the recording's own shape into a temporary copy of FILE, "
                   "analyse it and report recall, amplitude bias and false detections (TSV and "
                   "PNG beside the results; with --save-params: save the parameters with the "
                   "fitted shape as the deconvolution template)")
        ->type_name("FILE.abf");
    // A number outside the range makes the parse fail, which main turns into exit status 2.
    app.add_option("--events", options.events, "--validate: number of events to inject")
        ->check(CLI::Range(1, 100000))
        ->type_name("N");
    app.add_option("--seed", options.seed, "--validate: seed of the injection")->type_name("S");
}

// Expects at least one of the two files to be set, which main ensures by asking requested() first:
// with no --suggest file it goes straight to the validation. The caller has already applied the
// run's parameters and started the GUI application that the picture needs.
int runQualityCommand(Program& program, const QualityOptions& options,
                      const std::string& saveParams) {
    if (!options.suggestFile.empty() && !options.validateFile.empty()) {
        std::fprintf(stderr, "morvelan: --suggest and --validate cannot be given together\n");
        return 2;
    }
    // In main these two flags are the terminal test and --quiet; here both are fixed to false,
    // whatever the command line says.
    ConsoleHost console(stderr, false, false);
    return options.suggestFile.empty()
               ? runValidate(program, options, saveParams, console)
               : runSuggest(program, options.suggestFile, saveParams, console);
}

}  // namespace mv
