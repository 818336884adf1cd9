#include "app/console/qt_start.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QString>
#include <clocale>
#include <cstdio>

namespace mv {

namespace {

// Qt's remarks about its surroundings ("QStandardPaths: XDG_RUNTIME_DIR not set, ...", fonts,
// the platform plugin) are not the console's to print: its standard error holds only its own
// lines, which scripts read. What Qt calls critical or fatal still goes out, marked as Qt's.
void sayOnlyWhatMatters(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type != QtCriticalMsg && type != QtFatalMsg) return;
    std::fprintf(stderr, "morvelan: Qt: %s\n", message.toLocal8Bit().constData());
}

}  // namespace

bool startGuiApplication() {
    QCoreApplication* app = QCoreApplication::instance();
    if (app) return qobject_cast<QGuiApplication*>(app) != nullptr;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Whoever asks Qt for its messages with logging rules gets them as Qt prints them.
    if (qEnvironmentVariableIsEmpty("QT_LOGGING_RULES")) qInstallMessageHandler(sayOnlyWhatMatters);
    static int argc = 1;
    static char name[] = "morvelan";
    static char* argv[] = {name, nullptr};
    // Never destroyed: Qt's own globals may be gone by the time static objects are.
    static QGuiApplication* gui = new QGuiApplication(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    return gui != nullptr;
}

}  // namespace mv
