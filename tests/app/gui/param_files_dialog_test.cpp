// Read and Save through the file choosers, and the parameter-file folder.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>

#include "app/gui/dialogs/param_dialogs.h"
#include "dialog_fixture.h"
#include "support/temp_dir.h"

namespace mv::test {
namespace {

namespace fs = std::filesystem;

// Runs saving, reading and folder preparation with RecordingServices in place of the file chooser
// and the message boxes: answer is the path the chooser gives back, and an empty one means the
// user cancelled. Its requests and messages add up during a test, so later checks index them by
// call order. The functions return 1 when the work was done and 0 when it was cancelled or failed.
// The folder and the current file name live in the descriptor, where one call leaves them for the
// next.
TEST(ParamFiles, SaveAddsTheExtensionAndReadBringsTheValuesBack) {
    TempDir dir;
    auto s = std::make_unique<ParamSetup>();
    s->descriptor.settings.paramDirectory = dir.file("labparms");
    RecordingServices services;
    ASSERT_EQ(prepareParamFiles(s->descriptor, services), 1);
    EXPECT_TRUE(fs::is_directory(dir.file("labparms")));

    // Values go into the file as text, so this one comes back as 3.142 in the check further down.
    s->params.startLevelPct = 3.14159f;
    std::strcpy(s->params.frameList, "1..10,12..20,25..40,X30..35");
    s->params.autoScaleMode = 'F';
    s->params.showAxes = 'Y';
    // Has no extension. The answer does not pass through a real chooser that would apply the
    // default suffix, so saveParamFile must add it.
    services.answer = QString::fromStdString(dir.file("labparms/slice3"));
    ASSERT_EQ(saveParamFile(nullptr, s->descriptor, services), 1);
    ASSERT_EQ(services.requests.size(), 1u);
    const ParamFileRequest& save = services.requests[0];
    EXPECT_TRUE(save.save);
    EXPECT_EQ(save.filter, "MORVELAN Files (*.MVL)");
    EXPECT_EQ(save.pattern, "*.mvl");
    EXPECT_EQ(save.defaultSuffix, "mvl");
    EXPECT_EQ(save.directory.toStdString(), dir.file("labparms"));
    EXPECT_TRUE(save.proposedName.isEmpty());
    EXPECT_TRUE(fs::exists(dir.file("labparms/slice3.mvl")));
    EXPECT_EQ(s->descriptor.look.currentFileName, "slice3");

    // A second setup with a record of its own, so the values checked below must have come from the
    // file.
    auto other = std::make_unique<ParamSetup>();
    other->descriptor.settings.paramDirectory = dir.file("labparms");
    services.answer = QString::fromStdString(dir.file("labparms/slice3.mvl"));
    ASSERT_EQ(readParamFile(nullptr, other->descriptor, services), 1);
    EXPECT_FALSE(services.requests[1].save);
    EXPECT_FLOAT_EQ(other->params.startLevelPct, 3.142f);
    EXPECT_STREQ(other->params.frameList, "1..10,12..20,25..40,X30..35");
    EXPECT_EQ(other->params.autoScaleMode, 'F');
    EXPECT_EQ(other->params.showAxes, 'Y');
    EXPECT_EQ(other->descriptor.look.currentFileName, "slice3");

    // The next Save offers the name last read or saved.
    services.answer.clear();
    // The empty answer cancels this save, but its request is still recorded: it is the third,
    // after the save and the read.
    EXPECT_EQ(saveParamFile(nullptr, other->descriptor, services), 0);
    EXPECT_EQ(services.requests[2].proposedName, "slice3");
}

TEST(ParamFiles, ACancelledChooserChangesNothing) {
    TempDir dir;
    auto s = std::make_unique<ParamSetup>();
    s->descriptor.settings.paramDirectory = dir.path.string();
    s->descriptor.look.currentFileName = "old";
    RecordingServices services;
    // No answer was set, so both calls end at the chooser.
    EXPECT_EQ(readParamFile(nullptr, s->descriptor, services), 0);
    EXPECT_EQ(saveParamFile(nullptr, s->descriptor, services), 0);
    EXPECT_EQ(s->descriptor.look.currentFileName, "old");
    EXPECT_TRUE(fs::is_empty(dir.path));
    EXPECT_TRUE(services.messages.empty());
}

TEST(ParamFiles, ReadingAMissingFileIsReportedAndKeepsTheName) {
    TempDir dir;
    auto s = std::make_unique<ParamSetup>();
    s->descriptor.settings.paramDirectory = dir.path.string();
    RecordingServices services;
    // The chooser's answer names a file that does not exist. The read returns 0 as after a cancel,
    // but this time with a message.
    services.answer = QString::fromStdString(dir.file("gone.mvl"));
    EXPECT_EQ(readParamFile(nullptr, s->descriptor, services), 0);
    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_EQ(services.messages[0].caption, "Error");
    EXPECT_TRUE(services.messages[0].text.contains("gone.mvl"));
    // A failed read must not set the name, or the next Save would offer a file that was not read.
    EXPECT_TRUE(s->descriptor.look.currentFileName.empty());
}

TEST(ParamFiles, TheChoosersStartInTheNearestExistingFolder) {
    TempDir dir;
    auto s = std::make_unique<ParamSetup>();
    // None of the three folders exists and the path ends in a slash; the search upwards has to get
    // past both to reach the temporary folder.
    s->descriptor.settings.paramDirectory = dir.file("a/b/c/");
    RecordingServices services;
    readParamFile(nullptr, s->descriptor, services);
    EXPECT_EQ(services.requests.at(0).directory.toStdString(), dir.path.string());
    // The setting itself moves to the folder found, even though the chooser was cancelled.
    EXPECT_EQ(s->descriptor.settings.paramDirectory, dir.path.string());
}

TEST(ParamFiles, AFolderThatCannotBeMadeIsReported) {
    TempDir dir;
    auto s = std::make_unique<ParamSetup>();
    // The parent is missing too. In the first test just the last folder of the path had to be
    // made; here that is not enough, and the call must fail.
    s->descriptor.settings.paramDirectory = dir.file("missing/labparms");
    RecordingServices services;
    EXPECT_EQ(prepareParamFiles(s->descriptor, services), 0);
    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_EQ(services.messages[0].caption, "Exiting on error");
    EXPECT_EQ(services.messages[0].text, "Could not create parameter file space");
    // An existing folder is no error.
    s->descriptor.settings.paramDirectory = dir.path.string();
    EXPECT_EQ(prepareParamFiles(s->descriptor, services), 1);
    // Messages add up, so a count still at one means the second call reported nothing.
    EXPECT_EQ(services.messages.size(), 1u);
}

}  // namespace
}  // namespace mv::test
