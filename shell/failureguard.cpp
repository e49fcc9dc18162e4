#include "shell/failureguard.h"

#include "shell/failure.h"
#include "shell/shelllog.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QMetaObject>
#include <QWidget>

namespace orvanta {

Q_LOGGING_CATEGORY(lcShell, "orvanta")

namespace {

// From the failure that is to be shown until its box is answered.
bool g_errorBoxDue = false;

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
        g_errorBoxDue = QMetaObject::invokeMethod(
            app, [failure] { showHandlerFailure(failure); }, Qt::QueuedConnection);
        if (!g_errorBoxDue)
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
