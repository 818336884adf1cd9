// The part of the console's --help after the options: an example for each option and the names
// of the result files.
#pragma once

#include <string>

namespace mv {

std::string consoleHelpFooter();

}  // namespace mv
