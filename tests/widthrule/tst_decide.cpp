// What the width rule does, look after look, under the window managers' ways of answering it: each
// case is a short run of looks at the window, from a rule that has not looked yet, with what the
// rule does and says at each and the phase it is in after it.

#include "clock/widthrule/decision.h"
#include "shell/pixelscale.h"

#include <QList>
#include <QMargins>
#include <QRect>
#include <QSize>
#include <QStringList>
#include <QTest>

using namespace orvanta;
using namespace orvanta::widthrule;

namespace {

// What the rule sees at one look. at() starts a look and forgets what the last one was told of
// (the window manager's word, a sync request); what happened since comes after it.
class Seen
{
public:
    // The client area and the frame in the server's pixels, Qt in step with the server.
    Seen(const QRect &client, const QMargins &frame, qreal ratio = 1.0)
    {
        m_seen.scale = PixelScale(ratio, QPoint());
        m_seen.serverAvailable = true;
        m_seen.serverMaximized = false;
        m_seen.client = client;
        m_seen.frame = frame;
        m_seen.windowFrame = m_seen.scale.toLogical(frame);
        qtSize(m_seen.scale.toLogical(client.size()));
        m_seen.windowPosition = m_seen.scale.toLogical(client.topLeft());
    }

    Seen at(qint64 ms) const
    {
        Seen s = *this;
        s.m_seen.nowMs = ms;
        s.m_seen.heard = false;
        s.m_seen.syncRequested = false;
        return s;
    }
    // The window manager configured the window, or changed its frame, since the last look.
    Seen heard() const
    {
        return with([](Observation &o) { o.heard = true; });
    }
    Seen buttonHeld(bool held = true) const
    {
        return with([held](Observation &o) { o.buttonHeld = held; });
    }
    Seen syncRequested() const
    {
        return with([](Observation &o) { o.syncRequested = true; });
    }
    // Whether the window has told the window manager it drew the step asked about.
    Seen stepDrawn(bool drawn) const
    {
        return with([drawn](Observation &o) { o.syncAnswered = drawn; });
    }
    // The server's client area, which Qt has not read yet.
    Seen server(const QRect &client) const
    {
        return with([client](Observation &o) { o.client = client; });
    }
    Seen frame(const QMargins &frame) const
    {
        return with([frame](Observation &o) { o.frame = frame; });
    }
    // No frame told (_NET_FRAME_EXTENTS), and none around the window: a compositor drawing its
    // title bars on the Wayland side.
    Seen frameless() const
    {
        return with([](Observation &o) {
            o.frame.reset();
            o.windowFrame = QMargins();
        });
    }
    // Qt's window and widget, in Qt's pixels.
    Seen qt(const QSize &logical) const
    {
        Seen s = *this;
        s.qtSize(logical);
        return s;
    }
    // Qt has read the server's client area, and its widget followed.
    Seen qtHeard() const
    {
        Seen s = qt(m_seen.scale.toLogical(m_seen.client->size()));
        s.m_seen.windowPosition = m_seen.scale.toLogical(m_seen.client->topLeft());
        return s;
    }
    // Qt's window has the server's size, its widget another.
    Seen widget(const QSize &logical) const
    {
        return with([logical](Observation &o) { o.widgetSize = logical; });
    }
    Seen serverMaximized(bool maximized) const
    {
        return with([maximized](Observation &o) { o.serverMaximized = maximized; });
    }
    Seen qtMaximized(bool maximized) const
    {
        return with([maximized](Observation &o) { o.maximized = maximized; });
    }
    Seen minimized(bool minimized = true) const
    {
        return with([minimized](Observation &o) { o.minimized = minimized; });
    }
    // No X server: Qt's word alone.
    Seen noServer() const
    {
        return with([](Observation &o) {
            o.serverAvailable = false;
            o.client.reset();
            o.frame.reset();
            o.serverMaximized.reset();
        });
    }
    Seen mostSize(const QSize &logical) const
    {
        return with([logical](Observation &o) { o.widgetMostSize = logical; });
    }

    const Observation &observation() const { return m_seen; }

private:
    template<typename Change>
    Seen with(Change change) const
    {
        Seen s = *this;
        change(s.m_seen);
        return s;
    }
    void qtSize(const QSize &logical)
    {
        m_seen.windowSize = logical;
        m_seen.widgetSize = logical;
    }

    Observation m_seen;
};

// One look: what the rule sees, whether another client holds the pointer should the rule ask, and
// what is expected of it as "ACTION | VERDICT | PHASE" (the verdict as the trace writes it after
// "width ", left out when the rule says nothing).
struct Look
{
    Seen seen;
    QString expected;
    bool pointerGrabbed = false;
};

QString sizeText(const QSize &size)
{
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

QString areaText(const QRect &area)
{
    return QStringLiteral("%1,%2 %3").arg(area.x()).arg(area.y()).arg(sizeText(area.size()));
}

QString actionText(const Action &action)
{
    const QString then =
        action.delayMs > 0 ? QStringLiteral(", look %1").arg(action.delayMs) : QString();
    switch (action.kind) {
    case Action::Kind::Nothing:
        return QStringLiteral("nothing");
    case Action::Kind::LookAgain:
        return QStringLiteral("look %1").arg(action.delayMs);
    case Action::Kind::ProbePointer:
        return QStringLiteral("probe");
    case Action::Kind::AskClientSize:
        return QStringLiteral("ask size ") + sizeText(action.size) + then;
    case Action::Kind::AskGeometry:
        return QStringLiteral("ask geometry ") + areaText(*action.geometry)
               + (action.unmaximize ? QStringLiteral(" unmaximized") : QString()) + then;
    case Action::Kind::FollowServer:
        return QStringLiteral("follow ")
               + (action.geometry ? areaText(*action.geometry) : sizeText(action.size));
    }
    return QStringLiteral("?");
}

QString verdictText(const Verdict &said)
{
    const QString outer = QStringLiteral("%1 %2").arg(said.outer.width()).arg(said.outer.height());
    switch (said.kind) {
    case Verdict::Kind::Nothing:
        return {};
    case Verdict::Kind::Rests:
        return QStringLiteral("rests ") + outer;
    case Verdict::Kind::Asks:
        return QStringLiteral("asks %1 %2").arg(outer).arg(said.width);
    case Verdict::Kind::Waits:
        return QStringLiteral("waits");
    case Verdict::Kind::WaitsForStep:
        return QStringLiteral("waits for a step");
    case Verdict::Kind::Unanswered:
        return QStringLiteral("unanswered");
    }
    return QStringLiteral("?");
}

// The looks made in turn, as the width rule makes them: the pointer is probed when the decision
// asks for it, and the rule decides again with the answer.
QStringList run(const QList<Look> &looks)
{
    QStringList done;
    Phase phase;
    for (const Look &look : looks) {
        Observation seen = look.seen.observation();
        Decision decision = decide(seen, phase);
        QString line;
        if (decision.action.kind == Action::Kind::ProbePointer) {
            seen.pointerGrabbed = look.pointerGrabbed;
            decision = decide(seen, phase);
            line = QStringLiteral("probe, ");
        }
        line += actionText(decision.action);
        if (const QString said = verdictText(decision.said); !said.isEmpty())
            line += QStringLiteral(" | ") + said;
        line += QStringLiteral(" | ") + QString::fromLatin1(phaseName(decision.phase));
        done.append(line);
        phase = decision.phase;
    }
    return done;
}

QStringList expectedOf(const QList<Look> &looks)
{
    QStringList expected;
    for (const Look &look : looks)
        expected.append(look.expected);
    return expected;
}

// A frame of 4 px with a 26 px title bar, the frame of most of the window managers.
const QMargins kFrame(4, 26, 4, 4);
// 400 x 500 in that frame: 408 x 530 outside, where the rule's outer width is 530 × 417 div 526
// = 420, a client 412 wide.
const QRect kNarrow(100, 100, 400, 500);
const QRect kRuled(100, 100, 412, 500);
const QString kAskRuled = QStringLiteral("probe, ask size 412x500, look 500 | asks 408 530 420 | "
                                         "awaiting an answer");

} // namespace

Q_DECLARE_METATYPE(QList<Look>)

class TestDecide : public QObject
{
    Q_OBJECT

private slots:
    void looks_data();
    void looks();
    void framesAskedIn();
};

void TestDecide::looks_data()
{
    QTest::addColumn<QList<Look>>("looks");

    const Seen narrow(kNarrow, kFrame);
    const Seen ruled(kRuled, kFrame);

    QTest::newRow("a window manager granting the width") << QList<Look>{
        {narrow.at(0), kAskRuled},
        {ruled.at(4).heard(), "nothing | rests 420 530 | at rest"},
        // Nothing asked of the pointer where no request follows.
        {ruled.at(900).heard(), "nothing | rests 420 530 | at rest", true},
    };

    // The answer is yet another size (kwin's minimum width): asked again from there.
    QTest::newRow("a window manager answering with another size") << QList<Look>{
        {narrow.at(0), kAskRuled},
        {narrow.at(6).heard().server({100, 100, 400, 540}).qtHeard(),
         "probe, ask size 443x540, look 500 | asks 408 570 451 | awaiting an answer"},
    };

    // mutter applies a request made while it resizes interactively to the wrong rectangle, and
    // the drag's last step can come after the release, once the window drew the step before.
    const Seen dragged = Seen({100, 100, 400, 580}, kFrame);
    QTest::newRow("mutter: a drag whose last step comes after the release") << QList<Look>{
        {narrow.at(0).heard().buttonHeld(), "look 60 | waits | waiting for the release", true},
        {narrow.at(60).heard().buttonHeld(), "look 60 | waits | waiting for the release", true},
        {narrow.at(120).syncRequested(), "look 60 | waits for a step | waiting for the next step"},
        // Whether the window drew the step cannot be told here: it is taken to have.
        {narrow.at(180), "look 250 | waiting for the next step"},
        {dragged.at(430).heard(), "probe, look 60 | waits | waiting for the pointer", true},
        {dragged.at(490),
         "probe, ask size 475x580, look 500 | asks 408 610 483 | awaiting an answer"},
    };

    // On a busy machine the window can take longer to draw a step than the window manager's next
    // step takes to come once it has: a request made before that step would carry the height from
    // before it (under mutter the bottom edge ended where the step before the last had left it).
    QTest::newRow("a window slow to draw a step: the next one awaited from its answer")
        << QList<Look>{
               {narrow.at(0).heard().buttonHeld(), "look 60 | waits | waiting for the release",
                true},
               {narrow.at(60).syncRequested(),
                "look 60 | waits for a step | waiting for the next step"},
               {narrow.at(120).stepDrawn(false), "look 60 | waiting for the next step"},
               {narrow.at(400).stepDrawn(false), "look 60 | waiting for the next step"},
               {narrow.at(460).stepDrawn(true), "look 250 | waiting for the next step"},
               // What else the window manager says meanwhile does not end the wait.
               {narrow.at(520).heard().stepDrawn(true), "look 190 | waiting for the next step"},
               {dragged.at(600).heard().syncRequested(),
                "look 60 | waits for a step | waiting for the next step"},
               {dragged.at(660).stepDrawn(true), "look 250 | waiting for the next step"},
               {dragged.at(910).stepDrawn(true),
                "probe, ask size 475x580, look 500 | asks 408 610 483 | awaiting an answer"},
           };

    QTest::newRow("a window that never tells it drew a step: the rule stops waiting")
        << QList<Look>{
               {narrow.at(0).syncRequested(),
                "look 60 | waits for a step | waiting for the next step"},
               {narrow.at(60).stepDrawn(false), "look 60 | waiting for the next step"},
               {narrow.at(999).stepDrawn(false), "look 60 | waiting for the next step"},
               {narrow.at(1000).stepDrawn(false), "look 250 | waiting for the next step"},
               {narrow.at(1250).stepDrawn(false), kAskRuled},
           };

    // On a busy machine mutter under Wayland answered the request for a window it had just
    // restored 5 s late.
    QTest::newRow("mutter under Wayland: an answer 5 s late after a restore") << QList<Look>{
        {narrow.at(0).minimized(), "nothing | hidden"},
        {narrow.at(100), kAskRuled},
        // A look the window brings meanwhile keeps the answer's time.
        {narrow.at(300), "look 300 | awaiting an answer"},
        {narrow.at(600), "look 1000 | unanswered | unanswered 1 time"},
        {narrow.at(1600), kAskRuled},
        {narrow.at(2100), "look 2000 | unanswered | unanswered 2 times"},
        {narrow.at(4100), kAskRuled},
        {narrow.at(4600), "look 3000 | unanswered | unanswered 3 times"},
        {ruled.at(5100).heard(), "nothing | rests 420 530 | at rest"},
    };

    QTest::newRow("a window manager that never answers: four more requests, then the size stays")
        << QList<Look>{
               {narrow.at(0), kAskRuled},
               {narrow.at(500), "look 1000 | unanswered | unanswered 1 time"},
               {narrow.at(1500), kAskRuled},
               {narrow.at(2000), "look 2000 | unanswered | unanswered 2 times"},
               {narrow.at(4000), kAskRuled},
               {narrow.at(4500), "look 3000 | unanswered | unanswered 3 times"},
               {narrow.at(7500), kAskRuled},
               {narrow.at(8000), "look 4000 | unanswered | unanswered 4 times"},
               {narrow.at(12000), kAskRuled},
               {narrow.at(12500), "look 60 | unanswered | silence taken for a refusal"},
               {narrow.at(12560), "nothing | rests 408 530 | size imposed"},
               {narrow.at(20000), "nothing | rests 408 530 | size imposed"},
           };

    // The answer keeps the size the window had: a synthetic ConfigureNotify of the old geometry.
    QTest::newRow("a window manager refusing with a synthetic configure") << QList<Look>{
        {narrow.at(0), kAskRuled},
        {narrow.at(5).heard(), "nothing | rests 408 530 | size imposed"},
        {narrow.at(300).heard(), "nothing | rests 408 530 | size imposed"},
        // Until the size changes otherwise.
        {narrow.at(1000).heard().server({100, 100, 400, 540}).qtHeard(),
         "probe, ask size 443x540, look 500 | asks 408 570 451 | awaiting an answer"},
    };

    const QMargins border(2, 2, 2, 2);
    const Seen tile({2, 2, 1276, 1020}, border);
    QTest::newRow("i3: the tiled size imposed until the window floats again") << QList<Look>{
        {tile.at(0).heard(),
         "probe, ask size 807x1020, look 500 | asks 1280 1024 811 | awaiting an answer"},
        {tile.at(3).heard(), "nothing | rests 1280 1024 | size imposed"},
        {tile.at(800).heard(), "nothing | rests 1280 1024 | size imposed"},
        {tile.at(2000).heard().server({400, 200, 412, 500}).qtHeard(),
         "probe, ask size 395x500, look 500 | asks 416 504 399 | awaiting an answer"},
    };

    // sway tiles a window maximized in its state, with no frame of X's, and answers a request
    // with the tile's own geometry, of which the X server tells nothing; asked to make the window
    // normal, it drops the state and keeps the tile. Floated, the window has a size of its own.
    const Seen swayTile = Seen({2, 25, 1276, 997}, QMargins()).frameless();
    const QString kAskUntiled = QStringLiteral("probe, ask geometry 2,25 790x997 unmaximized, look "
                                               "500 | asks 1276 997 790 | awaiting an answer");
    QTest::newRow("sway: a tiled window keeps the tile when asked to be normal") << QList<Look>{
        {swayTile.at(0).heard().serverMaximized(true).qtMaximized(true), kAskUntiled},
        {swayTile.at(500), "nothing | rests 1276 997 | size imposed"},
        {swayTile.at(900).heard(), "nothing | rests 1276 997 | size imposed"},
        {swayTile.at(5000).heard(), "nothing | rests 1276 997 | size imposed"},
        {Seen({245, 13, 790, 997}, QMargins()).frameless().at(6000).heard(),
         "nothing | rests 790 997 | at rest"},
        // The stay-on-top switch maps a new window, which sway tiles again.
        {swayTile.at(7000).heard().serverMaximized(true).qtMaximized(true), kAskUntiled},
        {swayTile.at(7500), "nothing | rests 1276 997 | size imposed"},
    };
    // Where Qt took the geometry asked for as the window's, its widget follows the tile kept.
    QTest::newRow("sway: the tile kept, Qt's widget at the width asked for") << QList<Look>{
        {swayTile.at(0).heard().serverMaximized(true).qtMaximized(true), kAskUntiled},
        {swayTile.at(500).qt({790, 997}), "look 500 | waiting for Qt to hear the size"},
        {swayTile.at(1000).qt({790, 997}),
         "probe, follow 2,25 1276x997 | following the server's size"},
        {swayTile.at(1060).heard(), "nothing | rests 1276 997 | size imposed"},
    };
    QTest::newRow("sway: floated while asked to be normal, at the width asked for") << QList<Look>{
        {swayTile.at(0).heard().serverMaximized(true).qtMaximized(true), kAskUntiled},
        {Seen({245, 13, 790, 997}, QMargins()).frameless().at(300).heard(),
         "nothing | rests 790 997 | at rest"},
    };
    // Floated, a request sway refuses (below its smallest floating size) gets no answer either:
    // once it has kept a tile in silence, its silence is a refusal at once.
    const Seen swayFloor = Seen({602, 487, 75, 50}, QMargins()).frameless();
    QTest::newRow("sway: silence is its refusal once it has kept a tile in silence") << QList<Look>{
        {swayTile.at(0).heard().serverMaximized(true).qtMaximized(true), kAskUntiled},
        {swayTile.at(500), "nothing | rests 1276 997 | size imposed"},
        {swayFloor.at(3000).heard(),
         "probe, ask size 39x50, look 500 | asks 75 50 39 | awaiting an answer"},
        {swayFloor.at(3500), "nothing | rests 75 50 | size imposed"},
        {swayFloor.at(4000).heard(), "nothing | rests 75 50 | size imposed"},
    };
    // Only the state gone and the size kept, with nothing said, are a refusal: a window manager
    // late to answer (mutter under Wayland, on a busy machine) keeps the state until it answers,
    // and is asked again meanwhile.
    const Seen fullScreen = Seen({0, 0, 1280, 1024}, QMargins());
    QTest::newRow("a restore answered late, the state kept until then") << QList<Look>{
        {fullScreen.at(0).heard().serverMaximized(true).qtMaximized(true),
         "probe, ask geometry 0,0 811x1024 unmaximized, look 500 | asks 1280 1024 811 | "
         "awaiting an answer"},
        {fullScreen.at(500).serverMaximized(true), "look 1000 | unanswered | unanswered 1 time"},
        {Seen({0, 0, 811, 1024}, QMargins()).at(1200).heard(),
         "nothing | rests 811 1024 | at rest"},
    };

    // xfwm4 or kwin_x11 --replace: the client stays, the frame is another.
    const QMargins kwinFrame(5, 30, 5, 5);
    QTest::newRow("a new frame after a window manager's --replace") << QList<Look>{
        {ruled.at(0), "nothing | rests 420 530 | at rest"},
        {ruled.at(1000).heard().frame(kwinFrame),
         "probe, ask size 414x500, look 500 | asks 422 535 424 | awaiting an answer"},
        {ruled.at(1003).heard().frame(kwinFrame).server({100, 100, 414, 500}).qtHeard(),
         "nothing | rests 424 535 | at rest"},
    };

    // openbox publishes the maximized state, then the frame, then the size; Qt hears of the state
    // after the server has it. The window made normal keeps the frame seen last as normal.
    const Seen maximized =
        Seen({0, 0, 1280, 1024}, QMargins()).serverMaximized(true).qtMaximized(true);
    const QList<Look> maximizing{
        {ruled.at(0), "nothing | rests 420 530 | at rest"},
        {ruled.at(1000).serverMaximized(true), "look 500 | waits | state settling"},
        {ruled.at(1010).heard().serverMaximized(true).frame(QMargins()),
         "look 490 | waits | state settling"},
        {ruled.at(1030).heard().serverMaximized(true).qtMaximized(true).frame(QMargins()),
         "look 470 | waits | state settling"},
        {maximized.at(1050).heard(), "probe, ask geometry 4,26 803x994 unmaximized, look 500 | "
                                     "asks 1280 1024 811 | awaiting an answer"},
    };
    const Seen restored({4, 26, 803, 994}, kFrame);
    QTest::newRow("openbox: maximized, the state published before the frame and the size")
        << maximizing
               + QList<Look>{
                   {restored.at(1080).heard(), "nothing | rests 811 1024 | at rest"},
               };
    // mutter may apply the restore after the geometry sent with it, and put back the geometry
    // from before the maximize.
    QTest::newRow("mutter: restored to the geometry from before the maximize")
        << maximizing
               + QList<Look>{
                   {ruled.at(1080).heard(), "probe, ask geometry 4,26 803x994, look 500 | "
                                            "asks 420 530 811 | awaiting an answer"},
                   {restored.at(1090).heard(), "nothing | rests 811 1024 | at rest"},
               };
    QTest::newRow("a state that never settles is waited for 500 ms at a time") << QList<Look>{
        {ruled.at(0).serverMaximized(true), "look 500 | waits | state settling"},
        {ruled.at(500).serverMaximized(true), "nothing | rests 420 530 | at rest"},
        {ruled.at(560).serverMaximized(true), "look 500 | waits | state settling"},
    };

    // A drag from fluxbox's left grip moves the left edge; Qt hears of the new place late, and
    // when the widget is made to follow the server's size the place sent is the server's.
    const Seen fromLeft = Seen({300, 100, 412, 500}, kFrame);
    const QRect grown(250, 100, 462, 540);
    QTest::newRow("fluxbox: a drag from the left grip") << QList<Look>{
        {fromLeft.at(0).server(grown), "look 500 | waiting for Qt to hear the size"},
        {fromLeft.at(500).server(grown),
         "probe, follow 250,100 462x540 | following the server's size"},
        {fromLeft.at(560).server(grown).qtHeard(),
         "probe, ask size 443x540, look 500 | asks 470 570 451 | awaiting an answer"},
    };
    QTest::newRow("Qt hearing of the server's size in time") << QList<Look>{
        {fromLeft.at(0).server(grown), "look 500 | waiting for Qt to hear the size"},
        {fromLeft.at(20).heard().server(grown).qtHeard(),
         "probe, ask size 443x540, look 500 | asks 470 570 451 | awaiting an answer"},
    };

    // Qt's window has the server's size before its widget: the resize event is on its way, and the
    // rule looks again should it never come.
    const Seen bound = Seen({0, 0, 1280, 1024}, border).mostSize({1280, 1024});
    QTest::newRow("i3: Qt's window told of the bound after 65535 x 65535, its widget not")
        << QList<Look>{
               {bound.at(0).heard().widget({412, 500}),
                "look 500 | waiting for the widget's resize"},
               {bound.at(500).widget({412, 500}),
                "probe, follow 0,0 1280x1024 | following the server's size"},
               {bound.at(560),
                "probe, ask size 807x1020, look 500 | asks 1284 1028 811 | awaiting an answer"},
           };
    QTest::newRow("the widget's resize coming after Qt's window's") << QList<Look>{
        {bound.at(0).heard().widget({412, 500}), "look 500 | waiting for the widget's resize"},
        {bound.at(10),
         "probe, ask size 807x1020, look 500 | asks 1284 1028 811 | awaiting an answer"},
    };

    // On a scaled desktop the server's pixels are not Qt's, and Qt turns a window's edges into
    // the server's one by one: the same size comes out a pixel apart at two places.
    const QMargins frame125(5, 32, 5, 5);
    QTest::newRow("125 %: asked and rested in the server's pixels") << QList<Look>{
        {Seen({125, 125, 547, 691}, frame125, 1.25).at(0),
         "probe, ask size 567x691, look 500 | asks 557 728 577 | awaiting an answer"},
        {Seen({125, 125, 567, 691}, frame125, 1.25).at(20).heard(),
         "nothing | rests 577 728 | at rest"},
        // 567 / 1.25 = 453.6: Qt's window of 453 at another place is as good.
        {Seen({125, 125, 567, 691}, frame125, 1.25).at(900).heard().qt({453, 553}),
         "nothing | rests 577 728 | at rest"},
    };
    QTest::newRow("150 %: a window a server pixel short of Qt's size times the scale")
        << QList<Look>{
               // 526 × 1.5 = 789.
               {Seen({150, 150, 648, 788}, QMargins(6, 39, 6, 6), 1.5).at(0).qt({432, 526}),
                "nothing | rests 660 833 | at rest"},
           };
    const QMargins frame200(8, 52, 8, 8);
    QTest::newRow("200 %: asked and rested in the server's pixels") << QList<Look>{
        {Seen({200, 200, 834, 1052}, frame200, 2.0).at(0),
         "probe, ask size 865x1052, look 500 | asks 850 1112 881 | awaiting an answer"},
        // 865 / 2 = 432.5, which Qt rounds to 433.
        {Seen({200, 200, 865, 1052}, frame200, 2.0).at(10).heard(),
         "nothing | rests 881 1112 | at rest"},
    };
    QTest::newRow("200 %: the server's size followed where Qt kept its own") << QList<Look>{
        {Seen({200, 200, 881, 1100}, frame200, 2.0).at(0).qt({417, 526}),
         "look 500 | waiting for Qt to hear the size"},
        {Seen({200, 200, 881, 1100}, frame200, 2.0).at(500).qt({417, 526}),
         "probe, follow 200,200 881x1100 | following the server's size"},
    };

    QTest::newRow("an answer awaited while the window is minimized") << QList<Look>{
        {narrow.at(0), kAskRuled},
        {narrow.at(100).minimized(), "look 400 | awaiting an answer"},
        {narrow.at(500).minimized(), "look 1000 | unanswered | unanswered 1 time"},
        {narrow.at(1500).minimized(), "nothing | hidden"},
        {narrow.at(3000), kAskRuled},
    };

    // Natively on Wayland, say: the size is asked of Qt, and no answer awaited.
    QTest::newRow("no server to hear an answer from") << QList<Look>{
        {narrow.noServer().at(0), "probe, ask size 412x500 | asks 408 530 420 | asked through Qt"},
        {ruled.noServer().at(60), "nothing | rests 420 530 | at rest"},
    };

    // The screens' bound counts the frame: a client as tall as the screen is asked for a height
    // that leaves the frame's last rows on it.
    QTest::newRow("a client past the screens' bound") << QList<Look>{
        {Seen({0, 0, 1280, 1024}, border).at(0).heard().mostSize({1280, 1024}),
         "probe, ask size 807x1020, look 500 | asks 1284 1028 811 | awaiting an answer"},
    };
}

void TestDecide::looks()
{
    QFETCH(QList<Look>, looks);
    QCOMPARE(run(looks), expectedOf(looks));
}

// A window manager that places the frame's corner where it is asked to (the gravity Qt gives a
// window it placed) needs the frame the window will have: a maximized window is asked for its
// normal place in the frame it had as a normal window, not in the maximized one.
void TestDecide::framesAskedIn()
{
    const auto decided = [](const QList<Seen> &seen) {
        Phase phase;
        Decision decision;
        for (const Seen &s : seen) {
            Observation o = s.observation();
            o.pointerGrabbed = false;
            decision = decide(o, phase);
            phase = decision.phase;
        }
        return decision.action;
    };
    const Seen normal(kRuled, kFrame);
    const Seen maximized =
        Seen({0, 0, 1280, 1024}, QMargins(0, 22, 0, 0)).serverMaximized(true).qtMaximized(true);
    const Action restore = decided({normal.at(0), maximized.at(1000).heard()});
    QCOMPARE(restore.kind, Action::Kind::AskGeometry);
    QCOMPARE(restore.frame, kFrame);
    // Put back at the geometry from before, the window is asked again in the frame it has.
    const Action again = decided({normal.at(0), maximized.at(1000).heard(),
                                  Seen(kNarrow, QMargins(5, 30, 5, 5)).at(1030).heard()});
    QCOMPARE(again.kind, Action::Kind::AskGeometry);
    QCOMPARE(again.frame, QMargins(5, 30, 5, 5));
}

QTEST_APPLESS_MAIN(TestDecide)
#include "tst_decide.moc"
