// The About box, the help page's place and the help window.
#pragma once

#include <QPointer>
#include <QString>
#include <QTextBrowser>
#include <QWidget>

namespace mv {

// "Quillon, Version 0.1.0".
QString aboutVersionLine();
// The notice line, ending with the build date ("Dec 15 2026").
QString aboutNoticeLine();
// Shows the About box; only its OK button closes it.
void showAboutBox(QWidget* parent);

// The installed help page: <program folder>/../share/morvelan/morvelan-help.html. Empty when it
// is not there.
QString helpPagePath();
// Opens the help page in `window` (created when null), or says where it was expected.
void showHelp(QWidget* parent, QPointer<QTextBrowser>& window);

}  // namespace mv
