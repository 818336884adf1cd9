/*
 * Shows a generated dialog as a frameless modal window with the controls of one page at a time.
 * Set-up backs up the settings, measures all pages so that the window fits the tallest, and builds
 * the current page. Changing page, or ending by OK, Exit, Go or Open, first checks the edit box in
 * focus and then reads the controls back; a pending error stops both. Cancel restores the backup
 * instead. How the dialog ended is left in the look's `result`, which belongs to the caller.
 */
#include "app/gui/dialogs/param_dialog.h"

#include <QApplication>
#include <QDir>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyleOptionTabWidgetFrame>
#include <algorithm>

#include "app/gui/dialogs/detector_page.h"
#include "app/gui/dialogs/dialog_font.h"
#include "app/gui/dialogs/dialog_services.h"
#include "app/gui/dialogs/row_values.h"
#include "app/gui/dialogs/tab_rows.h"
#include "params/param_files.h"
#include "shell/settings.h"

namespace mv {

namespace {

int pageCount(const GuiDialog& descriptor) {
    return descriptor.settings.pages && descriptor.settings.table
               ? descriptor.settings.pages->pageSizes[0]
               : 0;
}

QRect toRect(const Box& b) {
    return QRect(b.x, b.y, b.w, b.h);
}

Qt::WindowFlags dialogFlags() {
    return Qt::Dialog | Qt::FramelessWindowHint;
}

// Modes 'H' and 'N' hide the main window while the dialog is up: the dialog then stands on its
// own, with its own task-bar entry.
QWidget* parentFor(QWidget* owner, const GuiDialog& descriptor) {
    return descriptor.settings.mainWindowMode == 'H' || descriptor.settings.mainWindowMode == 'N'
               ? nullptr
               : owner;
}

}  // namespace

// Works on a copy of the settings that has the detector page added. withDetectorPage fills
// shownRows_ and shownPages_ while shownSpec_ is being initialised, so these two must be declared
// before it, and descriptor_ after it. The look is the caller's own, so changes to it are seen
// outside.
ParamDialog::ParamDialog(QWidget* owner, const GuiDialog& descriptor, DialogServices& services)
    : QDialog(parentFor(owner, descriptor), dialogFlags()),
      shownSpec_(withDetectorPage(descriptor.settings, shownRows_, shownPages_)),
      descriptor_{shownSpec_, descriptor.look},
      services_(services) {
    setModal(true);
    setWindowModality(Qt::ApplicationModal);
    setUp(owner);
}

ParamDialog::~ParamDialog() = default;  // the backup file goes with backupFile_

void ParamDialog::setUp(QWidget* owner) {
    if (owner) setWindowIcon(owner->windowIcon());
    // A page number remembered from a longer table falls back to the first page. The lower limit
    // of 1 lets page 0 stand even when there are no pages.
    if (descriptor_.look.currentPage >= std::max(1, pageCount(descriptor_)))
        descriptor_.look.currentPage = 0;

    // The backup for Cancel; kept in memory as well in case the file cannot be written.
    putParamSection(backupInMemory_, kParamSection, descriptor_.settings);
    backupFile_.setFileTemplate(QDir::tempPath() + QStringLiteral("/wssXXXXXX"));
    // Opening creates the file and settles its name; it is closed again because the section is
    // written through that name.
    if (backupFile_.open()) {
        backupFile_.close();
        // The file counts as a backup only if the write reports more than 0. Otherwise reject()
        // falls back on the copy in memory.
        backupOnDisk_ = writeParamSection(kParamSection, descriptor_.settings,
                                          backupFile_.fileName().toStdString()) > 0;
    }
    descriptor_.look.errorPending = 0;
    cancelling_ = false;

    // The font comes before everything else, as the text height and all positions below are
    // derived from it and child widgets inherit it.
    font_ = dialogFont(descriptor_.settings);
    setFont(font_);
    textHeight_ = textHeightOf(font_);
    descriptor_.look.buttonHeight = textHeight_;
    descriptor_.look.buttonWidth = static_cast<int>(3.6 * textHeight_);
    const auto widthOf = [this](const std::string& t) { return textWidthOf(font_, t); };
    // A dialog width of 238 units gives 357 pixels; a label that needs more room widens the
    // window.
    width_ = std::max(dialogUnitsToPixelsX(descriptor_.look.dlgWidth),
                      minimumPageWidth(descriptor_, textHeight_, widthOf));

    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("title51011"));
    title_->setAlignment(Qt::AlignCenter);
    title_->setGeometry(static_cast<int>(width_ * 0.1), static_cast<int>(textHeight_ * 0.4),
                        static_cast<int>(width_ * 0.8), static_cast<int>(textHeight_ * 1.4));
    title_->setText(titleText());
    setWindowTitle(titleText());
    problem_ = new QLabel(this);
    problem_->setObjectName(QStringLiteral("problem"));
    problem_->setWordWrap(true);
    problem_->setAutoFillBackground(true);
    problem_->setStyleSheet(
        QStringLiteral("QLabel { color: #a00000; background: #fff4f4; border: 1px solid #c00000; "
                       "padding: 2px; }"));
    problem_->hide();

    tabTop_ = static_cast<int>(2.4 * textHeight_);
    descriptor_.look.tabTop = tabTop_;
    int headerHeight = 0;
    // A single page needs no tabs: a separator line takes their place and the header height stays
    // 0.
    if (pageCount(descriptor_) >= 2) {
        QStringList names;
        for (int p = 0; p < pageCount(descriptor_); ++p) {
            names << QString::fromUtf8(descriptor_.settings.pages->pageNames[p]);
        }
        tabs_ = new TabRows(names, this);
        // paintEvent starts the page frame in these 2 extra pixels, directly below the tabs.
        headerHeight = tabs_->rowsHeight(width_) + 2;
        tabs_->setGeometry(0, tabTop_, width_, headerHeight - 2);
        // Selected before the signal is connected, so this call cannot lead to a page change while
        // set-up is still running.
        tabs_->setCurrent(descriptor_.look.currentPage);
        connect(tabs_, &TabRows::tabRequested, this, &ParamDialog::onTabRequested);
    } else {
        auto* line = new QFrame(this);
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Sunken);
        line->setGeometry(static_cast<int>(0.15 * width_), static_cast<int>(2.1 * textHeight_),
                          static_cast<int>(0.7 * width_), 2);
    }
    // Has to be known before measure(), which starts the rows of each page from it.
    pageTop_ = tabTop_ + headerHeight;

    int pageBottom = 0;
    // Measuring every page in advance keeps the window and its buttons in place when the user
    // changes tabs. A page over the limits is reported, and the dialog still opens without the
    // items left out.
    for (int p = 0; p < pageCount(descriptor_); ++p) {
        const PageGeometry g = measure(p);
        pageBottom = std::max(pageBottom, g.bottom);
        if (g.tooMany) services_.message(nullptr, "Exiting on error", kTooManyItems);
    }
    // The button bar starts half a text height below the pages and is 1.3 high, so about 1.2 text
    // heights remain beneath it.
    setFixedSize(width_, 3 * textHeight_ + pageBottom);
    createButtons();
    placeButtons(pageBottom);

    QPoint origin = owner && owner->isVisible() ? owner->mapToGlobal(QPoint(0, 0)) : QPoint();
    // Without a visible owner the position counts from the corner of the primary screen's
    // available area, which leaves out task bars.
    if (origin.isNull()) {
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            origin = screen->availableGeometry().topLeft();
        }
    }
    // The start-up place (70, 10) becomes 105 pixels right and 16 down, the division dropping the
    // rest of 130 / 8.
    move(origin + QPoint(dialogUnitsToPixelsX(descriptor_.look.dlgX),
                         dialogUnitsToPixelsY(descriptor_.look.dlgY)));
    buildPage();
    // Needs the page's controls, so it comes after buildPage().
    focusFirstControl();
}

QString ParamDialog::titleText() const {
    QString text = QString::fromStdString(descriptor_.look.caption);
    if (!descriptor_.look.currentFileName.empty()) {
        text += QStringLiteral(" - ") + QString::fromStdString(descriptor_.look.currentFileName);
    }
    return text;
}

PageGeometry ParamDialog::measure(int page) const {
    const auto widthOf = [this](const std::string& t) { return textWidthOf(font_, t); };
    return layoutPage(descriptor_, page, width_, textHeight_, pageTop_, widthOf);
}

// Creates all six buttons hidden, whatever the mode; placeButtons() shows those the layout names.
// Lookups of these identifiers in buttons_ therefore find a real button even when it is not
// offered.
void ParamDialog::createButtons() {
    const struct {
        int id;
        const char* text;
    } all[] = {{kGoId, "&Go"}, {kOpenId, "&Open"},    {kExitId, "E&xit"},
               {kOkId, "OK"},  {kCancelId, "Cancel"}, {kMinimizeId, "__"}};
    for (const auto& b : all) {
        auto* button = new QPushButton(QString::fromUtf8(b.text), this);
        button->setObjectName(QStringLiteral("button%1").arg(b.id));
        button->hide();
        buttons_[b.id] = button;
        if (b.id == kMinimizeId) {
            connect(button, &QPushButton::clicked, this, &QWidget::showMinimized);
        } else {
            // The identifier is copied into the handler, because the table it comes from is gone
            // once this method returns.
            connect(button, &QPushButton::clicked, this, [this, id = b.id] { pressButton(id); });
        }
    }
    // Clicking these must not take the focus from an edit box: leaving a box by Cancel or by
    // minimizing is no reason to check it.
    buttons_[kCancelId]->setFocusPolicy(Qt::TabFocus);
    buttons_[kMinimizeId]->setFocusPolicy(Qt::NoFocus);
}

void ParamDialog::placeButtons(int pageBottom) {
    const ButtonBar bar = layoutButtons(descriptor_, width_, textHeight_, pageBottom);
    // Replaces the width set in setUp() with the one in use, which is smaller when the buttons had
    // to shrink.
    descriptor_.look.buttonWidth = bar.buttonWidth;
    for (const ButtonPlace& place : bar.buttons) {
        buttons_[place.id]->setGeometry(toRect(place.box));
        buttons_[place.id]->show();
    }
    // Enter presses Go when it is offered, else OK. Mode 'N' has no OK in its layout, so there
    // Exit takes the role.
    QPushButton* initial = buttons_[descriptor_.look.goButton ? kGoId : kOkId];
    if (descriptor_.settings.mainWindowMode == 'N' && !descriptor_.look.goButton)
        initial = buttons_[kExitId];
    initial->setDefault(true);
    if (bar.minimize) {
        buttons_[kMinimizeId]->setGeometry(toRect(bar.minimizeBox));
        buttons_[kMinimizeId]->show();
    }
}

QPushButton* ParamDialog::button(int id) const {
    const auto it = buttons_.find(id);
    return it == buttons_.end() ? nullptr : it->second;
}

// Gives null for a row that has no control registered at the moment, so callers must test the
// result.
QWidget* ParamDialog::valueControl(int row) const {
    const auto it = valueControls_.find(row);
    return it == valueControls_.end() ? nullptr : it->second;
}

void ParamDialog::pressButton(int id) {
    switch (id) {
        case kOkId:
        case kExitId:
            endWith(0);
            break;
        case kGoId:
            endWith(-1);
            break;
        case kOpenId:
            endWith(-2);
            break;
        case kCancelId:
            // QDialog also calls reject() for Escape, so the key and the button restore the
            // settings in the same way.
            reject();
            break;
        default:
            break;
    }
}

// Ends the dialog with its values kept. The result is stored only after the check passes, so a
// refused press leaves the old one, and the controls are read back before the window closes.
void ParamDialog::endWith(int result) {
    if (finished_) return;
    if (!checkFocusedEdit() || descriptor_.look.errorPending)
        return;  // stays open; the report follows
    descriptor_.look.result = result;
    readBackPage();
    // Set before done(), so that a reject() arriving while the window closes returns at once and
    // does not put the backup over the accepted values.
    finished_ = true;
    // Go and Open also end as Rejected, so callers must tell them from Cancel by look.result: -1
    // and -2 against 1.
    done(result == 0 ? QDialog::Accepted : QDialog::Rejected);
}

void ParamDialog::reject() {
    if (finished_) return;
    cancelling_ = true;
    descriptor_.look.result = 1;
    // The controls are not read back here, so text still in them is dropped.
    if (backupOnDisk_) {
        readParamSection(kParamSection, descriptor_.settings, backupFile_.fileName().toStdString());
    } else {
        getParamSection(backupInMemory_, kParamSection, descriptor_.settings);
    }
    finished_ = true;
    QDialog::done(QDialog::Rejected);
}

void ParamDialog::onTabRequested(int page) {
    requestPage(page);
}

// Returns true only when the page has changed. The old page is read back and torn down while
// currentPage still names it; the number changes next, and buildPage() then works from the new
// one.
bool ParamDialog::requestPage(int page) {
    if (page < 0 || page >= pageCount(descriptor_) || page == descriptor_.look.currentPage)
        return false;
    checkFocusedEdit();
    if (descriptor_.look.errorPending) return false;  // refused: the tab stays, the report follows
    // Asked before the old controls go, since removing a focused control moves the focus. A user
    // moving along the tabs stays there; otherwise the new page's first control gets it.
    const bool fromTabs = tabs_ && tabs_->hasFocus();
    readBackPage();
    tearDownPage();
    descriptor_.look.currentPage = static_cast<uint8_t>(page);
    if (tabs_) tabs_->setCurrent(page);
    buildPage();
    if (!fromTabs) focusFirstControl();
    update();
    return true;
}

// The window has no title bar, so a left press that no child control takes starts a drag.
void ParamDialog::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        dragging_ = true;
        // Pressing at (410, 220) on a window at (400, 200) stores (10, 20); moving the pointer to
        // (500, 300) then puts the window at (490, 280).
        dragOffset_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
        event->accept();
    }
}

void ParamDialog::mouseMoveEvent(QMouseEvent* event) {
    // The held button is tested as well, because the flag alone does not show that the press still
    // lasts.
    if (dragging_ && (event->buttons() & Qt::LeftButton)) {
        move(event->globalPosition().toPoint() - dragOffset_);
        event->accept();
    }
}

void ParamDialog::keyPressEvent(QKeyEvent* event) {
    // Ctrl+Tab and Ctrl+Page Down go to the next page, with Shift or Page Up to the previous one.
    if (event->modifiers() & Qt::ControlModifier) {
        int step = 0;
        if (event->key() == Qt::Key_Tab || event->key() == Qt::Key_PageDown) step = 1;
        // Qt usually reports Shift+Tab as Backtab; the next line covers a plain Tab that arrives
        // with Shift and overrides the forward step.
        if (event->key() == Qt::Key_Backtab || event->key() == Qt::Key_PageUp) step = -1;
        if (event->key() == Qt::Key_Tab && (event->modifiers() & Qt::ShiftModifier)) step = -1;
        if (step != 0) {
            // Stepping past the first or last page is refused by the range check there, so the
            // pages do not wrap round. The key still counts as handled.
            requestPage(descriptor_.look.currentPage + step);
            event->accept();
            return;
        }
    }
    // Other keys keep QDialog's handling, such as Enter for the default button.
    QDialog::keyPressEvent(event);
}

void ParamDialog::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // TabRows stands in for a tab widget here, so the frame around the page is drawn by hand
    // through the style, starting at the lower edge of the tabs.
    if (tabs_) {
        QStyleOptionTabWidgetFrame frame;
        frame.initFrom(this);
        frame.rect = QRect(0, pageTop_ - 2, width(), height() - pageTop_ + 2);
        frame.shape = QTabBar::RoundedNorth;
        frame.tabBarRect = tabs_->geometry();
        style()->drawPrimitive(QStyle::PE_FrameTabWidget, &frame, &painter, this);
    }
    // The caption-less frame's border.
    painter.setPen(palette().color(QPalette::Shadow));
    // A one-pixel outline extends one pixel past the rectangle's width and height, so it is shrunk
    // by one to keep the right and bottom edges visible.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

}  // namespace mv
