/*
 * Answers the generated dialogs' requests with Qt's own modal boxes. Each box is built on the
 * stack for one call and blocks until the user has finished with it, so nothing is kept between
 * calls.
 */
#include "app/gui/dialogs/dialog_services.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace mv {

void DialogServices::message(QWidget* owner, const QString& caption, const QString& text) {
    QMessageBox box(QMessageBox::Warning, caption, text, QMessageBox::Ok, owner);
    box.exec();
}

void DialogServices::beep() {
    QApplication::beep();
}

QString DialogServices::chooseParamFile(QWidget* owner, const ParamFileRequest& request) {
    QFileDialog dialog(owner);
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setDirectory(request.directory);
    // The shown description keeps the upper-case extension; the patterns after it match the
    // files whichever case their extension has.
    dialog.setNameFilter(request.filter + " (" + request.pattern + " " + request.pattern.toUpper() +
                         ")");
    // For the filter "MORVELAN Files (*.MVL)" and the pattern "*.mvl" the whole string ends in
    // "(*.mvl *.MVL)". Qt matches by that last bracket and this option hides it, so the user still
    // reads the first one.
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setDefaultSuffix(request.defaultSuffix);
    if (!request.proposedName.isEmpty()) dialog.selectFile(request.proposedName);
    if (dialog.exec() != QDialog::Accepted) return {};
    const QStringList files = dialog.selectedFiles();
    // The file modes set above allow one file, so the first entry is the whole choice.
    return files.isEmpty() ? QString() : files.first();
}

}  // namespace mv
