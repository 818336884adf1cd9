// The console program run as a user runs it, for every test that starts it: a home and
// configuration directory of the test's choosing, standard output and standard error captured
// through files in a scratch directory.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "support/temp_dir.h"

namespace mv::test {

struct ProgramRun {
    int exitCode = -1;
    std::string out;
    std::string err;  // empty when merged into `out`
};

struct ProgramEnv {
    std::string home;
    std::string config;      // XDG_CONFIG_HOME
    std::string scratch;     // where the captured output goes
    std::string workingDir;  // started there when not empty
    bool mergeErr = false;   // standard error into `out`, in the order written
    // More variables for the program's environment ("LC_ALL=de_DE.UTF-8 ..."), empty for none.
    std::string environment = "";
};

// Runs the program with `args` (already quoted where needed for the shell).
inline ProgramRun runProgram(const ProgramEnv& env, const std::string& args) {
    const std::string out = env.scratch + "/stdout", err = env.scratch + "/stderr";
    std::string command;
    if (!env.workingDir.empty()) command = "cd '" + env.workingDir + "' && ";
    command += "env HOME='" + env.home + "' XDG_CONFIG_HOME='" + env.config + "' " +
               env.environment + " '" + MORVELAN_BINARY + "' " + args + " >'" + out + "' " +
               (env.mergeErr ? std::string("2>&1") : "2>'" + err + "'");
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, readFileBytes(out),
            env.mergeErr ? std::string() : readFileBytes(err)};
}

}  // namespace mv::test
