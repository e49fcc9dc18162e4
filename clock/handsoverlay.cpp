#include "handsoverlay.h"

#include "facepicture.h"
#include "failureguard.h"
#include "handraster.h"

#include <QBackingStore>
#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QWindow>

#include <algorithm>

HandsOverlay::HandsOverlay(const FacePicture *face, QWidget *parent)
    : QWidget(parent)
    , m_face(face)
{
    // It paints every pixel itself: nothing beneath it needs painting first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Every right-button event comes to us, so the menu opens on the release, never on the press.
    setContextMenuPolicy(Qt::PreventContextMenu);
}

void HandsOverlay::setHands(const orvanta::HandSegments &segments)
{
    // Only where a hand left or arrived is painted again; the hands that stayed are drawn there
    // too, over the face, as a whole repaint would draw them.
    QRegion dirty;
    for (size_t i = 0; i < segments.size(); ++i) {
        if (m_hands && (*m_hands)[i] == segments[i])
            continue;
        if (m_hands)
            dirty += segmentCover((*m_hands)[i]);
        dirty += segmentCover(segments[i]);
    }
    m_hands = segments;
    dirty &= rect();
    if (!dirty.isEmpty() && !paintAndShow(dirty))
        repaint(dirty);
}

bool HandsOverlay::paintAndShow(const QRegion &region)
{
    // A tick changes nothing but this layer's own pixels, which depend on nothing else in the
    // window: they are written into the window's backing store and sent at once, the way the
    // widget paint cycle would end, without its events, painter and posted update. Whatever the
    // window's backing store cannot take this way (a scaled screen, another pixel format, a
    // window not on screen) goes through repaint().
    QWidget *top = window();
    QWindow *handle = top->windowHandle();
    QBackingStore *store = top->backingStore();
    if (!handle || !handle->isExposed() || !store || !isVisible() || !updatesEnabled()
        || handle->devicePixelRatio() != 1.0)
        return false;
    const QPoint offset = mapTo(top, QPoint(0, 0));
    const QRegion inWindow = region.translated(offset);
    store->beginPaint(inWindow);
    QPaintDevice *device = store->paintDevice();
    const bool painted = device && device->devType() == QInternal::Image
        && m_face->renderInto(*static_cast<QImage *>(device), offset, region,
                              [this](QImage &image, const QRect &shown, const QPoint &origin) {
                                  drawHandsOver(image, shown, origin);
                              });
    store->endPaint();
    if (painted)
        store->flush(inWindow, handle);
    return painted;
}

void HandsOverlay::drawHandsOver(QImage &image, const QRect &shown, const QPoint &origin) const
{
    if (m_hands)
        drawHandSegments(image, *m_hands, shown, origin);
}

void HandsOverlay::refreshFace(const QRect &area)
{
    update(area.intersected(rect()));
}

void HandsOverlay::paintEvent(QPaintEvent *event)
{
    orvanta::guarded([&] {
        QPainter painter(this);
        m_face->paintStretched(painter, event->region(),
                               [this](QImage &image, const QRect &shown, const QPoint &origin) {
                                   drawHandsOver(image, shown, origin);
                               });
        if (!m_painted) {
            m_painted = true;
            emit firstPainted();
        }
    });
}

void HandsOverlay::resizeEvent(QResizeEvent *)
{
    // The hands of the last tick belong to the old size; the next tick draws them anew.
    m_hands.reset();
}

void HandsOverlay::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton && rect().contains(event->position().toPoint()))
        emit contextMenuRequested(event->globalPosition().toPoint());
    QWidget::mouseReleaseEvent(event);
}

QRect segmentBounds(const orvanta::HandSegment &segment)
{
    const orvanta::PixelBounds b = orvanta::SegmentBounds(segment);
    return QRect(QPoint(b.left, b.top), QPoint(b.right, b.bottom));
}

QRegion segmentCover(const orvanta::HandSegment &segment)
{
    // Short enough that a slanted hand's pieces hold little besides the hand, long enough that a
    // hand is a handful of rectangles for the paint and the window system to go through.
    constexpr qint64 kPieceLength = 32;
    const orvanta::PixelBounds b = orvanta::SegmentBounds(segment);
    const bool alongX = b.right - b.left >= b.bottom - b.top;
    const qint64 fromMajor = alongX ? segment.From.x : segment.From.y;
    const qint64 toMajor = alongX ? segment.To.x : segment.To.y;
    const qint64 fromMinor = alongX ? segment.From.y : segment.From.x;
    const qint64 toMinor = alongX ? segment.To.y : segment.To.x;
    const qint64 majorLow = alongX ? b.left : b.top, majorHigh = alongX ? b.right : b.bottom;
    const qint64 minorLow = alongX ? b.top : b.left, minorHigh = alongX ? b.bottom : b.right;
    // A pixel of the segment lies less than this far across from the line through its ends, at
    // the same place along: half a pixel of rounding for a thin hand, the half width stretched by
    // the slant (at most 1.5 x sqrt 2) for a thick one; past the ends, within the end's reach.
    const qint64 margin = segment.PenWidth <= 1 ? 1 : segment.PenWidth;
    // Where the line is across at `major`, rounded outwards by `direction`.
    const auto acrossAt = [&](qint64 major, int direction) {
        major = std::clamp(major, std::min(fromMajor, toMajor), std::max(fromMajor, toMajor));
        if (toMajor == fromMajor)
            return fromMinor;
        const qint64 numerator = (major - fromMajor) * (toMinor - fromMinor);
        const qint64 denominator = toMajor - fromMajor;
        qint64 quotient = numerator / denominator;
        if (numerator % denominator != 0 && ((numerator < 0) != (denominator < 0)) == (direction < 0))
            quotient += direction;
        return fromMinor + quotient;
    };
    QRegion cover;
    for (qint64 start = majorLow; start <= majorHigh; start += kPieceLength) {
        const qint64 end = std::min(start + kPieceLength - 1, majorHigh);
        const qint64 low = std::max(minorLow, std::min(acrossAt(start, -1), acrossAt(end, -1)) - margin);
        const qint64 high = std::min(minorHigh, std::max(acrossAt(start, 1), acrossAt(end, 1)) + margin);
        cover += alongX ? QRect(QPoint(int(start), int(low)), QPoint(int(end), int(high)))
                        : QRect(QPoint(int(low), int(start)), QPoint(int(high), int(end)));
    }
    return cover;
}

void drawHandSegments(QImage &image, const orvanta::HandSegments &segments, const QRect &shown,
                      const QPoint &origin)
{
    const QRect clip = shown.intersected(QRect(-origin, image.size()));
    if (clip.isEmpty())
        return;
    // One look-up of the pixels for all the hands: scanLine() checks for sharing at every call.
    uchar *const bits = image.bits() + origin.y() * image.bytesPerLine() + origin.x() * qsizetype(sizeof(QRgb));
    const qsizetype stride = image.bytesPerLine();
    const orvanta::PixelBounds bounds{clip.left(), clip.top(), clip.right(), clip.bottom()};
    for (const orvanta::HandSegment &s : segments) {
        const QRgb colour = qRgb(s.PenColor.red, s.PenColor.green, s.PenColor.blue);
        orvanta::RasterizeSegment(s, bounds, [&](int x, int y) {
            reinterpret_cast<QRgb *>(bits + y * stride)[x] = colour;
        });
    }
}

void drawHandSegments(QImage &image, const orvanta::HandSegments &segments)
{
    drawHandSegments(image, segments, image.rect(), QPoint(0, 0));
}
