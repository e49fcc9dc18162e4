#include "shell/processsetup.h"

#include "shell/scalefactors.h"
#include "shell/shelllog.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QList>
#include <QSocketNotifier>
#include <QString>
#include <QTimer>

#include <atomic>
#include <cerrno>
#include <cfenv>
#include <cstdlib>
#include <optional>

#if defined(Q_OS_UNIX)
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace orvanta {

namespace {

struct HeldMessage
{
    QtMsgType type;
    QByteArray category;
    QString text;
};

QtMessageHandler g_previousHandler = nullptr;
bool g_holdingMessages = false;
QList<HeldMessage> g_heldMessages;

void startupMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtFatalMsg && g_holdingMessages) {
        // Qt's own text runs over many lines; the warning that came before it names the cause.
        QString cause = text.section(u'\n', 0, 0);
        for (const HeldMessage &m : std::as_const(g_heldMessages)) {
            if (m.text.contains(QLatin1String("display"), Qt::CaseInsensitive))
                cause = m.text.section(u'\n', 0, 0);
        }
        if (qEnvironmentVariableIsEmpty("DISPLAY")
            && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
            cause = QStringLiteral("neither DISPLAY nor WAYLAND_DISPLAY is set");
        // Qt passes no message raised inside a handler on to the handlers, so this one goes
        // straight to the next handler, under the shell's category.
        if (g_previousHandler && lcShell().isCriticalEnabled()) {
            const QMessageLogContext shell(nullptr, 0, nullptr, lcShell().categoryName());
            g_previousHandler(QtCriticalMsg, shell,
                              QStringLiteral("cannot open the display: %1").arg(cause.trimmed()));
        }
        std::fflush(stderr);
        std::_Exit(1);
    }
    if (g_holdingMessages) {
        g_heldMessages.append({type, QByteArray(context.category), text});
        return;
    }
    if (g_previousHandler)
        g_previousHandler(type, context, text);
}

#if defined(Q_OS_UNIX)
// Until an event loop can hear the signal pipe (before it runs, or while start-up is blocked in
// a time zone file that is a fifo or a D-Bus call that never returns), a termination signal ends
// the process at once: there is nothing to close yet that the system does not.
std::atomic<bool> g_loopHears = false;
std::atomic<bool> g_exitAsked = false;
static_assert(std::atomic<bool>::is_always_lock_free);
int g_signalPipe[2] = {-1, -1};

// Once the loop hears signals, the clean exit takes milliseconds (about a second under valgrind,
// its leak check included). A main thread still busy five times that long is blocked (on an X
// server that stopped answering, say): the alarm ends it. A second signal ends it at once, but a
// session logging out sends only one.
constexpr unsigned kCleanExitSeconds = 5;

extern "C" void onTerminationSignal(int)
{
    const int savedErrno = errno;
    if (!g_loopHears.load() || g_exitAsked.exchange(true))
        ::_exit(0);
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(g_signalPipe[1], &byte, 1);
    ::alarm(kCleanExitSeconds);
    errno = savedErrno;
}

extern "C" void onCleanExitOverdue(int)
{
    ::_exit(0);
}

void endOnTerminationSignals()
{
    struct sigaction action = {};
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    action.sa_handler = onTerminationSignal;
    sigset_t ours;
    sigemptyset(&ours);
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        ::sigaction(signal, &action, nullptr);
        sigaddset(&ours, signal);
    }
    action.sa_handler = onCleanExitOverdue;
    ::sigaction(SIGALRM, &action, nullptr);
    sigaddset(&ours, SIGALRM);
    // A mask inherited from the parent would leave them pending for ever.
    ::sigprocmask(SIG_UNBLOCK, &ours, nullptr);
}

void watchTerminationSignals()
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) != 0)
        return;
    ::fcntl(g_signalPipe[1], F_SETFL, O_NONBLOCK);

    auto *notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, qApp, [] {
        char byte;
        [[maybe_unused]] const auto read = ::read(g_signalPipe[0], &byte, 1);
        // Leaves every running event loop, an error box's included; nothing is shown.
        QCoreApplication::exit(0);
    });
    // A zero-time timer fires once an event loop dispatches; when the last one is left, nothing
    // reads the pipe any more.
    QTimer::singleShot(0, qApp, [] { g_loopHears = true; });
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] { g_loopHears = false; });
}
#endif

// Placement, stacking and the outer-size rule need X11, so in a Wayland session the window goes
// through XWayland whenever there is an X display, even where Qt's Wayland plugin is installed.
// A platform the user names stands; with no X display, Qt chooses.
void choosePlatform()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
}

std::optional<QString> environmentValue(const char *name)
{
    if (!qEnvironmentVariableIsSet(name))
        return std::nullopt;
    return qEnvironmentVariable(name);
}

// Qt reads its scale settings as it creates the application object; one it cannot draw at goes
// before that, with a warning.
void dropUnusableScaleSettings()
{
    const ScaleSettingsVerdict verdict = checkScaleSettings(
        environmentValue("QT_SCALE_FACTOR"), environmentValue("QT_SCREEN_SCALE_FACTORS"));
    if (verdict.dropScaleFactor)
        qunsetenv("QT_SCALE_FACTOR");
    if (verdict.dropScreenScaleFactors)
        qunsetenv("QT_SCREEN_SCALE_FACTORS");
    for (const QString &warning : verdict.warnings)
        qCWarning(lcShell).noquote() << warning;
}

} // namespace

void prepareProcess()
{
#if defined(Q_OS_UNIX)
    endOnTerminationSignals();
#endif
    std::fesetround(FE_TONEAREST);
    choosePlatform();
    dropUnusableScaleSettings();
    // A tick sends the X server a few small rectangles. Through shared memory each one is
    // answered by a completion event that wakes the program a second time every second; sent
    // inline, they cost the server no more.
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");
    // How task bars tie the window to the installed desktop entry and its icon: the class part of
    // WM_CLASS (StartupWMClass) on X11, whatever the executable is called, and the app id on
    // Wayland. Both must match packaging/.
    QCoreApplication::setApplicationName(QStringLiteral("orvanta"));
    QGuiApplication::setDesktopFileName(QStringLiteral("example.vudido.Orvanta"));
    g_previousHandler = qInstallMessageHandler(startupMessageHandler);
    g_holdingMessages = true;
}

void startApplicationShell()
{
    g_holdingMessages = false;
    const QList<HeldMessage> held = std::exchange(g_heldMessages, {});
    for (const HeldMessage &m : held)
        startupMessageHandler(
            m.type, QMessageLogContext(nullptr, 0, nullptr, m.category.constData()), m.text);
#if defined(Q_OS_UNIX)
    watchTerminationSignals();
#endif
}

} // namespace orvanta
