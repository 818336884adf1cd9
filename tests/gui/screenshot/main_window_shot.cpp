// Takes the picture of the desktop program during a run for the documentation: the bundled
// example recording runs sweep by sweep, and once frame FRAME is shown with its marks and labels
// the whole screen (main window with the control window over it) is saved as PNG. Needs a real
// display (run it under xvfb-run, see scripts/gui-screenshot.sh).
//
//   gui_screenshot OUT.png [FRAME]
//   gui_screenshot OUT.png help      (the help window instead)
#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/gui/desktop_program.h"
#include "app/gui/gui_program.h"
#include "app/gui/main_window.h"
#include "params/param_files.h"
#include "shell/start_up.h"
#include "synth/example_recording.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: gui_screenshot OUT.png [FRAME]\n");
        return 2;
    }
    const int frame = argc > 2 ? std::atoi(argv[2]) : 6;
    QTemporaryDir work;
    qputenv("XDG_CONFIG_HOME", QDir(work.path()).filePath("config").toUtf8());
    QApplication app(argc, argv);
    mv::prepareApplication();

    mv::GuiProgram program;
    mv::MainWindow window(program);
    mv::startUp(program.shell, program.params, program.dialog, program.table, program.pages,
                window.host());
    program.dialog.mainWindowMode = 'O';
    for (const auto& [label, value] : mv::exampleParameters()) {
        mv::setParamByLabel(program.dialog, label, value);
    }
    for (const char* item :
         {"Enable Sweep Display=1", "Axes=1", "Individual traces =1", "Individual events=0",
          "Enable live stats=1", "Frame length (samples)=10000"}) {
        const std::string s = item;
        const auto eq = s.find('=');
        mv::setParamByLabel(program.dialog, s.substr(0, eq), s.substr(eq + 1));
    }
    const std::string abf = QDir(work.path()).filePath("example.abf").toStdString();
    if (!mv::writeSyntheticAbf(abf, mv::makeExampleRecording().abf)) return 1;

    window.chooseFiles = [&](QWidget*, const QString&) { return std::vector<std::string>{abf}; };
    window.resize(1000, 700);
    window.move(40, 30);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) return 1;
    if (argc > 2 && std::string(argv[2]) == "help") {
        window.run(mv::kCmdHelp);
        QTest::qWait(800);
        const bool saved =
            QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromLocal8Bit(argv[1]));
        window.close();
        return saved ? 0 : 1;
    }
    window.run(mv::kCmdOpen);
    window.run(mv::kCmdGo);
    char wanted[32];
    std::snprintf(wanted, sizeof wanted, "Frame #%3d", frame);
    const bool reached = QTest::qWaitFor(
        [&] {
            if (window.control().statusText().contains(QString::fromLatin1(wanted))) return true;
            if (window.control().phaseText() == "Detecting") {
                window.control().button(mv::ControlButton::proceed)->click();
            }
            return false;
        },
        30000);
    if (!reached) {
        std::fprintf(stderr, "frame %d not reached\n", frame);
        return 1;
    }
    QTest::qWait(800);
    const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0);
    const QRect area = window.frameGeometry().united(window.control().frameGeometry());
    const bool saved =
        shot.copy(area.adjusted(-10, -10, 10, 10)).save(QString::fromLocal8Bit(argv[1]));
    window.close();
    return saved ? 0 : 1;
}
