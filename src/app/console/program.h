// The console program's state: what every program keeps (shell/program_state.h) and the host
// that says what goes wrong before the console's own host exists (the settings read at start).
#pragma once

#include "platform/host.h"
#include "shell/program_state.h"

namespace mv {

struct Program : ProgramState {
    StderrHost startHost;
};

}  // namespace mv
