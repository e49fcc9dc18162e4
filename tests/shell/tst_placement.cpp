// Where a rebuilt window is asked for, from what the window manager did with the window before.

#include "shell/placement.h"

#include <QMargins>
#include <QPoint>
#include <QTest>

#include <optional>

using orvanta::Placement;
using orvanta::PlacementRequest;
using orvanta::WindowFrame;

Q_DECLARE_METATYPE(std::optional<WindowFrame>)
Q_DECLARE_METATYPE(std::optional<Placement>)
Q_DECLARE_METATYPE(PlacementRequest)

namespace {

// Weston's frame window around a client area of 417 x 526 (it reports no frame): a border of 6
// pixels, a title bar of 27 and a shadow of 32 all round, shown at the centre of a 1280 x 1024
// screen.
const WindowFrame kWeston{QMargins(38, 59, 38, 38), false};
const Placement kWestonSeen{QPoint(427, 235), QPoint(433, 262), kWeston};
// Openbox's frame, reported as _NET_FRAME_EXTENTS, the client area where the gravity puts it.
const WindowFrame kOpenbox{QMargins(1, 23, 1, 5), true};
const Placement kOpenboxSeen{QPoint(427, 235), QPoint(428, 258), kOpenbox};
// Fluxbox's, the client area a pixel higher than its frame says just after it placed the window.
const WindowFrame kFluxbox{QMargins(1, 20, 1, 4), true};
const Placement kFluxboxSeen{QPoint(427, 235), QPoint(428, 254), kFluxbox};

} // namespace

class TestPlacement : public QObject
{
    Q_OBJECT

private slots:
    void looksPlaced_data()
    {
        QTest::addColumn<Placement>("seen");
        QTest::addColumn<bool>("placed");

        QTest::newRow("gravity honoured") << kOpenboxSeen << true;
        QTest::newRow("weston: the visible frame where asked") << kWestonSeen << true;
        QTest::newRow("weston before it moves the frame from the corner")
            << Placement{QPoint(427, 235), QPoint(38, 59), kWeston} << false;
        QTest::newRow("no frame, client area where asked")
            << Placement{QPoint(427, 235), QPoint(427, 235), WindowFrame{}} << true;
        QTest::newRow("mutter's frame made around the window where it was")
            << Placement{QPoint(427, 235), QPoint(427, 235),
                         WindowFrame{QMargins(0, 37, 0, 0), true}}
            << false;
        QTest::newRow("client area before the point asked")
            << Placement{QPoint(427, 235), QPoint(426, 258), kOpenbox} << false;
        QTest::newRow("farther than the frame's top")
            << Placement{QPoint(427, 235), QPoint(428, 259), kOpenbox} << false;
        QTest::newRow("farther than the frame's left")
            << Placement{QPoint(427, 235), QPoint(429, 258), kOpenbox} << false;
        QTest::newRow("moved elsewhere (a placement policy, the user)")
            << Placement{QPoint(427, 235), QPoint(100, 700), kOpenbox} << false;
    }

    void looksPlaced()
    {
        QFETCH(Placement, seen);
        QFETCH(bool, placed);
        QCOMPARE(orvanta::looksPlaced(seen), placed);
    }

    void placementFor_data()
    {
        QTest::addColumn<QPoint>("client");
        QTest::addColumn<std::optional<WindowFrame>>("frame");
        QTest::addColumn<std::optional<Placement>>("seen");
        QTest::addColumn<PlacementRequest>("request");

        const std::optional<Placement> none;
        QTest::newRow("nothing seen yet") << QPoint(433, 262) << std::optional(kWeston) << none
                                          << PlacementRequest{QPoint(433, 262), false};
        QTest::newRow("gravity honoured: the client area where it is")
            << QPoint(428, 258) << std::optional(kOpenbox) << std::optional(kOpenboxSeen)
            << PlacementRequest{QPoint(428, 258), false};
        // Asked by the client area, weston put the visible frame there: 6 and 27 pixels off at
        // each switch. Its frame asked for where the last one went, the window stays.
        QTest::newRow("weston, where it was placed")
            << QPoint(433, 262) << std::optional(kWeston) << std::optional(kWestonSeen)
            << PlacementRequest{QPoint(427, 235), true};
        QTest::newRow("weston, moved since")
            << QPoint(20, 40) << std::optional(kWeston) << std::optional(kWestonSeen)
            << PlacementRequest{QPoint(14, 13), true};
        QTest::newRow("weston, near the screen's corner")
            << QPoint(3, 10) << std::optional(kWeston) << std::optional(kWestonSeen)
            << PlacementRequest{QPoint(-3, -17), true};
        QTest::newRow("another frame now (another window manager, another theme)")
            << QPoint(433, 262) << std::optional(WindowFrame{QMargins(30, 50, 30, 30), false})
            << std::optional(kWestonSeen) << PlacementRequest{QPoint(433, 262), false};
        QTest::newRow("a frame reported: the gravity is honoured, whatever was seen")
            << QPoint(428, 255) << std::optional(kFluxbox) << std::optional(kFluxboxSeen)
            << PlacementRequest{QPoint(428, 255), false};
        QTest::newRow("no frame to tell")
            << QPoint(433, 262) << std::optional<WindowFrame>() << std::optional(kWestonSeen)
            << PlacementRequest{QPoint(433, 262), false};
        QTest::newRow("seen before it was placed")
            << QPoint(433, 262) << std::optional(kWeston)
            << std::optional(Placement{QPoint(427, 235), QPoint(38, 59), kWeston})
            << PlacementRequest{QPoint(433, 262), false};
    }

    void placementFor()
    {
        QFETCH(QPoint, client);
        QFETCH(std::optional<WindowFrame>, frame);
        QFETCH(std::optional<Placement>, seen);
        QFETCH(PlacementRequest, request);
        const PlacementRequest got = orvanta::placementFor(client, frame, seen);
        QCOMPARE(got.position, request.position);
        QCOMPARE(got.ofFrame, request.ofFrame);
    }
};

QTEST_GUILESS_MAIN(TestPlacement)
#include "tst_placement.moc"
