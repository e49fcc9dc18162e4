/*
 * Sets up the process before constructing QApplication, then the application shell and the clock
 * window, and finally hands control to the event loop.
 */
#include "shell/failureguard.h"
#include "shell/processsetup.h"
#include "clock/access/accessibility.h"
#include "clock/umontre1.h"

#include <QApplication>

#include <algorithm>
#include <memory>

int main(int argc, char *argv[])
{
    orvanta::prepareProcess();
    // The command line is ignored, Qt's own options included.
    int programNameOnly = std::min(argc, 1);
    QApplication app(programNameOnly, argv);
    if (!orvanta::startApplicationShell())
        return 1;

    // Declared after app, so the window is destroyed before the QApplication its widgets need.
    std::unique_ptr<TFmontre1> window;
    try {
        window = std::make_unique<TFmontre1>();
    } catch (...) {
        orvanta::reportStartupFailure(std::current_exception());
        return 1;
    }
    orvanta::makeAccessible(*window);
    window->show();
    return app.exec();
}
