#include "handsoverlay.h"

#include "facepicture.h"
#include "failureguard.h"
#include "handraster.h"

#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QVarLengthArray>

#include <algorithm>
#include <climits>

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
    // Painted and sent at once: posting an update would cost the tick another pass of the event
    // loop.
    if (!dirty.isEmpty())
        repaint(dirty & rect());
}

void HandsOverlay::clearHands()
{
    if (!m_hands)
        return;
    QRegion dirty;
    for (const orvanta::HandSegment &s : *m_hands)
        dirty += segmentBounds(s);
    m_hands.reset();
    update(dirty & rect());
}

void HandsOverlay::refreshFace(const QRect &area)
{
    update(area.intersected(rect()));
}

void HandsOverlay::paintEvent(QPaintEvent *event)
{
    orvanta::guarded([&] {
        QPainter painter(this);
        m_face->paintStretched(painter, event->region(), [this](QImage &band, const QRect &shown) {
            if (m_hands)
                drawHandSegments(band, *m_hands, shown);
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
    constexpr int kPieceLength = 24;
    const orvanta::PixelBounds b = orvanta::SegmentBounds(segment);
    const bool alongX = b.right - b.left >= b.bottom - b.top;
    const qint64 span = alongX ? qint64(b.right) - b.left : qint64(b.bottom) - b.top;
    // The pixels of the segment themselves, so no pixel it covers is left out.
    QVarLengthArray<orvanta::PixelBounds, 32> pieces(qsizetype(span / kPieceLength + 1),
                                                    orvanta::PixelBounds{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN});
    orvanta::RasterizeSegment(segment, [&](int x, int y) {
        orvanta::PixelBounds &piece = pieces[qsizetype(((alongX ? qint64(x) - b.left : qint64(y) - b.top)) / kPieceLength)];
        piece.left = std::min(piece.left, x);
        piece.top = std::min(piece.top, y);
        piece.right = std::max(piece.right, x);
        piece.bottom = std::max(piece.bottom, y);
    });
    QRegion cover;
    for (const orvanta::PixelBounds &piece : pieces)
        if (piece.left <= piece.right)
            cover += QRect(QPoint(piece.left, piece.top), QPoint(piece.right, piece.bottom));
    return cover;
}

void drawHandSegments(QImage &image, const orvanta::HandSegments &segments, const QRect &shown)
{
    const int top = shown.top();
    const QRect clip = shown.intersected(QRect(QPoint(0, top), image.size()));
    if (clip.isEmpty())
        return;
    // One look-up of the pixels for all the hands: scanLine() checks for sharing at every call.
    uchar *const bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    const orvanta::PixelBounds bounds{clip.left(), clip.top(), clip.right(), clip.bottom()};
    for (const orvanta::HandSegment &s : segments) {
        const QRgb colour = qRgb(s.PenColor.red, s.PenColor.green, s.PenColor.blue);
        orvanta::RasterizeSegment(s, bounds, [&](int x, int y) {
            reinterpret_cast<QRgb *>(bits + (y - top) * stride)[x] = colour;
        });
    }
}

void drawHandSegments(QImage &image, const orvanta::HandSegments &segments)
{
    drawHandSegments(image, segments, image.rect());
}
