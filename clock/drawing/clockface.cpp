/*
 * Keeps the hands last shown and compares each new set with them, so that a tick yields only the
 * pixels to redraw, cut to the size set beforehand.
 */
#include "clock/drawing/clockface.h"

#include "clock/date/datewindows.h"
#include "clock/drawing/facerenderer.h"

#include <QImage>
#include <QRect>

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
    // An unchanged size must keep the hands, or the next tick would cover them all again.
    if (size == m_pixelSize)
        return;
    m_pixelSize = size;
    m_hands.reset();
}

const std::vector<PixelBounds> &ClockFace::moveHands(const HandSegments &segments)
{
    m_cover.clear();
    for (size_t i = 0; i < segments.size(); ++i) {
        if (m_hands && (*m_hands)[i] == segments[i])
            continue;
        if (m_hands)
            m_cover.add((*m_hands)[i]);
        m_cover.add(segments[i]);
    }
    // Replaced only after the loop, which still needs the old places.
    m_hands = segments;
    return m_cover.unite(m_pixelSize.width(), m_pixelSize.height());
}

} // namespace orvanta
