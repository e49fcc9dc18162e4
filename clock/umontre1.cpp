#include "clock/umontre1.h"

#include "about/uabout1.h"
#include "clock/date/datewindows.h"
#include "clock/drawing/clockface.h"
#include "clock/drawing/devicepixels.h"
#include "clock/picturelayer.h"
#include "clock/handslayer.h"
#include "clock/tickthread.h"
#include "clock/menu/contextmenu.h"
#include "clock/menu/menufocus.h"
#include "clock/widthrule/widthrule.h"
#include "shell/centring.h"
#include "shell/failure.h"
#include "shell/failureguard.h"
#include "shell/indexedbitmap.h"
#include "shell/nativewindow.h"
#include "shell/pixelscale.h"
#include "shell/placement.h"
#include "shell/screenbound.h"

#include <QAction>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLoggingCategory>
#include <QMenu>
#include <QRect>
#include <QResizeEvent>
#include <QScreen>
#include <QTimer>
#include <QWindow>

TFmontre1 *Fmontre1 = nullptr;

namespace {

// The tick's news, a line each, off unless QT_LOGGING_RULES turns them on: "date ISO-TIME" when
// the date was written for that local time, "hands W H" when a tick drew the hands for that size.
Q_LOGGING_CATEGORY(lcDate, "orvanta.date", QtWarningMsg)
Q_LOGGING_CATEGORY(lcTick, "orvanta.tick", QtWarningMsg)
// The stay-on-top switch, with the menu's other news: "placed AX AY at CX CY" when the window
// manager put a window asked for with its frame at AX,AY with its client area at CX,CY (server
// pixels); "rebuilt at frame|client X Y" for the place the new window is asked for; "stays on
// top: not on this platform" when the switch cannot be made.
Q_LOGGING_CATEGORY(lcMenu, "orvanta.menu", QtWarningMsg)

// Ticks are aimed this long after each whole second of the wall clock, so that a tick never reads
// the end of the second before and the second hand never skips or repeats.
constexpr int kTickDelayAfterSecondMs = 5;

// Wayland has no way for a client to keep its window above others', and a window made anew there
// goes where the compositor likes.
bool platformKeepsWindowsOnTop()
{
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

// A tick read this many milliseconds or fewer after its aim leaves the timer running as it is:
// its next tick comes a second later, on the same aim. Restarting it costs more than the tick.
constexpr int kTickOnTimeMs = 20;

int msUntilNextTick(int msec)
{
    return 1000 - msec + kTickDelayAfterSecondMs;
}

// Clears Fmontre1 again when construction is abandoned by an exception.
struct ConstructionGuard
{
    int exceptionsAtStart = std::uncaught_exceptions();
    ~ConstructionGuard()
    {
        if (std::uncaught_exceptions() > exceptionsAtStart)
            Fmontre1 = nullptr;
    }
};

} // namespace

TFmontre1::TFmontre1(Clock clock, const orvanta::WeekdayNames &weekdays)
    : m_clock(std::move(clock))
    , m_localClock(m_clock ? nullptr : new orvanta::LocalClock(this))
    , m_date(std::make_unique<orvanta::DateWindows>(weekdays))
    , m_ticker(std::make_unique<orvanta::TickThread>(
          m_localClock, [this] { return orvanta::LocalReading::of(m_clock()); },
          [this](const orvanta::LocalReading &now) { tickTaken(now); }))
{
    Fmontre1 = this;
    ConstructionGuard guard;

    setWindowTitle(QStringLiteral("Zovodivazora Orvanta"));
    // From a pixmap: a file name would make QIcon look through every icon-engine plug-in.
    setWindowIcon(
        QIcon(QPixmap::fromImage(orvanta::readPicture(QStringLiteral(":/clock/icon.bmp")))));
    setCursor(Qt::ArrowCursor);
    resize(orvanta::kDesignClientWidth, orvanta::kDesignClientHeight);
    orvanta::boundToScreens(this);

    m_face = std::make_unique<orvanta::ClockFace>(
        orvanta::readPicture(QStringLiteral(":/clock/face.bmp")));
    m_aboutEmblem = TAboutBox1::readEmblem();

    Image2 = new orvanta::PictureLayer(*m_face, this);
    image1 = new orvanta::HandsLayer(*m_face, this);
    // The face, the window's one element, holds the keyboard focus: a screen reader presents it
    // when the window becomes active, and speaks its new minute. No key does anything there.
    image1->setFocusPolicy(Qt::TabFocus);
    image1->setFocus();
    // Weekday names the date font cannot draw need the font system, which is loaded (and the font
    // fitted) once the first frame is on screen, not in the first tick, which would then draw the
    // hands late.
    if (m_date->needsFontSystem()) {
        connect(image1, &orvanta::HandsLayer::firstPainted, this,
                orvanta::guard([this] { m_date->loadFontSystem(); }), Qt::QueuedConnection);
    }
    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Image2, 0, 0);
    layout->addWidget(image1, 0, 0);
    // The layout must not impose its own minimum on the window; its size is the user's choice.
    layout->setSizeConstraint(QLayout::SetNoConstraint);

    buildPopupMenu();

    Timer1 = new QTimer(this);
    Timer1->setTimerType(Qt::PreciseTimer);
    Timer1->setSingleShot(false);
    connect(Timer1, &QTimer::timeout, this, orvanta::guard(this, &TFmontre1::Timer1Timer));
    const orvanta::LocalReading now = readClock();
    aimNextTick(now.msec);
    m_minuteTold = now.toDateTime().addMSecs(msUntilNextTick(now.msec));
    m_toldDate = m_minuteTold.date();
    m_toldHour = m_minuteTold.time().hour();
    m_toldMinute = m_minuteTold.time().minute();
    if (!Timer1->isActive())
        throw orvanta::EOutOfResources(QStringLiteral("Pas assez de timers disponibles"));

    m_native = new orvanta::NativeWindow(this);
    m_widthRule = new orvanta::WidthRule(this, m_native);
    m_menuFocus = new orvanta::MenuFocus(
        this, m_native, [this](const QPoint &at) { PopupMenu1->openAt(at); },
        [] { return QGuiApplication::applicationState() == Qt::ApplicationActive; });
    connect(PopupMenu1, &QMenu::aboutToHide, m_menuFocus,
            orvanta::guard(m_menuFocus, &orvanta::MenuFocus::hidden));
    // Queued: Qt handles the configure event, and resizes the widget if it changed its size, first.
    connect(m_native, &orvanta::NativeWindow::changed, this,
            orvanta::guard(this, &TFmontre1::followFacePixelSize), Qt::QueuedConnection);
    connect(m_native, &orvanta::NativeWindow::placed, this,
            orvanta::guard(this, &TFmontre1::notePlacement), Qt::QueuedConnection);

    orvanta::guard(this, &TFmontre1::FormCreate)();

    // Centred by the declared outer size, once; the width correction later keeps the left edge.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        move(orvanta::centredOrigin(screen->geometry(), kDeclaredOuterSize));
        m_askedFrame = pos();
    }
}

TFmontre1::~TFmontre1()
{
    // Before anything the ticks off the event loop read goes.
    m_ticker->stop();
    // The two layers show the face, which goes with the window's members, before Qt deletes the
    // window's children: they go first.
    delete image1;
    delete Image2;
    if (Fmontre1 == this)
        Fmontre1 = nullptr;
}

void TFmontre1::buildPopupMenu()
{
    PopupMenu1 = new orvanta::ContextMenu(this);
    const auto addItem = [this](const QString &caption, void (TFmontre1::*handler)()) {
        QAction *item = PopupMenu1->addAction(caption);
        connect(item, &QAction::triggered, this, orvanta::guard(this, handler));
        return item;
    };
    Fermer1 = addItem(QStringLiteral("Fermer"), &TFmontre1::Fermer1Click);
    Icone1 = addItem(QStringLiteral("Icone"), &TFmontre1::Icone1Click);
    Toujoursvisible1 = addItem(QStringLiteral("Avant plan"), &TFmontre1::Toujoursvisible1Click);
    Apropos1 = addItem(QStringLiteral("A propos"), &TFmontre1::Apropos1Click);
    connect(image1, &orvanta::HandsLayer::contextMenuRequested, this, [this](const QPoint &at) {
        orvanta::guarded([&] { openPopupMenu(at, orvanta::MenuTrigger::Pointer); });
    });
}

void TFmontre1::openPopupMenu(const QPoint &at, orvanta::MenuTrigger trigger)
{
    PopupMenu1->setTrigger(trigger);
    m_menuFocus->request(at);
}

void TFmontre1::Fermer1Click()
{
    close();
}

void TFmontre1::Icone1Click()
{
    setWindowState((windowState() & ~Qt::WindowActive) | Qt::WindowMinimized);
}

void TFmontre1::Toujoursvisible1Click()
{
    const bool onTop = !(windowFlags() & Qt::WindowStaysOnTopHint);
    if (!platformKeepsWindowsOnTop()) {
        // The item goes on naming the switch, which does nothing here: the window stays as it is.
        qCDebug(lcMenu) << "stays on top: not on this platform";
        return;
    }
    // Some window managers leave Qt with a wrong idea of where the window is; the new window is
    // put where the old one really was.
    const std::optional<QRect> client = m_native->clientGeometry();
    const std::optional<orvanta::WindowFrame> frame = m_native->windowFrame();
    const orvanta::PixelScale scale = orvanta::PixelScale::of(windowHandle());
    // Changing the flag re-creates the native window, hidden; it comes back where it was.
    setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    if (client) {
        const orvanta::PlacementRequest request =
            orvanta::placementFor(client->topLeft(), frame, m_placement);
        const QRect logical = scale.toLogical(*client);
        if (request.ofFrame) {
            // Moved while it has no native window, the window is asked for by its frame.
            resize(logical.size());
            move(scale.toLogical(request.position));
            m_askedFrame = pos();
        } else {
            setGeometry(logical);
            m_askedFrame.reset();
        }
        qCDebug(lcMenu).noquote() << "rebuilt at" << (request.ofFrame ? "frame" : "client")
                                  << request.position.x() << request.position.y();
    }
    show();
    Toujoursvisible1->setText((windowFlags() & Qt::WindowStaysOnTopHint)
                                  ? QStringLiteral("Fenêtre normale")
                                  : QStringLiteral("Avant plan"));
}

void TFmontre1::notePlacement()
{
    if (!m_askedFrame)
        return;
    const std::optional<QRect> client = m_native->clientGeometry();
    const std::optional<orvanta::WindowFrame> frame = m_native->windowFrame();
    if (!client || !frame)
        return;
    const orvanta::Placement seen{orvanta::PixelScale::of(windowHandle()).toServer(*m_askedFrame),
                                  client->topLeft(), *frame};
    if (!orvanta::looksPlaced(seen))
        return;
    m_placement = seen;
    m_askedFrame.reset();
    qCDebug(lcMenu).noquote() << "placed" << seen.askedFrame.x() << seen.askedFrame.y() << "at"
                              << client->x() << client->y();
}

void TFmontre1::Apropos1Click()
{
    auto *box = new TAboutBox1(this, m_aboutEmblem);
    box->ProductName->setText(QStringLiteral("Zovodivazora Orvanta"));
    box->show();
}

void TFmontre1::FormCreate()
{
    Geometry = orvanta::designDialGeometry();
    m_face->setPixelSize(QSize(orvanta::kDesignClientWidth, orvanta::kDesignClientHeight));
}

void TFmontre1::FormResize()
{
    m_widthRule->schedule();
    // The hands are drawn in the backing store's pixels: on a 200 % desktop the dial is laid out
    // as in a window of twice the size.
    const QSize drawn = facePixelSize();
    m_face->setPixelSize(drawn);
    Geometry = orvanta::ScaleDialGeometry(drawn.width(), drawn.height());
}

QSize TFmontre1::facePixelSize() const
{
    const qreal ratio = devicePixelRatio();
    if (ratio == 1.0)
        return size();
    // Qt turns the window's edges into the server's pixels one by one, so the window's size on
    // the server can be a pixel off Qt's size times the scale; the face is drawn at the server's.
    if (const std::optional<QSize> heard = m_native ? m_native->configuredSize() : std::nullopt;
        heard && orvanta::PixelScale::of(windowHandle()).fits(*heard, size()))
        return *heard;
    return orvanta::deviceSize(size(), ratio);
}

void TFmontre1::followFacePixelSize()
{
    if (facePixelSize() == m_face->pixelSize())
        return;
    // The whole face is stretched anew (and the hands of the last tick, laid out for the old
    // size, go with it).
    FormResize();
    Image2->update();
    image1->update();
}

bool TFmontre1::event(QEvent *event)
{
    const bool handled = QWidget::event(event);
    // On a screen of another scale the same size in Qt's pixels is another in the backing
    // store's.
    if (event->type() == QEvent::ScreenChangeInternal)
        orvanta::guard(this, &TFmontre1::followFacePixelSize)();
    else if (event->type() == QEvent::Show)
        orvanta::guard(this, &TFmontre1::resumeShownTicks)();
    return handled;
}

void TFmontre1::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    // The first move after showing comes when the window manager has framed the window; the
    // frame then counts in the outer width.
    m_widthRule->schedule();
}

void TFmontre1::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    orvanta::guard(this, &TFmontre1::FormResize)();
}

orvanta::LocalReading TFmontre1::readClock() const
{
    return m_localClock ? m_localClock->now() : orvanta::LocalReading::of(m_clock());
}

void TFmontre1::Timer1Timer()
{
    // A tick of the event loop while the thread ticks reads the clock in its stead.
    stopOffLoopTicks();
    const orvanta::LocalReading now = readClock();
    aimNextTick(now.msec);
    tick(now);
    // Before its first show the window has no native window, and is about to be shown.
    if (windowHandle())
        moveTicksOffLoop();
}

void TFmontre1::tickTaken(const orvanta::LocalReading &now)
{
    tick(now);
    moveTicksOffLoop();
}

void TFmontre1::tick(const orvanta::LocalReading &now)
{
    const orvanta::ClockAngles angles =
        orvanta::ComputeClockAngles(now.hour, now.minute, now.second);
    if (const std::optional<orvanta::DateWrite> date = m_date->due(now.date, angles.HourAngle)) {
        m_face->writeDate(*date);
        m_date->written(*date);
        qCDebug(lcDate).noquote() << "date" << now.toDateTime().toString(Qt::ISODate);
    }
    // Minimized, nothing of the face can be seen: the tick still reads the time and decides the
    // date, but lays out no hand and sends nothing (see changeEvent for the way back). What counts
    // is the window not shown on the server: a window manager that ignores the request (i3)
    // leaves it on screen, and it goes on ticking there.
    if (!windowHandle() || !windowHandle()->isExposed())
        m_face->dropHands();
    else
        moveHands(angles);
    // The hour and the date, not the hands: a jump of whole half-days moves no hand.
    if (now.date != m_toldDate || now.hour != m_toldHour || now.minute != m_toldMinute) {
        m_minuteTold = now.toDateTime();
        m_toldDate = now.date;
        m_toldHour = now.hour;
        m_toldMinute = now.minute;
        m_ticker->told(orvanta::minuteOf(now));
        emit minuteChanged(m_minuteTold);
    }
}

void TFmontre1::moveTicksOffLoop()
{
    using Mode = orvanta::TickThread::Mode;
    QWindow *handle = windowHandle();
    const orvanta::LocalReading told{m_toldDate, m_toldHour, m_toldMinute};
    if (!handle) {
        // The native window is gone (the widget is being made anew): `Timer1` ticks until it is
        // back.
        if (stopOffLoopTicks())
            aimNextTick(readClock().msec);
        return;
    }
    if (!handle->isExposed()) {
        if (!m_ticker->start(orvanta::minuteOf(told), Mode::Hidden))
            return;
        Timer1->stop();
        // Exposed again, restored or back on the current desktop; a show or a restore of the
        // widget ends them too (see event and changeEvent), for a native window made anew.
        if (m_hiddenWindow != handle) {
            if (m_hiddenWindow)
                m_hiddenWindow->removeEventFilter(this);
            m_hiddenWindow = handle;
            m_hiddenWindow->installEventFilter(this);
        }
        return;
    }
    // Shown, the ticks leave the event loop only where the thread can draw the hands itself, past
    // Qt; elsewhere `Timer1` ticks, as the drawing must then go through Qt's paint cycle.
    const std::optional<orvanta::DirectTarget> target =
        m_face->hands() ? image1->directTarget() : std::nullopt;
    if (!target) {
        if (stopOffLoopTicks())
            aimNextTick(readClock().msec);
        return;
    }
    if (!m_ticker->start(orvanta::minuteOf(told), Mode::Shown))
        return;
    Timer1->stop();
    m_ticker->lend([this, target = *target](const orvanta::LocalReading &now) {
        return drawOffLoop(now, target);
    });
}

[[gnu::hot]] bool TFmontre1::drawOffLoop(const orvanta::LocalReading &now,
                                         const orvanta::DirectTarget &target)
{
    const orvanta::ClockAngles angles =
        orvanta::ComputeClockAngles(now.hour, now.minute, now.second);
    // The date is written on the window's thread.
    if (m_date->isDue(now.date, angles.HourAngle))
        return false;
    image1->showHandsAt(target, m_face->moveHands(orvanta::BuildHandSegments(Geometry, angles)));
    qCDebug(lcTick).noquote() << "hands" << m_face->pixelSize().width()
                              << m_face->pixelSize().height();
    return true;
}

bool TFmontre1::stopOffLoopTicks()
{
    if (!m_ticker->isRunning())
        return false;
    m_ticker->stop();
    if (m_hiddenWindow)
        m_hiddenWindow->removeEventFilter(this);
    m_hiddenWindow = nullptr;
    return true;
}

void TFmontre1::resumeShownTicks()
{
    // The thread's next reading comes to this thread, whose tick draws the hands and lends the
    // thread the drawing again.
    if (m_ticker->isRunning() && m_ticker->mode() == orvanta::TickThread::Mode::Hidden)
        m_ticker->setMode(orvanta::TickThread::Mode::Shown);
    if (m_hiddenWindow)
        m_hiddenWindow->removeEventFilter(this);
    m_hiddenWindow = nullptr;
}

bool TFmontre1::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Expose && watched == m_hiddenWindow && m_hiddenWindow->isExposed())
        orvanta::guard(this, &TFmontre1::resumeShownTicks)();
    return QWidget::eventFilter(watched, event);
}

void TFmontre1::moveHands(const orvanta::ClockAngles &angles)
{
    image1->showHands(m_face->moveHands(orvanta::BuildHandSegments(Geometry, angles)));
    qCDebug(lcTick).noquote() << "hands" << m_face->pixelSize().width()
                              << m_face->pixelSize().height();
}

void TFmontre1::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && !isMinimized())
        orvanta::guard(this, &TFmontre1::resumeShownTicks)();
    // Restored after minimized ticks dropped the hands: those of the present time are laid out at
    // once, so that the window's first frame shows them rather than a face without hands. (Before
    // the first tick there are none to show.)
    if (event->type() != QEvent::WindowStateChange || isMinimized() || m_face->hands()
        || !m_date->lastHourAngle())
        return;
    orvanta::guarded([this] {
        const orvanta::LocalReading now = readClock();
        moveHands(orvanta::ComputeClockAngles(now.hour, now.minute, now.second));
    });
}

void TFmontre1::aimNextTick(int msec)
{
    if (Timer1->isActive() && Timer1->interval() == 1000 && msec >= 1
        && msec <= kTickDelayAfterSecondMs + kTickOnTimeMs)
        return;
    // Aimed at the next second; once a tick comes on time, it runs on from there.
    const int wait = msUntilNextTick(msec);
    Timer1->start(wait > 1000 - kTickOnTimeMs && wait <= 1000 ? 1000 : wait);
}
