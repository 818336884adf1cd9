// The console's quality commands: --suggest (trigger from the noise, optionally saved with
// --save-params) and --validate (injection check, with --events and --seed).
#pragma once

#include <CLI/CLI.hpp>

#include <cstdint>
#include <string>

#include "app/console/program.h"

namespace mv {

struct QualityOptions {
    std::string suggestFile;
    std::string validateFile;
    int events = 0;
    uint32_t seed = 1;
    std::string outputDirectory;  // --outdir: where the injection check's report goes
    bool requested() const { return !suggestFile.empty() || !validateFile.empty(); }
};

void addQualityOptions(CLI::App& app, QualityOptions& options);

// Runs the command with the parameters in effect (the program's record, through its dialog
// descriptor when --save-params writes them). Returns the
// exit status: 0 done, 1 failed (message on standard error, nothing written), 2 both commands
// given.
int runQualityCommand(Program& program, const QualityOptions& options,
                      const std::string& saveParams);

}  // namespace mv
