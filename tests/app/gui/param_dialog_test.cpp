// The tabbed parameter dialog: pages, read-back, Cancel and the button results.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QIcon>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <memory>

#include "app/gui/dialogs/param_dialog.h"
#include "app/gui/dialogs/param_dialogs.h"
#include "app/gui/dialogs/param_help.h"
#include "dialog_fixture.h"
#include "params/detector_table.h"
#include "params/value_convert.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace mv::test {
namespace {

// Drives the parameter dialog over a ParamSetup, whose table rows point into a parameter record,
// and watches the record, the descriptor and what RecordingServices noted. Many tests build a
// ParamDialog and call requestPage and pressButton themselves; those that need a returned result
// use the modal call, with a zero-delay timer acting once the dialog is up. An edit travels from
// the control to the record when its page is left or the dialog is accepted, and Cancel writes
// back the values from opening time. The enumerators are page indices for requestPage and
// look.currentPage.
enum Page { kInput, kDetect, kReject, kInverted, kSweep, kOutput, kScaling };

// Formatted text of the rows in table order, taken before and after so that one comparison covers
// the whole table. It compares the text of a row, not the bytes behind it.
std::vector<std::string> allValues(const ParamSetup& s) {
    std::vector<std::string> values;
    for (const ParamEntry& e : s.table) values.push_back(formatValue(e));
    return values;
}

// Runs the modal dialog and lets `act` work on it once it is up.
int runWith(ParamSetup& s, RecordingServices& services, std::function<void(ParamDialog&)> act) {
    // The timer cannot fire before runParamDialog starts its event loop, which is why it is set
    // first. Capturing by reference works because that call blocks until the dialog closes. For
    // the same reason act has to press a button or send a closing key; otherwise the test hangs.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<ParamDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        act(*dialog);
    });
    return runParamDialog(nullptr, s.descriptor, services);
}

// Null when the row is on another page or its control is not a line edit. Row numbers count
// through the whole table, not within a page.
QLineEdit* edit(ParamDialog& d, int row) {
    return qobject_cast<QLineEdit*>(d.valueControl(row));
}

TEST(ParamDialog, ReopensOnThePageShownLast) {
    auto s = std::make_unique<ParamSetup>();
    RecordingServices services;
    EXPECT_EQ(runWith(*s, services,
                      [](ParamDialog& d) {
                          EXPECT_TRUE(d.requestPage(kSweep));
                          d.pressButton(kOkId);
                      }),
              kDialogOk);
    EXPECT_EQ(s->descriptor.look.currentPage, kSweep);
    // The second run works on the same descriptor, so it opens on the page the first run stored
    // there.
    const int tau = s->row("Estimated Tau d,w (ms)");
    const int frames = s->row("Frames");
    runWith(*s, services, [&](ParamDialog& d) {
        EXPECT_NE(d.valueControl(tau), nullptr);
        EXPECT_EQ(d.valueControl(frames), nullptr);  // only the shown page's controls exist
        d.pressButton(kCancelId);
    });
}

TEST(ParamDialog, TitleShowsTheParameterFileName) {
    auto s = std::make_unique<ParamSetup>();
    RecordingServices services;
    {
        ParamDialog d(nullptr, s->descriptor, services);
        EXPECT_EQ(d.titleText(), "Quillon");
        d.reject();
    }
    s->descriptor.look.currentFileName = "slice3";
    ParamDialog d(nullptr, s->descriptor, services);
    EXPECT_EQ(d.titleText(), "Quillon - slice3");
    EXPECT_EQ(d.windowTitle(), "Quillon - slice3");
    d.reject();
}

// One case: the row's label, the text typed, the text shown after the page visit and the number
// then in the record. That number belongs to the shown text, not to the typed one: 3.142, not
// 3.14159.
struct StoredForm {
    const char* label;
    const char* typed;
    const char* shown;
    double stored;
};

class TypedValue : public ::testing::TestWithParam<StoredForm> {};

// A value typed on "Detect" shows in its stored form after a visit to "Output"; leaving the
// page reads the shown text back, so 3.14159 is 3.142 from then on.
TEST_P(TypedValue, ShowsItsStoredFormAfterAPageSwitch) {
    const StoredForm c = GetParam();
    auto s = std::make_unique<ParamSetup>();
    RecordingServices services;
    s->descriptor.look.currentPage = kDetect;
    ParamDialog d(nullptr, s->descriptor, services);
    showActive(d);
    const int row = s->row(c.label);
    typeInto(edit(d, row), c.typed);
    EXPECT_TRUE(d.requestPage(kOutput));
    EXPECT_TRUE(d.requestPage(kDetect));
    // The control is looked up again because a page's controls exist only while it is shown; a
    // pointer kept from before the switch would be stale.
    EXPECT_EQ(edit(d, row)->text().toStdString(), c.shown);
    // The cast presumes a float row, so labels added to the cases have to name float fields.
    EXPECT_FLOAT_EQ(*static_cast<float*>(s->table[row].value), static_cast<float>(c.stored));
    d.pressButton(kOkId);
    EXPECT_TRUE(services.messages.empty());
    EXPECT_EQ(services.beeps, 0);
}

// The cases cover a trailing zero dropped (2.50), rounding (3.14159), an exponent written out
// (1.5e1) and a value without an exact float form that must still show as 99.9.
INSTANTIATE_TEST_SUITE_P(
    Detect, TypedValue,
    ::testing::Values(StoredForm{"Differentiation window (ms)", "2.50", "2.5", 2.5},
                      StoredForm{"% trig. level to mark event start", "3.14159", "3.142", 3.142},
                      StoredForm{"Duration of trigger (ms)", "1.5e1", "15", 15},
                      StoredForm{"% trig. level to mark event start", "99.9", "99.9", 99.9}));

TEST(ParamDialog, CancelRestoresEveryRowEditedOnSeveralPages) {
    auto s = std::make_unique<ParamSetup>();
    RecordingServices services;
    // Taken before the dialog opens. The comparison at the end also covers the rows this test
    // leaves alone.
    const auto before = allValues(*s);
    ParamDialog d(nullptr, s->descriptor, services);
    showActive(d);
    typeInto(edit(d, s->row("Frame length (samples)")), "4096");
    qobject_cast<QCheckBox*>(d.valueControl(s->row("Axes")))->setChecked(true);
    ASSERT_TRUE(d.requestPage(kDetect));
    typeInto(edit(d, s->row("Diff. trigger ([+-]pa/ms)")), "-7");
    ASSERT_TRUE(d.requestPage(kOutput));
    qobject_cast<QCheckBox*>(d.valueControl(s->row("Export Scan")))->setChecked(false);
    ASSERT_TRUE(d.requestPage(kScaling));
    // This option stores 'A' in place of the 'T' the setup starts with, which the checks below
    // rely on.
    d.findChild<QRadioButton*>("option41011")->setChecked(true);  // "All"
    typeInto(edit(d, s->row("Maximum Current (pA)")), "250");
    ASSERT_TRUE(d.requestPage(kInput));  // the edits of three pages have reached the record
    EXPECT_EQ(s->params.frameLength, 4096);
    EXPECT_EQ(s->params.autoScaleMode, 'A');

    // By now the edits have been written into the record page by page, so Cancel has to undo them;
    // dropping the texts in the controls would not be enough.
    d.pressButton(kCancelId);
    EXPECT_EQ(s->descriptor.look.result, kDialogCancel);
    EXPECT_EQ(allValues(*s), before);
    EXPECT_EQ(s->params.exportScan, 'Y');
    EXPECT_EQ(s->params.autoScaleMode, 'T');
}

TEST(ParamDialog, ShowsAndEditsTheRecordItsTableIsBoundTo) {
    auto s = std::make_unique<ParamSetup>();
    RecordingServices services;
    auto other = std::make_unique<DetectParams>(s->params);
    other->frameLength = 4096;
    // Points the table's rows at the copy, while labels and row numbers stay the same. The dialog
    // reaches a record through the table alone, so s->params must stay as it was from here on.
    bindParamTable(s->table, kParamRows, *other);
    const float trigger = s->params.diffTrigger;
    {
        ParamDialog d(nullptr, s->descriptor, services);
        showActive(d);
        EXPECT_EQ(edit(d, s->row("Frame length (samples)"))->text().toStdString(), "4096");
        ASSERT_TRUE(d.requestPage(kDetect));
        typeInto(edit(d, s->row("Diff. trigger ([+-]pa/ms)")), "-7");
        ASSERT_TRUE(d.requestPage(kOutput));
        qobject_cast<QCheckBox*>(d.valueControl(s->row("Export Scan")))->setChecked(false);
        d.pressButton(kOkId);
    }
    EXPECT_FLOAT_EQ(other->diffTrigger, -7.0f);
    EXPECT_EQ(other->exportScan, 'N');
    EXPECT_FLOAT_EQ(s->params.diffTrigger, trigger);  // the record first bound is untouched
    EXPECT_EQ(s->params.exportScan, 'Y');
    // Cancel puts back the bound record's values.
    ParamDialog d(nullptr, s->descriptor, services);
    // This dialog opens on a record whose trigger is already -7, so that, and not the setup's
    // first value, is what Cancel must bring back after the -3.
    showActive(d);
    ASSERT_TRUE(d.requestPage(kDetect));
    typeInto(edit(d, s->row("Diff. trigger ([+-]pa/ms)")), "-3");
    ASSERT_TRUE(d.requestPage(kInput));
    EXPECT_FLOAT_EQ(other->diffTrigger, -3.0f);
    d.pressButton(kCancelId);
    EXPECT_FLOAT_EQ(other->diffTrigger, -7.0f);
    EXPECT_FLOAT_EQ(s->params.diffTrigger, trigger);
}

TEST(ParamDialog, EscapeWithAnInvalidValueEndsWithoutAReport) {
    auto s = std::make_unique<ParamSetup>();
    // With error boxes on, a check of the bad text would show up as a message. Escape is sent to
    // the very edit that holds it, so the key has to close the dialog without the text being
    // validated on the way.
    s->descriptor.settings.errorBoxes = 1;
    RecordingServices services;
    const auto before = allValues(*s);
    ParamDialog d(nullptr, s->descriptor, services);
    showActive(d);
    typeInto(edit(d, s->row("Frame length (samples)")), "12a");
    QTest::keyClick(edit(d, s->row("Frame length (samples)")), Qt::Key_Escape);
    // Lets queued events run, so that a late report would arrive before the checks.
    QApplication::processEvents();
    EXPECT_EQ(d.result(), QDialog::Rejected);
    EXPECT_EQ(s->descriptor.look.result, kDialogCancel);
    EXPECT_TRUE(services.messages.empty());
    EXPECT_EQ(services.beeps, 0);
    EXPECT_EQ(allValues(*s), before);
}

TEST(ParamDialog, EnterIsGoAndTheButtonsLeaveTheirResults) {
    auto s = std::make_unique<ParamSetup>();
    RecordingServices services;
    // Return pressed inside a line edit counts as Go. The other results come from clicks on the
    // buttons, and the runs share one setup, so a result left by an earlier run must not leak into
    // the next.
    EXPECT_EQ(runWith(*s, services,
                      [&](ParamDialog& d) {
                          QTest::keyClick(edit(d, s->row("Frames")), Qt::Key_Return);
                      }),
              kDialogGo);
    EXPECT_EQ(runWith(*s, services, [](ParamDialog& d) { d.button(kOpenId)->click(); }),
              kDialogOpen);
    EXPECT_EQ(runWith(*s, services, [](ParamDialog& d) { d.button(kOkId)->click(); }), kDialogOk);
    EXPECT_EQ(runWith(*s, services, [](ParamDialog& d) { d.button(kCancelId)->click(); }),
              kDialogCancel);
}

// One case: the buttons a mode shows, from left to right, and those it hides. Together the two
// lists name all six buttons, so a new button belongs in one list of each case.
struct ModeButtons {
    char mode;
    std::vector<int> shown;
    std::vector<int> hidden;
};

class MainWindowMode : public ::testing::TestWithParam<ModeButtons> {};

TEST_P(MainWindowMode, ShowsItsButtons) {
    const ModeButtons c = GetParam();
    auto s = std::make_unique<ParamSetup>();
    s->descriptor.settings.mainWindowMode = c.mode;
    RecordingServices services;
    ParamDialog d(nullptr, s->descriptor, services);
    // isVisible is false for a child of a hidden window, so the dialog has to be up before the
    // buttons are asked.
    d.show();
    for (int id : c.shown) EXPECT_TRUE(d.button(id)->isVisible()) << id;
    for (int id : c.hidden) EXPECT_FALSE(d.button(id)->isVisible()) << id;
    // Left to right in this order.
    for (std::size_t i = 1; i < c.shown.size(); ++i) {
        // Minimize is not part of the button row, so its position is not compared. It comes last
        // in the lists that show it; further forward, it would still be used as the left neighbour
        // of the next button.
        if (c.shown[i] == kMinimizeId) continue;
        EXPECT_LT(d.button(c.shown[i - 1])->x(), d.button(c.shown[i])->x());
    }
    // Holds in mode 'O' too: the button exists there and is merely hidden.
    EXPECT_EQ(d.button(kMinimizeId)->text(), "__");
    d.reject();
}

// 'H' differs from 'O' by the minimize button alone; 'N' has Exit in the place of OK and Cancel.
INSTANTIATE_TEST_SUITE_P(
    Modes, MainWindowMode,
    ::testing::Values(ModeButtons{'O', {kGoId, kOpenId, kOkId, kCancelId}, {kExitId, kMinimizeId}},
                      ModeButtons{'H', {kGoId, kOpenId, kOkId, kCancelId, kMinimizeId}, {kExitId}},
                      ModeButtons{
                          'N', {kGoId, kOpenId, kExitId, kMinimizeId}, {kOkId, kCancelId}}));

TEST(ParamDialog, OnlyModeOKeepsTheDialogOnItsOwner) {
    QWidget owner;
    QPixmap picture(16, 16);
    picture.fill(Qt::red);
    // Gives the owner a real icon. In modes 'H' and 'N' the dialog has no parent, so Qt's fallback
    // to the parent's icon does not reach it and the icon must come some other way.
    owner.setWindowIcon(QIcon(picture));
    for (char mode : {'O', 'H', 'N'}) {
        auto s = std::make_unique<ParamSetup>();
        s->descriptor.settings.mainWindowMode = mode;
        RecordingServices services;
        ParamDialog d(&owner, s->descriptor, services);
        // Modes 'H' and 'N' hide the owner: the dialog stands alone, with its own task-bar entry.
        EXPECT_EQ(d.parentWidget(), mode == 'O' ? &owner : nullptr) << mode;
        EXPECT_FALSE(d.windowIcon().isNull());
        // Application-wide, because window modality would block nothing when the dialog has no
        // parent.
        EXPECT_EQ(d.windowModality(), Qt::ApplicationModal);
        d.reject();
    }
}

TEST(ParamDialog, TheCancelBackupIsATemporaryFileRemovedAfterwards) {
    TempDir tmp;
    // Set before the dialog is built, since the constructor already writes the backup. The backup
    // then lands in a folder of the test's own, where one file is expected.
    ScopedEnv env("TMPDIR", tmp.path.string().c_str());
    auto s = std::make_unique<ParamSetup>();
    RecordingServices services;
    {
        ParamDialog d(nullptr, s->descriptor, services);
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(tmp.path)) {
            names.push_back(e.path().filename().string());
        }
        ASSERT_EQ(names.size(), 1u);
        // rfind with position 0 tries the very start of the name and no other place, so a result
        // of 0 means the name begins with the prefix.
        EXPECT_EQ(names[0].rfind("wss", 0), 0u);
        EXPECT_NE(readFileBytes(tmp.file(names[0])).find("Frame length (samples)=2048"),
                  std::string::npos);
        s->params.frameLength = 999;  // changed while the dialog is up; Cancel puts back the file's
        d.reject();
        // The 999 went straight into the record, so putting back the edited controls alone would
        // miss it.
        EXPECT_EQ(s->params.frameLength, 2048);
    }
    // Checked after the block, once the dialog's destructor has run.
    EXPECT_TRUE(std::filesystem::is_empty(tmp.path));
}

TEST(ParamDialog, ControlTabTurnsThePages) {
    auto s = std::make_unique<ParamSetup>();
    RecordingServices services;
    ParamDialog d(nullptr, s->descriptor, services);
    showActive(d);
    QWidget* frames = d.valueControl(s->row("Frames"));
    frames->setFocus();
    QTest::keyClick(frames, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(s->descriptor.look.currentPage, kDetect);
    // Turning the page takes the old page's controls away, frames included, so the second key goes
    // to whatever has the focus now, or to the dialog if nothing has.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &d, Qt::Key_PageUp,
                    Qt::ControlModifier);
    EXPECT_EQ(s->descriptor.look.currentPage, kInput);
    d.reject();
}

TEST(ParamDialog, HeightFollowsTheTallestPage) {
    auto s = std::make_unique<ParamSetup>();
    RecordingServices services;
    // Page 7 comes after those named in Page. Its ten rows follow the first kParamRows rows of the
    // table, so the last one is kParamRows + 9.
    s->descriptor.look.currentPage = 7;
    ParamDialog d(nullptr, s->descriptor, services);
    const int th = d.textHeight();
    // The "Deconvolution" page (a choice and 9 rows) is the tallest: its last row ends one row
    // pitch above the page bottom, and the dialog is three text heights taller than that bottom.
    const int pitch = static_cast<int>(1.3 * static_cast<int>(1.3 * th));
    const QWidget* last = d.valueControl(kParamRows + 9);  // "Template fit threshold (SD)"
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(d.height(), last->y() + pitch + 3 * th);
    d.reject();
}

TEST(ParamDialog, GeometryRowsChangedAreReported) {
    auto s = std::make_unique<ParamSetup>();
    RecordingServices services;
    // runWith calls runParamDialog, but the outcome wanted here comes from runEditDialog, so the
    // timer is set by hand, once before each call.
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<ParamDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        d->pressButton(kOkId);
    });
    // Accepting the dialog without an edit must not count as a change.
    EXPECT_FALSE(runEditDialog(nullptr, s->descriptor, services).geometryChanged);
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<ParamDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        // The check box exists only while its page is shown, so the page has to be turned before
        // valueControl can find it.
        d->requestPage(kSweep);
        qobject_cast<QCheckBox*>(d->valueControl(s->row("Override Frame Length (~gap free)?")))
            ->setChecked(true);
        d->pressButton(kGoId);
    });
    const EditOutcome outcome = runEditDialog(nullptr, s->descriptor, services);
    EXPECT_TRUE(outcome.geometryChanged);
    EXPECT_EQ(outcome.result, kDialogGo);
}

// Every row says what it does when the pointer rests on it, with its unit and its range.
TEST(ParamDialog, EveryRowHasATooltipWithItsRange) {
    auto s = std::make_unique<ParamSetup>();
    RecordingServices services;
    ParamDialog d(nullptr, s->descriptor, services);
    int rows = 0;
    for (int page = 0; page < s->pages.pageSizes[0]; ++page) {
        d.requestPage(page);
        // Walks the whole table for each page and lets valueControl pick out the rows shown, so
        // the test need not know which page a row is on. A row that no page shows leaves the count
        // short at the end.
        for (int row = 0; row < tableRowCount(s->pages); ++row) {
            QWidget* control = d.valueControl(row);
            if (!control) continue;
            ++rows;
            // A bare range is not enough: "Range: 1 to 120 frame numbers." has exactly 30
            // characters and would fail.
            EXPECT_GT(control->toolTip().size(), 30) << s->table[row].label;
        }
    }
    EXPECT_EQ(rows, tableRowCount(s->pages));
    d.requestPage(kDetect);
    EXPECT_TRUE(d.valueControl(s->row("Differentiation window (ms)"))
                    ->toolTip()
                    .endsWith("Range: 0.1 to 200 ms."));
    d.requestPage(kInput);
    EXPECT_TRUE(
        d.valueControl(s->row("Frames"))->toolTip().endsWith("Range: 1 to 120 frame numbers."));
    d.reject();
}

// The help page has a section for every row, with the text of its tooltip.
TEST(ParamDialog, TheHelpPageDescribesEveryRow) {
    auto s = std::make_unique<ParamSetup>();
    // The macro has to expand to a string literal, as QStringLiteral accepts nothing else.
    QFile file(QStringLiteral(MORVELAN_HELP_PAGE));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString page = QString::fromUtf8(file.readAll());
    // The detector rows have a table of their own, which tableRowCount does not cover, so their
    // labels are added separately.
    ParamEntry detector[kDetectorRows];
    buildDetectorTable(s->params, detector);
    std::vector<std::string> labels;
    for (int row = 0; row < tableRowCount(s->pages); ++row) labels.push_back(s->table[row].label);
    for (const ParamEntry& row : detector) labels.push_back(row.label);
    for (const std::string& label : labels) {
        const char* text = paramHelpText(label);
        // Has to stop the test: a null text would turn into an empty QString, which contains finds
        // in any page, and the check below would pass.
        ASSERT_NE(text, nullptr) << label;
        // The tag is left open so that the page may add something after the label. Label and text
        // are compared in escaped form, so the page has to write its special characters, double
        // quotes included, the way toHtmlEscaped does.
        const QString dt =
            QStringLiteral("<dt>") + QString::fromStdString(label).trimmed().toHtmlEscaped();
        EXPECT_TRUE(page.contains(dt)) << label;
        EXPECT_TRUE(page.contains(QString::fromUtf8(text).toHtmlEscaped())) << label;
    }
}

}  // namespace
}  // namespace mv::test
