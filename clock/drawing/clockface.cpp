/*
 * Holds the picture's renderer and the last hands, and reports what must be shown again: date
 * writes through a signal in picture pixels, hand moves as a returned region.
 */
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

// Defined here because unique_ptr needs the complete FaceRenderer, which the header only declares.
ClockFace::~ClockFace() = default;

void ClockFace::writeDate(const DateWrite &write)
{
    const QRect changedArea = m_renderer->replaceTexts(write.restore, write.texts);
    emit changed(changedArea);
}

QRegion ClockFace::moveHands(const HandSegments &segments)
{
    QRegion dirty;
    for (size_t i = 0; i < segments.size(); ++i) {
        if (m_hands && (*m_hands)[i] == segments[i])
            continue;
        // The place a hand left must be shown again too, or its old pixels would remain.
        if (m_hands)
            dirty += segmentCover((*m_hands)[i]);
        dirty += segmentCover(segments[i]);
    }
    m_hands = segments;
    return dirty;
}

} // namespace orvanta
