// Host services the core needs from whatever program embeds it: message boxes, the beep and the
// progress display.
//
// The console prints messages to standard error and never waits; the GUI shows real boxes; tests
// use a host that records what was said. Each program owns its host and hands it to the code that
// reports: there is no host attached to the program as a whole.
#pragma once

#include <string>
#include <vector>

#include "platform/control_buttons.h"

namespace mv {

struct ProgressState;

// A problem with one file, apart from the box text, so that a console can say it on one line.
struct FileProblem {
    enum class Kind {
        error,        // the file could not be read or written
        warning,      // the work went on differently than asked (a result file renamed)
        notAnalysed,  // the recording's run failed; the reason was reported before
    };
    Kind kind = Kind::error;
    std::string file;    // the file concerned, as named (a recording or a result file)
    std::string reason;  // in the reader's or writer's own words, without the file's name
};

struct Host {
    virtual ~Host() = default;
    // Shows `text` under `caption`. Returns when the user has dismissed it (at once on a console).
    virtual void showMessage(const std::string& caption, const std::string& text) = 0;
    virtual void beep() {}
    // The review mode in effect, told when a file's detection starts and whenever the user
    // switches it, so that a control window can say what its review buttons do.
    virtual void reviewModeChanged(ReviewMode mode) { (void)mode; }
    // Shows a failure the user may put right and try again (the GUI offers Retry and Cancel).
    // Returns true to try again. The default shows the message once and gives up, so a console
    // never waits.
    virtual bool askRetry(const std::string& caption, const std::string& text) {
        showMessage(caption, text);
        return false;
    }
    // A problem with a file: the desktop program shows the box (`caption`, `text`), which is what
    // the default does; a console may print `problem` instead.
    virtual void showFileProblem(const std::string& caption, const std::string& text,
                                 const FileProblem& problem) {
        (void)problem;
        showMessage(caption, text);
    }
    // askRetry for a problem with a file; the default asks with the box text.
    virtual bool askRetryFile(const std::string& caption, const std::string& text,
                              const FileProblem& problem) {
        (void)problem;
        return askRetry(caption, text);
    }
    // Shows the phase and status texts and the percentage of `progress`. Called on the worker
    // thread; an implementation that draws on another thread copies what it needs before it
    // returns.
    virtual void drawProgress(const ProgressState& progress) { (void)progress; }
    // The control window appears before a file's run and goes after it; while `stepping` is set
    // its step buttons are shown (LayoutControlButtons).
    virtual void showControlWindow(bool shown) { (void)shown; }
    virtual void layoutControlButtons(const ProgressState& progress) { (void)progress; }
    // The recording worked on: `path` as the program names it (empty: none), `done` once its
    // run has ended with every result file in place. A window shows its name in the title
    // (windowTitle); a problem with a file is said against it.
    virtual void showRecording(const std::string& path, bool done) {
        (void)path;
        (void)done;
    }
    // What a run settled for a recording that is no problem but worth reading beside its
    // results (the deconvolution detector's threshold). The console says it with the file's
    // problems; the desktop program leaves it to the result files.
    virtual void fileNote(const std::string& dataFile, const std::string& text) {
        (void)dataFile;
        (void)text;
    }
};

// A host that says nothing: for work whose caller reports what went wrong in its own words.
struct NullHost final : Host {
    void showMessage(const std::string&, const std::string&) override {}
};

// A host that keeps the texts of its messages, in order, to be said once by its owner.
struct CollectingHost final : Host {
    std::vector<std::string> said;
    void showMessage(const std::string&, const std::string& text) override { said.push_back(text); }
};

// The simplest host: each message as "Caption: text" on standard error, never waiting.
struct StderrHost : Host {
    void showMessage(const std::string& caption, const std::string& text) override;
};

// The program's standard boxes, shown by `host`.
void errorBox(Host& host, const std::string& text);  // caption "Error"
void exitBox(Host& host,
             const std::string& text);  // caption "Exiting on error"; the program goes on
// Caption "MORVELAN"; `format` holds one %s, filled with `name` or "(untitled)" when empty.
void warningBox(Host& host, const std::string& format, const std::string& name);
// The error box and the exit box for a problem with a file (Host::showFileProblem).
void fileErrorBox(Host& host, const std::string& text, const FileProblem& problem);
void fileExitBox(Host& host, const std::string& text, const FileProblem& problem);
// A warning about a file, in the box captioned "MORVELAN".
void fileWarningBox(Host& host, const std::string& text, const FileProblem& problem);

// Why recording `dataFile` failed, from the problems said while it ran: the first error, else
// the first "not analysed", on one line, with a result file concerned named in front; empty
// when none was said.
std::string failureReasonOf(const std::vector<FileProblem>& problems, const std::string& dataFile);

// The main window's title for a recording named `name`: "MORVELAN - name", "MORVELAN -
// (untitled)" without a name, with "->Done" appended when `done`.
std::string windowTitle(const std::string& name, bool done);

}  // namespace mv
