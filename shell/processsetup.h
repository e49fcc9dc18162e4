#pragma once

namespace orvanta {

// Before the application object exists: termination signals that end the process at once, the
// floating-point mode the dial arithmetic relies on, Qt's X11 platform whenever an X display is
// there (XWayland in a Wayland session) unless QT_QPA_PLATFORM names one, scale settings Qt
// cannot draw at dropped with a warning, the names that tie the window to its desktop entry, and
// a message handler that turns Qt's fatal start-up errors (no display, the X server refusing the
// connection, too little memory) into one line on stderr and exit code 1 instead of an abort.
void prepareProcess();

// Once the application object exists: false, after one line on stderr, when the platform has no
// screen to show a window on. Otherwise releases Qt's messages held back during its construction,
// and makes SIGTERM, SIGHUP and SIGINT (log-off, shut-down, Ctrl+C) end the event loop, nested
// ones included, with exit code 0, as soon as one runs.
bool startApplicationShell();

} // namespace orvanta
