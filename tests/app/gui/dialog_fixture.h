// A parameter record with its table and the parameter dialog's descriptor as the program sets them
// up at start (a 120-frame recording examined), and services that record what the dialogs would
// show instead of showing it.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/gui/dialogs/dialog_look.h"
#include "app/gui/dialogs/dialog_services.h"
#include "params/detect_params.h"
#include "params/param_table.h"

namespace mv::test {

struct ParamSetup {
    explicit ParamSetup(int fontSize = 13);
    ParamSetup(const ParamSetup&) = delete;
    ParamSetup& operator=(const ParamSetup&) = delete;

    DetectParams params;
    ParamEntry table[kParamRows];
    PageLayout pages;
    DialogSpec settings;
    DialogLook look;
    GuiDialog descriptor{settings, look};
    int row(const char* label) const;  // row number of a label, -1 when missing
};

struct Shown {
    QString caption;
    QString text;
};

struct RecordingServices : DialogServices {
    void message(QWidget* owner, const QString& caption, const QString& text) override;
    void beep() override { ++beeps; }
    QString chooseParamFile(QWidget* owner, const ParamFileRequest& request) override;

    std::vector<Shown> messages;
    int beeps = 0;
    std::vector<ParamFileRequest> requests;
    QString answer;  // what the file chooser returns (empty: cancelled)
};

// Shows `widget` and waits until it is the active window, so that focus changes reach it.
void showActive(QWidget& widget);

// Moves the focus from the box that has it to `next`, as a click on `next` would, and lets the
// posted report arrive.
void moveFocus(QWidget* next);

// Gives `edit` the focus and replaces its text by typing `text`.
void typeInto(QWidget* edit, const QString& text);

}  // namespace mv::test
