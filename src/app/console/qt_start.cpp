#include "app/console/qt_start.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <clocale>

namespace mv {

bool startGuiApplication() {
    QCoreApplication* app = QCoreApplication::instance();
    if (app) return qobject_cast<QGuiApplication*>(app) != nullptr;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "morvelan";
    static char* argv[] = {name, nullptr};
    // Never destroyed: Qt's own globals may be gone by the time static objects are.
    static QGuiApplication* gui = new QGuiApplication(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    return gui != nullptr;
}

}  // namespace mv
