#include "clock/drawing/clockface.h"

#include "clock/date/datewindows.h"
#include "clock/drawing/facerenderer.h"
#include "clock/drawing/handpaint.h"

#include <QImage>
#include <QRect>
#include <QRegion>

namespace orvanta {

ClockFace::ClockFace(const QImage &picture)
    : m_renderer(std::make_unique<FaceRenderer>(picture))
{
}

ClockFace::~ClockFace() = default;

void ClockFace::writeDate(const DateWrite &write)
{
    const QRect changedArea = m_renderer->replaceTexts(write.restore, write.texts);
    emit changed(changedArea);
}

void ClockFace::setPixelSize(const QSize &size)
{
    if (size == m_pixelSize)
        return;
    m_pixelSize = size;
    m_hands.reset();
}

void ClockFace::moveHands(const HandSegments &segments)
{
    QRegion dirty;
    for (size_t i = 0; i < segments.size(); ++i) {
        if (m_hands && (*m_hands)[i] == segments[i])
            continue;
        if (m_hands)
            dirty += segmentCover((*m_hands)[i]);
        dirty += segmentCover(segments[i]);
    }
    m_hands = segments;
    dirty &= QRect(QPoint(0, 0), m_pixelSize);
    if (!dirty.isEmpty())
        emit handsMoved(dirty);
}

} // namespace orvanta
