// The program's single instance of the shell's state.
#include "shell/shell_state.h"

namespace mv {

ShellState gShell;

}  // namespace mv
