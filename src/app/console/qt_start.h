// The Qt application object the console needs before it draws on a raster canvas (frame
// pictures, the injection check's picture): fonts need a QGuiApplication.
#pragma once

namespace mv {

// Creates the QGuiApplication once, on the offscreen platform unless QT_QPA_PLATFORM names
// another, and puts the numeric locale back to C, which the application object changed to the
// user's (a second guard: the program's number conversions ignore the locale anyway). It lives
// until the program ends. Main thread only, before any other thread draws. Returns false when a
// plain QCoreApplication exists, under which text cannot be drawn.
bool startGuiApplication();

}  // namespace mv
