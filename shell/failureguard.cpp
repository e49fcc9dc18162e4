#include "shell/failureguard.h"

#include "shell/failure.h"
#include "shell/shelllog.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QMetaObject>
#include <QWidget>

#include <utility>

namespace orvanta {

namespace {

// From the failure that is to be shown until its box is answered.
bool g_errorBoxDue = false;
// The failure whose box is queued and not yet open: when the event loop ends first (the window
// closed in the same turn), it is written to stderr instead of being lost.
std::exception_ptr g_waitingForBox;

void writeToStderr(const QString &text) noexcept
{
    try {
        qCWarning(lcShell).noquote() << text;
    } catch (...) {
    }
}

void showHandlerFailure(const std::exception_ptr &failure) noexcept
{
    struct Reset
    {
        ~Reset() { g_errorBoxDue = false; }
    } reset;
    g_waitingForBox = nullptr;
    try {
        const QString text = withEventLoopFullStop(describeFailure(failure).message);
        if (QWidget *grabber = QWidget::mouseGrabber())
            grabber->releaseMouse();

        QMessageBox box(QMessageBox::Critical, applicationTitle(), text, QMessageBox::Ok);
        box.setWindowModality(Qt::ApplicationModal);
        box.exec();
    } catch (...) {
        writeToStderr(QStringLiteral("a failure could not be reported"));
    }
}

void reportFailureLeftAtQuit() noexcept
{
    try {
        if (const std::exception_ptr failure = std::exchange(g_waitingForBox, nullptr)) {
            g_errorBoxDue = false;
            writeToStderr(withEventLoopFullStop(describeFailure(failure).message));
        }
    } catch (...) {
        writeToStderr(QStringLiteral("a failure could not be reported"));
    }
}

} // namespace

QString applicationTitle()
{
    return QStringLiteral("VUDIDO Orvanta");
}

void reportHandlerFailure(std::exception_ptr failure) noexcept
{
    try {
        QCoreApplication *app = QCoreApplication::instance();
        // A failure that comes while a box is due or open would otherwise stack another box on
        // it, or queue one for the moment the user has answered the first.
        if (g_errorBoxDue || !app) {
            writeToStderr(withEventLoopFullStop(describeFailure(failure).message));
            return;
        }
        static const bool reportsAtQuit = [app] {
            QObject::connect(app, &QCoreApplication::aboutToQuit, app, &reportFailureLeftAtQuit);
            return true;
        }();
        Q_UNUSED(reportsAtQuit);
        g_errorBoxDue = QMetaObject::invokeMethod(
            app,
            [failure] {
                // Unless it was reported when the event loop ended.
                if (g_waitingForBox == failure)
                    showHandlerFailure(failure);
            },
            Qt::QueuedConnection);
        if (g_errorBoxDue)
            g_waitingForBox = failure;
        else
            writeToStderr(withEventLoopFullStop(describeFailure(failure).message));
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
