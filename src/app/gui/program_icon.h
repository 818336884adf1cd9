// The program's icon, drawn like the installed scalable icon (a current trace with one inward
// event, marked), for the window and its dialogs.
#pragma once

#include <QIcon>

namespace mv {

QIcon programIcon();

}  // namespace mv
