#include "failureguard.h"
#include "processsetup.h"
#include "umontre1.h"

#include <QApplication>

#include <memory>

int main(int argc, char *argv[])
{
    orvanta::prepareProcess();
    QApplication app(argc, argv);
    orvanta::startApplicationShell();

    std::unique_ptr<TFmontre1> window;
    try {
        window = std::make_unique<TFmontre1>();
    } catch (...) {
        orvanta::reportStartupFailure(std::current_exception());
        return 1;
    }
    window->show();
    return app.exec();
}
