// Reading a parameter copy back: the values a run could have used come back; a row the dialog
// would refuse, or recording facts no recording can have, name the copy as damaged.
#include "output/param_copy.h"

#include <gtest/gtest.h>

#include <string>

#include "params/detect_params.h"
#include "support/temp_dir.h"

namespace mv {
namespace {

struct CopyCase {
    const char* name;
    const char* key;      // the line starting with it is replaced
    const char* line;     // by this
    const char* damaged;  // the start of the error; empty: read
};

const CopyCase kCopyCases[] = {
    {"AsWritten", "Axes=", "Axes=0", ""},
    {"SweepFrameLength", "Frame length", "Frame length (samples)=40000", ""},
    {"LongFrameList", "Frames=", "Frames=1..20000", ""},
    {"NanTrigger", "Diff. trigger", "Diff. trigger ([+-]pa/ms)=nan", "Diff. trigger"},
    {"TriggerOutOfRange", "Diff. trigger", "Diff. trigger ([+-]pa/ms)=1e30", "Diff. trigger"},
    {"FrameLengthThree", "Frame length", "Frame length (samples)=3", "Frame length"},
    {"FrameLengthHuge", "Frame length", "Frame length (samples)=1e12", "Frame length"},
    {"BadFrameList", "Frames=", "Frames=5..7#", "Frames=5..7#"},
    {"HugeTemplate", "Template rise tau", "Template rise tau (ms)=1e30", "Template rise tau"},
    {"NegativeSamples", "Samples=", "Samples=-9223372036854775808", "Samples="},
    {"FractionalSamples", "Samples=", "Samples=2.5", "Samples="},
    {"NegativeChannel", "Channel=", "Channel=-2147483648", "Channel="},
    {"NanInterval", "Sample interval", "Sample interval (us)=nan", "Sample interval"},
    {"ZeroInterval", "Sample interval", "Sample interval (us)=0", "Sample interval"},
};

class ParamCopyReading : public ::testing::TestWithParam<CopyCase> {};

TEST_P(ParamCopyReading, NamesTheDamagedRow) {
    const CopyCase& c = GetParam();
    DetectParams params;
    params.detector.humRemoval = 'Y';  // so that the detector's section is written
    RecordedOn facts{"cell.abf", 1200000, 0, 1, 50.0f};
    std::string bytes = paramCopyBytes(params, facts);
    const auto at = bytes.find(std::string("\n") + c.key);
    ASSERT_NE(at, std::string::npos) << bytes;
    bytes.replace(at + 1, bytes.find("\r\n", at + 1) - at - 1, c.line);
    test::TempDir dir;
    test::writeFileBytes(dir.file("CELL_params.mvl"), bytes);
    std::string error;
    const std::optional<ParamCopy> copy = readParamCopy(dir.file("CELL_params.mvl"), error);
    if (*c.damaged == '\0') {
        ASSERT_TRUE(copy) << error;
        EXPECT_EQ(copy->facts.samples, 1200000);
        EXPECT_EQ(copy->facts.file, "cell.abf");
    } else {
        EXPECT_FALSE(copy);
        EXPECT_EQ(error.rfind(c.damaged, 0), 0u) << error;
    }
}

INSTANTIATE_TEST_SUITE_P(Copies, ParamCopyReading, ::testing::ValuesIn(kCopyCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace mv
