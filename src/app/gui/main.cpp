// The desktop program: the main window with the live display, the control window and the batch
// worker. Without arguments it opens as the settings say; with file names it runs them as a batch
// with only the control window showing, then ends.
#include <QApplication>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/gui/dialogs/param_dialogs.h"
#include "app/gui/gui_program.h"
#include "app/gui/main_window.h"
#include "app/gui/program_icon.h"
#include "base/licence.h"
#include "shell/start_up.h"

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("morvelan-gui %s\n%s\n", MORVELAN_VERSION, mv::kLicenceNotice);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::printf(
            "Usage: morvelan-gui [FILE.abf ...]\n"
            "Without files: the main window (File > Open chooses recordings, Go runs them).\n"
            "With files: runs them as one batch with only the progress window, then ends.\n"
            "Options:\n"
            "  --help      Print this help and exit\n"
            "  --version   Print the version and the licence and exit\n"
            "Qt's own options (-platform NAME, -style NAME, ...) are accepted too.\n");
        return 0;
    }
    QApplication app(argc, argv);
    // Qt took the user's locale; numbers written or read as text must not follow it.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setApplicationName(QStringLiteral("morvelan"));
    QApplication::setApplicationDisplayName(QStringLiteral("MORVELAN"));
    QApplication::setDesktopFileName(QStringLiteral("morvelan"));
    QApplication::setWindowIcon(mv::programIcon());

    mv::GuiProgram program;
    mv::MainWindow window(program);
    mv::startUp(program.shell, program.params, program.dialog, program.table, program.pages,
                window.host());
    mv::prepareParamFiles(program.dialog, *window.dialogServices);

    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) files.emplace_back(argv[i]);
    if (files.empty()) {
        window.startWithoutFiles();
    } else {
        window.startFromCommandLine(files);
    }
    return QApplication::exec();
}
