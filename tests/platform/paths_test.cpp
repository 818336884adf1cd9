/*
 * Checks the default folders, which are worked out from environment variables, and the cutting of
 * a path into folder and file name.
 */
#include "platform/paths.h"
#include "base/path_names.h"

#include <gtest/gtest.h>

#include <string>

#include "support/scoped_env.h"

namespace mv {
namespace {

using test::ScopedEnv;

TEST(Paths, ConfigAndDefaultDirectories) {
    ScopedEnv home("HOME", "/home/ann");
    {
        ScopedEnv xdg("XDG_CONFIG_HOME", "/etc/xdg-ann");
        EXPECT_EQ(configDirectory(), "/etc/xdg-ann/morvelan");
        EXPECT_EQ(settingsFilePath(), "/etc/xdg-ann/morvelan/MORVELAN.ini");
    }
    // Unset, empty and relative values all fall back to .config under HOME. The cast gives the
    // braced list one element type, which nullptr beside string literals would not.
    for (const char* unusable : {static_cast<const char*>(nullptr), "", "relative/dir"}) {
        ScopedEnv xdg("XDG_CONFIG_HOME", unusable);
        EXPECT_EQ(configDirectory(), "/home/ann/.config/morvelan");
        EXPECT_EQ(settingsFilePath(), "/home/ann/.config/morvelan/MORVELAN.ini");
    }
    EXPECT_EQ(defaultDataDirectory(), "/home/ann/lab");
    EXPECT_EQ(defaultParamDirectory(), "/home/ann/labparms");
}

// Both "/top" and "plain.mvl" have nothing before the cut, so only `found` tells a file in the
// root from a bare name.
TEST(Paths, CutsAtTheLastSlashOrBackslash) {
    struct Case {
        const char* path;
        const char* before;
        bool found;
        const char* after;
    };
    const Case cases[] = {
        {"/home/ann/lab/cell1.mvl", "/home/ann/lab", true, "cell1.mvl"},
        {"c:\\labparms\\slice.mvl", "c:\\labparms", true, "slice.mvl"},
        {"c:\\lab/mixed\\x.abf", "c:\\lab/mixed", true, "x.abf"},
        {"/home/ann/lab/", "/home/ann/lab", true, ""},
        {"/top", "", true, "top"},
        {"plain.mvl", "", false, "plain.mvl"},
        {"", "", false, ""},
    };
    for (const auto& c : cases) {
        // Starts as the opposite of the expected answer, so the check fails unless the call sets
        // it.
        bool found = !c.found;
        EXPECT_EQ(beforeLastSeparator(c.path, &found), c.before) << c.path;
        EXPECT_EQ(found, c.found) << c.path;
        EXPECT_EQ(afterLastSeparator(c.path), c.after) << c.path;
    }
}

}  // namespace
}  // namespace mv
