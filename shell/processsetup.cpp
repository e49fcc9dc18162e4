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
#include <cstring>
#include <optional>
#include <utility>

#if defined(Q_OS_UNIX)
#include <csignal>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>
#endif
#include <xcb/xcb.h>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#endif

namespace orvanta {

namespace {

struct HeldMessage
{
    QtMsgType type;
    // Messages without a category (qErrnoWarning's) are printed without one.
    std::optional<QByteArray> category;
    QString text;
};

QtMessageHandler g_previousHandler = nullptr;
bool g_holdingMessages = false;
QList<HeldMessage> g_heldMessages;

// One line under the shell's category. Qt passes no message raised inside a handler on to the
// handlers, so it goes straight to the next handler.
void sayCannotOpenDisplay(const QString &cause)
{
    if (g_previousHandler && lcShell().isCriticalEnabled()) {
        const QMessageLogContext shell(nullptr, 0, nullptr, lcShell().categoryName());
        g_previousHandler(QtCriticalMsg, shell,
                          QStringLiteral("cannot open the display: %1").arg(cause.trimmed()));
    }
    std::fflush(stderr);
}

#if defined(Q_OS_UNIX)
// What the libraries under Qt write straight to stderr while the platform starts (libxcb writes
// the X server's refusal there, unasked), kept in memory: a failing start then says one line, and
// a good one passes it on unchanged.
struct HeldStderr
{
    int real = -1;
    int held = -1;
};
HeldStderr g_heldStderr;

void holdStderr()
{
    std::fflush(stderr);
    const int real = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    if (real < 0)
        return;
    const int held = ::memfd_create("orvanta-stderr", MFD_CLOEXEC);
    if (held < 0 || ::dup2(held, STDERR_FILENO) < 0) {
        if (held >= 0)
            ::close(held);
        ::close(real);
        return;
    }
#if defined(__SANITIZE_ADDRESS__)
    // A sanitizer's report in the meantime must not stay in memory with the process it ended.
    __sanitizer_set_report_fd(reinterpret_cast<void *>(static_cast<intptr_t>(real)));
#endif
    g_heldStderr = {real, held};
}

QByteArray releaseStderr()
{
    const HeldStderr h = std::exchange(g_heldStderr, {});
    if (h.real < 0)
        return {};
    std::fflush(stderr);
    ::dup2(h.real, STDERR_FILENO);
    ::close(h.real);
#if defined(__SANITIZE_ADDRESS__)
    __sanitizer_set_report_fd(reinterpret_cast<void *>(static_cast<intptr_t>(STDERR_FILENO)));
#endif
    QByteArray text;
    char buffer[4096];
    for (off_t at = 0;;) {
        const ssize_t n = ::pread(h.held, buffer, sizeof buffer, at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        text.append(buffer, n);
        at += n;
    }
    ::close(h.held);
    return text;
}

void passOnToStderr(const QByteArray &text)
{
    for (qsizetype done = 0; done < text.size();) {
        const ssize_t n =
            ::write(STDERR_FILENO, text.constData() + done, size_t(text.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        done += n;
    }
}

// Qt's X11 platform with its libraries maps about 7 MB; a process that cannot have 16 MB more
// could not load it. The system's words for it, when that is so.
std::optional<QString> memoryShortage()
{
    constexpr size_t kPlatformNeeds = size_t(16) << 20;
    void *room =
        ::mmap(nullptr, kPlatformNeeds, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (room != MAP_FAILED) {
        ::munmap(room, kPlatformNeeds);
        return std::nullopt;
    }
    QString why = QString::fromLocal8Bit(std::strerror(errno));
    rlimit limit = {};
    if (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        why += QStringLiteral(" (the address space is limited to %1 MB)")
                   .arg(quint64(limit.rlim_cur) >> 20);
    return why;
}
#else
void holdStderr() {}
QByteArray releaseStderr()
{
    return {};
}
void passOnToStderr(const QByteArray &) {}
std::optional<QString> memoryShortage()
{
    return std::nullopt;
}
#endif

// The reason the X server of DISPLAY gives for refusing a connection (a wrong or missing
// XAUTHORITY), which libxcb writes to stderr and does not return: a connection of our own, tried
// with stderr held.
std::optional<QString> xServerRefusal()
{
    holdStderr();
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    const bool failed = xcb_connection_has_error(connection) != 0;
    xcb_disconnect(connection);
    const QString said = QString::fromLocal8Bit(releaseStderr()).simplified();
    if (failed && !said.isEmpty())
        return said;
    return std::nullopt;
}

bool heldFrom(const char *category, QLatin1String word)
{
    for (const HeldMessage &m : std::as_const(g_heldMessages)) {
        if (m.category == category && m.text.contains(word, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// Why Qt's platform did not start, from what the system says and what Qt warned before its
// fatal error, whose own text runs over many lines.
QString startFailureCause(const QString &fatalText)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return QStringLiteral("neither DISPLAY nor WAYLAND_DISPLAY is set");
    if (const auto why = memoryShortage())
        return QStringLiteral("not enough memory for Qt's platform plugin: %1").arg(*why);
    if (heldFrom("qt.qpa.xcb", QLatin1String("connect"))) {
        if (const auto why = xServerRefusal()) {
            return QStringLiteral("the X server of %1 refused the connection: %2")
                .arg(qEnvironmentVariable("DISPLAY"), *why);
        }
    }
    QString cause = fatalText.section(u'\n', 0, 0);
    for (const HeldMessage &m : std::as_const(g_heldMessages)) {
        if (m.text.contains(QLatin1String("display"), Qt::CaseInsensitive))
            cause = m.text.section(u'\n', 0, 0);
    }
    return cause;
}

void startupMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtFatalMsg && g_holdingMessages) {
        releaseStderr();
        sayCannotOpenDisplay(startFailureCause(text));
        std::_Exit(1);
    }
    if (g_holdingMessages) {
        g_heldMessages.append(
            {type, context.category ? std::optional(QByteArray(context.category)) : std::nullopt,
             text});
        return;
    }
    if (g_previousHandler)
        g_previousHandler(type, context, text);
}

// A platform without a screen (linuxfb with no framebuffer) starts, and Qt aborts at the first
// window. What it warned of while starting names the cause.
QString noScreenCause()
{
    QString cause =
        QStringLiteral("the %1 platform has no screen").arg(QGuiApplication::platformName());
    for (const HeldMessage &m : std::as_const(g_heldMessages)) {
        for (const char *word : {"screen", "framebuffer", "display"}) {
            if (m.text.contains(QLatin1String(word), Qt::CaseInsensitive))
                return cause + QStringLiteral(": ") + m.text.section(u'\n', 0, 0);
        }
    }
    return cause;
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
    holdStderr();
}

bool startApplicationShell()
{
    const QByteArray libraries = releaseStderr();
    if (!QGuiApplication::primaryScreen()) {
        sayCannotOpenDisplay(noScreenCause());
        return false;
    }
    passOnToStderr(libraries);
    g_holdingMessages = false;
    const QList<HeldMessage> held = std::exchange(g_heldMessages, {});
    for (const HeldMessage &m : held) {
        const char *category = m.category ? m.category->constData() : nullptr;
        startupMessageHandler(m.type, QMessageLogContext(nullptr, 0, nullptr, category), m.text);
    }
#if defined(Q_OS_UNIX)
    watchTerminationSignals();
#endif
    return true;
}

} // namespace orvanta
