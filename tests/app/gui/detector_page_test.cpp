// The parameter dialog's "Deconvolution" page: the [Deconvolution] rows edited like the others,
// written to their own section of a parameter file, put back by Cancel.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>

#include "app/gui/dialogs/param_dialog.h"
#include "app/gui/dialogs/param_dialogs.h"
#include "dialog_fixture.h"
#include "params/detector_table.h"
#include "params/param_files.h"
#include "shell/settings.h"
#include "support/temp_dir.h"

namespace mv::test {
namespace {

constexpr int kDeconvolutionPage = 7;  // after the seven pages of the table
// Rows of the page, in the dialog's numbering (after the table's 52).
constexpr int kMethodRow = kParamRows + 0;
// With 52 table rows before it, hum removal is row 59 and the mains frequency row 60.
constexpr int kHumRow = kParamRows + 7;
constexpr int kMainsRow = kParamRows + 8;

// Runs the dialog modally and lets act play the user. runParamDialog blocks in its own event loop,
// so the action is queued beforehand with a zero timer and fires once that loop runs. The captures
// by reference stay valid because this function is still waiting at that time. act has to finish
// by pressing a button that closes the dialog, otherwise the call does not return.
int runWith(ParamSetup& s, RecordingServices& services, std::function<void(ParamDialog&)> act) {
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<ParamDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        act(*dialog);
    });
    return runParamDialog(nullptr, s.descriptor, services);
}

// On the page: "Both", hum removal on, mains 60 Hz.
void editDetectorPage(ParamDialog& d) {
    ASSERT_TRUE(d.requestPage(kDeconvolutionPage));
    ASSERT_NE(d.valueControl(kMethodRow), nullptr);
    QRadioButton* both = nullptr;
    // The choices are told apart by caption alone, so "Both" has to stay unique among the dialog's
    // radio buttons; with duplicates the last one found would be clicked.
    for (auto* option : d.findChildren<QRadioButton*>()) {
        if (option->text() == "Both") both = option;
    }
    ASSERT_NE(both, nullptr);
    both->click();
    auto* hum = qobject_cast<QCheckBox*>(d.valueControl(kHumRow));
    ASSERT_NE(hum, nullptr);
    EXPECT_EQ(hum->text(), "Remove mains hum?");
    // A click toggles the box, so this switches hum removal on only because it starts as 'N'.
    hum->click();
    typeInto(d.valueControl(kMainsRow), "60");
}

// Cuts one section out of a file's text, from its "[name]" header up to the next line that starts
// with a bracket, or to the end. For "[A]\nx=1\n[B]\ny=2\n" and the name A, the next header's line
// break is at 7, so 8 characters are returned, including that line break. A missing section gives
// an empty string.
std::string sectionOf(const std::string& bytes, const std::string& name) {
    const std::size_t at = bytes.find("[" + name + "]");
    if (at == std::string::npos) return {};
    const std::size_t end = bytes.find("\n[", at + 1);
    return bytes.substr(at, end == std::string::npos ? std::string::npos : end + 1 - at);
}

TEST(DetectorPage, ok_writes_the_section_and_leaves_parameters_as_they_were) {
    auto s = std::make_unique<ParamSetup>();
    const std::string before = paramSectionBytes(kParamSection, s->settings);
    EXPECT_EQ(sectionOf(before, kDetectorSection), "");  // the defaults: no section at all
    RecordingServices services;
    const int result = runWith(*s, services, [](ParamDialog& d) {
        showActive(d);
        editDetectorPage(d);
        // OK is pressed while the mains box still has the focus, so this also covers taking over a
        // value that was typed but not yet left.
        d.pressButton(kOkId);
    });
    EXPECT_EQ(result, kDialogOk);
    EXPECT_TRUE(services.messages.empty());
    EXPECT_EQ(s->params.detector.method, kDetectBoth);
    EXPECT_EQ(s->params.detector.humRemoval, 'Y');
    EXPECT_EQ(s->params.detector.mainsHz, 60.0f);

    TempDir dir;
    const std::string file = dir.file("cell.mvl");
    ASSERT_GT(writeParamSection(kParamSection, s->settings, file), 0);
    const std::string written = readFileBytes(file);
    // Only the parameter section is compared, since the file as a whole has now gained a second
    // section.
    EXPECT_EQ(sectionOf(written, kParamSection), sectionOf(before, kParamSection));
    const std::string detector = sectionOf(written, kDetectorSection);
    // The key lists the choices by name, while the stored value is the letter of the chosen one, B
    // for "Both".
    EXPECT_NE(detector.find("Detector:Derivative,Template deconvolution,Both,Template fit,All three=B"), std::string::npos)
        << detector;
    EXPECT_NE(detector.find("Remove mains hum?=1"), std::string::npos) << detector;
    EXPECT_NE(detector.find("Mains frequency (Hz, 0: measure)=60"), std::string::npos) << detector;
    EXPECT_EQ(sectionOf(written, kParamSection).find("Remove mains hum?"), std::string::npos);
}

TEST(DetectorPage, cancel_puts_every_row_back) {
    auto s = std::make_unique<ParamSetup>();
    const std::string before = paramSectionBytes(kParamSection, s->settings);
    RecordingServices services;
    const int result = runWith(*s, services, [](ParamDialog& d) {
        showActive(d);
        editDetectorPage(d);
        // Without this page change the edits might never reach the parameters, and Cancel would
        // have nothing to undo.
        ASSERT_TRUE(d.requestPage(0));  // the page's values are read back on leaving it
        d.pressButton(kCancelId);
    });
    EXPECT_EQ(result, kDialogCancel);
    EXPECT_EQ(s->params.detector.method, kDetectDerivative);
    EXPECT_EQ(s->params.detector.humRemoval, 'N');
    // Comparing the whole output also shows that no detector section is left behind.
    EXPECT_EQ(paramSectionBytes(kParamSection, s->settings), before);
}

// The page's values are checked as every page's: a mains frequency beyond its range is refused.
TEST(DetectorPage, refuses_a_mains_frequency_out_of_range) {
    auto s = std::make_unique<ParamSetup>();
    RecordingServices services;
    // The page is chosen before the dialog is constructed, so it opens there without a page
    // request.
    s->descriptor.look.currentPage = kDeconvolutionPage;
    ParamDialog d(nullptr, s->descriptor, services);
    showActive(d);
    typeInto(d.valueControl(kMainsRow), "100");
    // Leaving the box triggers the check, so the focus moves to another row of the same page.
    moveFocus(d.valueControl(kParamRows + 1));
    EXPECT_EQ(d.markedRow(), kMainsRow);
    // The refused 100 is not stored; the parameter keeps its default of 50.
    EXPECT_EQ(s->params.detector.mainsHz, 50.0f);
    d.reject();
}

}  // namespace
}  // namespace mv::test
