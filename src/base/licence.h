// The program's licence, as both programs state it (--version, the About box).
#pragma once

namespace mv {

inline constexpr const char* kLicenceName = "GPL-3.0-or-later";

// The lines that follow "<program> <version>" in --version, as GNU programs word them (no final
// line end).
inline constexpr const char* kLicenceNotice =
    "License GPL-3.0-or-later: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>.\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.";

}  // namespace mv
