/*
 * Sets up the application object and runs one of two programs in its event loop: the main window
 * over a list of files, or a single review window. Both build the program state first and the main
 * window on top of it, pass that state and the window's host to startUp, and only then open
 * anything. State and window live on the stack of the running function, so they last until the
 * event loop returns.
 */
#include "app/gui/desktop_program.h"

#include <QApplication>
#include <clocale>

#include "app/gui/dialogs/param_dialogs.h"
#include "app/gui/gui_program.h"
#include "app/gui/main_window.h"
#include "app/gui/program_icon.h"
#include "shell/start_up.h"

namespace mv {

void prepareApplication() {
    // Qt took the user's locale; numbers written or read as text must not follow it.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setApplicationName(QStringLiteral("morvelan"));
    QApplication::setDesktopFileName(QStringLiteral("morvelan"));
    QApplication::setWindowIcon(programIcon());
    QApplication::setQuitOnLastWindowClosed(false);
}

int runDesktopProgram(const std::vector<std::string>& files,
                      const std::function<void(MainWindow&)>& adjust,
                      const std::string& resultsFolder) {
    GuiProgram program;
    MainWindow window(program);
    if (adjust) adjust(window);
    startUp(program.shell, program.params, program.dialog, program.table, program.pages,
            window.host());
    // Must follow startUp, which is handed program.dialog: the size is taken from the font size
    // found there afterwards.
    sizeDialogFromFont(program.dialogLook, program.dialog.fontSize);
    prepareParamFiles(program.paramDialog(), *window.dialogServices);
    if (files.empty()) {
        window.startWithoutFiles();
    } else {
        window.startFromCommandLine(files, resultsFolder);
    }
    return QApplication::exec();
}

int runReviewProgram(const std::string& recording, const std::string& folder) {
    GuiProgram program;
    MainWindow window(program);
    startUp(program.shell, program.params, program.dialog, program.table, program.pages,
            window.host());
    ReviewWindow* review = window.openReview(recording, folder);
    // Leaves before the event loop starts, so status 1 is returned at once.
    if (!review) return 1;
    // Closing the last window does not quit the application, so the review's destruction has to
    // end the loop; hiding the window is not enough.
    QObject::connect(review, &QObject::destroyed, qApp, [] { QApplication::exit(0); });
    return QApplication::exec();
}

}  // namespace mv
