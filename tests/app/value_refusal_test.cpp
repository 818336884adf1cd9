// Values the program cannot take: --set refuses them with the row and what it takes; a parameter
// file is read as before and each doubtful row is warned of once, naming file, row and value.
#include <gtest/gtest.h>

#include <string>

#include "app/console_fixture.h"
#include "support/temp_dir.h"

namespace mv {
namespace {

using test::ProgramRun;

// One run of the console program, with its input and what must come out. An empty file or kept
// drops that step, while an empty said makes its check stricter.
struct ValueCase {
    const char* name;
    const char* file;  // parameter file given with --params (empty: none)
    const char* args;
    // 2 when an option's value is refused, 0 when the run goes through, with or without a warning.
    int exitCode;
    const char* said;  // part of standard error
    const char* kept;  // part of the parameters saved to standard output (empty: not checked)
};

// The same bad value can come by either route: a threshold of 0 given with --set ends with exit
// code 2, but in a file it gives exit code 0 and a warning. Expected texts ending in "=0: " or
// "=nan: " stop before the reason, so its wording is not tied down.
const ValueCase kValueCases[] = {
    {"SetYesNoText", "", "--set 'Export Scan=abc' --save-params -", 2,
     "\"Export Scan\" takes 1 or 0 (or Y or N)", ""},
    {"SetDetectorYesNoText", "", "--set 'Whiten from quiet stretches?=maybe' --save-params -", 2,
     "\"Whiten from quiet stretches?\" takes 1 or 0 (or Y or N)", ""},
    {"SetYesNoLetter", "", "--set 'Export Scan=N' --save-params -", 0, "", "Export Scan=0"},
    {"SetThresholdZero", "", "--set 'Deconvolution threshold (SD)=0' --save-params -", 2,
     "value refused: Deconvolution threshold (SD)", ""},
    {"SetHugeTemplate", "", "--set 'Template rise tau (ms)=1e30' --save-params -", 2,
     "value refused: Template rise tau (ms)", ""},
    {"SetNanMains", "", "--set 'Mains frequency (Hz, 0: measure)=nan' --save-params -", 2,
     "value refused: Mains frequency", ""},
    {"PlotsBinNan", "", "--plots-bin nan --save-params -", 2, "--plots-bin", ""},
    {"FileYesNoText", "[Parameters]\r\nExport Scan=maybe\r\n", "--save-params -", 0,
     "params.mvl: warning: Export Scan=maybe: not 1 or 0; read as no", "Export Scan=0"},
    {"FileThresholdZero", "[Deconvolution]\r\nDeconvolution threshold (SD)=0\r\n",
     "--save-params -", 0, "params.mvl: warning: Deconvolution threshold (SD)=0: ", ""},
    {"FileNanThreshold", "[Deconvolution]\r\nDeconvolution threshold (SD)=nan\r\n",
     "--save-params -", 0, "warning: Deconvolution threshold (SD)=nan: ", ""},
    {"FileHugeTemplate", "[Deconvolution]\r\nTemplate rise tau (ms)=1e30\r\n", "--save-params -", 0,
     "warning: Template rise tau (ms)=1e30: ", ""},
    {"FileInfiniteMains", "[Deconvolution]\r\nMains frequency (Hz, 0: measure)=inf\r\n",
     "--save-params -", 0, "warning: Mains frequency (Hz, 0: measure)=inf: ", ""},
    {"FileDetectorYesNoLetter", "[Deconvolution]\r\nRemove mains hum?=Y\r\n", "--save-params -", 0,
     "", "Remove mains hum?=1"},
};

class ValueRefusal : public test::ConsoleTest, public ::testing::WithParamInterface<ValueCase> {};

TEST_P(ValueRefusal, SaysWhatTheRowTakes) {
    const ValueCase& c = GetParam();
    std::string args = c.args;
    // A case with file text gets a --params option ahead of its own arguments. The name params.mvl
    // must stay as it is, because some expected warnings contain it.
    if (*c.file) {
        test::writeFileBytes(dir.file("params.mvl"), c.file);
        args = "--params '" + dir.file("params.mvl") + "' " + args;
    }
    const ProgramRun run = morvelan(args);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    if (*c.said) {
        EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
    } else {
        // An accepted value must leave standard error empty, so a stray warning fails the case
        // too.
        EXPECT_EQ(run.err, "");
    }
    if (*c.kept) {
        EXPECT_NE(run.out.find(c.kept), std::string::npos) << run.out;
    }
}

// The case name becomes part of the test's name, so it must be unique and use only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Values, ValueRefusal, ::testing::ValuesIn(kValueCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace mv
