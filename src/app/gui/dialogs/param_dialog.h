// The running dialog generated from a DialogSpec and its table (runParamDialog shows it
// modally). Exposed so that tests can drive it without a modal loop; the desktop program uses the
// functions of param_dialogs.h.
//
// Only the shown page's controls exist. Leaving a page reads its controls back into the
// variables; Cancel and Escape put back every row from a backup taken at opening. An edit box is
// checked when it loses the focus, and before a page change or OK, Go, Open and Exit; an invalid
// value is reported after the focus change, its box gets the previous text and the focus back.
#pragma once

#include <QDialog>
#include <QFont>
#include <QPointer>
#include <QTemporaryFile>
#include <map>
#include <vector>

#include "app/gui/dialogs/dialog_look.h"
#include "app/gui/dialogs/page_geometry.h"
#include "platform/ini_file.h"

class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;

namespace mv {

struct DialogServices;
class TabRows;

class ParamDialog : public QDialog {
    Q_OBJECT
  public:
    ParamDialog(QWidget* owner, const GuiDialog& descriptor, DialogServices& services);
    ~ParamDialog() override;

    // As if the user chose the tab of `page`: true when the page changed.
    bool requestPage(int page);
    // As if the user pressed the button with this id (kOkId, kGoId, kOpenId, kExitId, kCancelId).
    void pressButton(int id);
    // The value control of a table row, when its page is shown ("value31000" + row).
    QWidget* valueControl(int row) const;
    QPushButton* button(int id) const;
    // The dialog's own line about the invalid value it refused, shown below the marked box until
    // that box holds a valid value again (whether or not a message box said it too).
    QLabel* problemLine() const { return problem_; }
    // The row whose box is marked invalid, -1 for none.
    int markedRow() const { return markedRow_; }
    int textHeight() const { return textHeight_; }
    QString titleText() const;
    // Cancel and Escape: every row back as it was at opening.
    void reject() override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void setUp(QWidget* owner);
    void createButtons();
    void placeButtons(int pageBottom);
    PageGeometry measure(int page) const;
    void buildPage();
    void tearDownPage();
    void readBackPage();
    void checkEdit(QLineEdit* edit);
    bool checkFocusedEdit();
    void deliverReport();
    void markInvalid(QLineEdit* edit, const QString& text);
    void clearMark();
    void endWith(int result);
    void onTabRequested(int page);
    void chainTabOrder();
    void focusFirstControl();

    // The table and pages shown: the descriptor's with the [Deconvolution] page appended
    // (detector_page.h); declared before descriptor_, which refers to shownSpec_.
    std::vector<ParamEntry> shownRows_;
    PageLayout shownPages_;
    DialogSpec shownSpec_;
    GuiDialog descriptor_;
    DialogServices& services_;
    QFont font_;
    int textHeight_ = 0;
    int width_ = 0;
    int pageTop_ = 0;  // tabTop + tabHeaderHeight
    int tabTop_ = 0;
    TabRows* tabs_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* problem_ = nullptr;
    int markedRow_ = -1;
    std::map<int, QPushButton*> buttons_;
    PageGeometry shown_;
    std::vector<QWidget*> pageControls_;         // in tab order
    std::map<int, QWidget*> valueControls_;      // by row
    std::map<int, QButtonGroup*> choiceGroups_;  // by row
    bool cancelling_ = false;
    bool finished_ = false;
    QPointer<QLineEdit> focusedEdit_;
    struct Report {
        int row = -1;
        QString previous;
        QString text;
    } report_;
    QTemporaryFile backupFile_;
    bool backupOnDisk_ = false;
    IniFile backupInMemory_;
    QPoint dragOffset_;
    bool dragging_ = false;
};

}  // namespace mv
