/*
 * Turns caught exceptions into text and shows them in modal error boxes, falling back to stderr
 * when a handler's box is already open or when reporting itself throws.
 */
#include "failureguard.h"

#include "failure.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QWidget>

#include <cstdio>

namespace orvanta {

namespace {

// True while reportHandlerFailure runs its box, whose nested event loop can deliver events to
// handlers that fail in turn.
bool g_errorBoxOpen = false;

void writeToStderr(const QString &text) noexcept
{
    std::fprintf(stderr, "orvanta: %s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
}

} // namespace

QString applicationTitle()
{
    return QStringLiteral("VUDIDO Orvanta");
}

void reportHandlerFailure(std::exception_ptr failure) noexcept
{
    try {
        const QString text = withEventLoopFullStop(describeFailure(failure).message);
        if (g_errorBoxOpen) {
            writeToStderr(text);
            return;
        }
        // A widget still grabbing the mouse would receive the clicks meant for the box.
        if (QWidget *grabber = QWidget::mouseGrabber())
            grabber->releaseMouse();

        g_errorBoxOpen = true;
        // Clears the flag on every way out, even if the box throws; left set, it would send all
        // later failures to stderr.
        struct Reset { ~Reset() { g_errorBoxOpen = false; } } reset;
        QMessageBox box(QMessageBox::Critical, applicationTitle(), text, QMessageBox::Ok);
        box.setWindowModality(Qt::ApplicationModal);
        box.exec();
    } catch (...) {
        writeToStderr(QStringLiteral("a failure could not be reported"));
    }
}

void reportStartupFailure(std::exception_ptr failure) noexcept
{
    try {
        const FailureDescription d = describeFailure(failure);
        const QString module = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
        const QString text = startupFailureText(d.kindName, module, d.address, d.message);
        QMessageBox box(QMessageBox::Critical, QStringLiteral("Erreur de l'application"), text,
                        QMessageBox::Ok);
        box.setWindowModality(Qt::ApplicationModal);
        box.exec();
    } catch (...) {
        writeToStderr(QStringLiteral("start-up failed"));
    }
}

} // namespace orvanta
