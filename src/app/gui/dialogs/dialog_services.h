// What the generated dialogs need from the desktop around them: message boxes, the beep and the
// parameter-file choosers. The standard implementation shows real Qt boxes and file dialogs;
// tests derive from it to record what would be shown and to answer the file choosers.
#pragma once

#include <QString>

class QWidget;

namespace mv {

// What a parameter-file chooser is asked for.
struct ParamFileRequest {
    bool save = false;      // save-file dialog (else open-file, existing files only)
    QString directory;      // where the dialog starts
    QString proposedName;   // file name offered when saving; may be empty
    QString filter;         // "MORVELAN Files (*.MVL)"
    QString pattern;        // "*.mvl"
    QString defaultSuffix;  // "mvl", added to a name typed without extension
};

struct DialogServices {
    virtual ~DialogServices() = default;
    // A box with a warning icon and an OK button, owned by `owner` (null: no owner). Returns when
    // the user has dismissed it.
    virtual void message(QWidget* owner, const QString& caption, const QString& text);
    // The question beep.
    virtual void beep();
    // Lets the user choose a parameter file; returns its path, or an empty text when cancelled.
    virtual QString chooseParamFile(QWidget* owner, const ParamFileRequest& request);
};

}  // namespace mv
