/*
 * Builds the state a dialog test starts from and drives widgets the way a user would. The
 * constructor fills the parameter table first and then overlays the font, the window mode and the
 * frame range of a 120-frame recording. The recording services keep messages and file requests in
 * lists for later checks, and the focus helpers expect a window that has already been activated.
 */
#include "dialog_fixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <cstring>

#include "platform/host.h"

namespace mv::test {

ParamSetup::ParamSetup(int fontSize) {
    StderrHost host;
    buildParamTable(settings, params, table, pages, host);
    std::strcpy(settings.fontName, "comic sans ms");
    settings.fontSize = fontSize;
    settings.mainWindowMode = 'H';
    look = paramDialogLook(fontSize);
    // A 120-frame recording has been examined.
    std::strcpy(params.frameList, "1..120");
    params.firstFrame = 1;
    params.lastFrame = 120;
    table[0].minValue = 1;
    table[0].maxValue = 120;
}

int ParamSetup::row(const char* label) const {
    return findParamRow(table, kParamRows, label);
}

void RecordingServices::message(QWidget*, const QString& caption, const QString& text) {
    messages.push_back({caption, text});
}

QString RecordingServices::chooseParamFile(QWidget*, const ParamFileRequest& request) {
    requests.push_back(request);
    return answer;
}

void showActive(QWidget& widget) {
    widget.show();
    widget.activateWindow();
    QApplication::setActiveWindow(&widget);
    (void)QTest::qWaitForWindowActive(&widget);
}

void moveFocus(QWidget* next) {
    next->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
}

void typeInto(QWidget* edit, const QString& text) {
    edit->setFocus(Qt::MouseFocusReason);
    auto* line = qobject_cast<QLineEdit*>(edit);
    line->selectAll();
    // Typing nothing would send no keys and leave the old text selected, so an empty text deletes
    // the selection instead.
    if (text.isEmpty()) {
        QTest::keyClick(line, Qt::Key_Delete);
    } else {
        QTest::keyClicks(line, text);
    }
}

}  // namespace mv::test
