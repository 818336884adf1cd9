/*
 * Puts up a modal box with Go, Open and Cancel and turns the way it was closed into a kDialog
 * code, which goes both to the caller and into the dialog record.
 */
#include "app/gui/param_dialog.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace mv {

int runParameterDialog(QWidget* parent, DialogSpec& dialog) {
    QDialog box(parent);
    box.setWindowTitle(QString::fromStdString(dialog.caption));
    auto* layout = new QVBoxLayout(&box);
    layout->addWidget(
        new QLabel(QStringLiteral("The parameters in effect are those of the settings file.\n"
                                  "Go runs the chosen files with them."),
                   &box));
    auto* buttons = new QDialogButtonBox(&box);
    QPushButton* go = buttons->addButton(QStringLiteral("&Go"), QDialogButtonBox::AcceptRole);
    // The action role neither accepts nor rejects the box, so the click handler below has to close
    // it.
    QPushButton* open = buttons->addButton(QStringLiteral("&Open"), QDialogButtonBox::ActionRole);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    go->setDefault(true);
    layout->addWidget(buttons);
    // Escape and the window's close button run neither click handler, so this starting value makes
    // them count as Cancel.
    int result = kDialogCancel;
    QObject::connect(go, &QPushButton::clicked, &box, [&] {
        result = kDialogGo;
        box.accept();
    });
    QObject::connect(open, &QPushButton::clicked, &box, [&] {
        result = kDialogOpen;
        box.accept();
    });
    QObject::connect(buttons, &QDialogButtonBox::rejected, &box, &QDialog::reject);
    box.exec();
    dialog.result = result;
    return result;
}

}  // namespace mv
