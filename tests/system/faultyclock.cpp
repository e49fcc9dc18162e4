// The clock program with a wall clock that fails where ORVANTA_TEST_FAULT says, for the tests of
// the failure boxes: "startup" as the window is made (the failure the program reports when it can
// have no timer), "tick" at every tick after it (the failure of a window it cannot draw into).
// The rest is app/main.cpp's.

#include "clock/access/accessibility.h"
#include "clock/umontre1.h"
#include "shell/failure.h"
#include "shell/failureguard.h"
#include "shell/processsetup.h"

#include <QApplication>
#include <QDateTime>

#include <algorithm>
#include <memory>

namespace {

TFmontre1::Clock faultyClock(const QByteArray &where)
{
    if (where == "startup") {
        return []() -> QDateTime {
            throw orvanta::EOutOfResources(QStringLiteral("Pas assez de timers disponibles"));
        };
    }
    if (where == "tick") {
        // The window reads the time once as it is made, and at every tick.
        return [made = false]() mutable {
            if (std::exchange(made, true))
                throw orvanta::EOutOfResources(
                    QStringLiteral("Erreur de création de contexte périphérique fenêtre"));
            return QDateTime::currentDateTime();
        };
    }
    return &QDateTime::currentDateTime;
}

} // namespace

int main(int argc, char *argv[])
{
    orvanta::prepareProcess();
    int programNameOnly = std::min(argc, 1);
    QApplication app(programNameOnly, argv);
    if (!orvanta::startApplicationShell())
        return 1;

    std::unique_ptr<TFmontre1> window;
    try {
        window = std::make_unique<TFmontre1>(faultyClock(qgetenv("ORVANTA_TEST_FAULT")));
    } catch (...) {
        orvanta::reportStartupFailure(std::current_exception());
        return 1;
    }
    orvanta::makeAccessible(*window);
    window->show();
    return app.exec();
}
