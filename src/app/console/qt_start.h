// The Qt application object the console needs before it draws on a raster canvas (frame
// pictures, the injection check's picture): fonts need a QGuiApplication.
#pragma once

namespace mv {

// Creates the QGuiApplication once, on the offscreen platform unless QT_QPA_PLATFORM names
// another, and puts the numeric locale back to C, which the application object changed to the
// user's (a second guard: the program's number conversions ignore the locale anyway). It lives
// until the program ends. Qt's own warnings are kept off standard error (unless QT_LOGGING_RULES
// asks for Qt's messages); its critical and fatal ones are printed as "morvelan: Qt: ...". Main
// thread only, before any other thread draws. Returns false when a plain QCoreApplication
// exists, under which text cannot be drawn.
bool startGuiApplication();

}  // namespace mv
