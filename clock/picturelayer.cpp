/*
 * Paints the face's picture through the face's own renderer, and on each change it reports asks Qt
 * to repaint just that area.
 */
#include "clock/picturelayer.h"

#include "clock/drawing/clockface.h"
#include "clock/drawing/devicepixels.h"
#include "clock/drawing/facerenderer.h"
#include "shell/failureguard.h"

#include <QPaintEvent>
#include <QPainter>

namespace orvanta {

PictureLayer::PictureLayer(const ClockFace &face, QWidget *parent)
    : QWidget(parent)
    , m_face(face)
{
    // Qt then fills no background first, so paintEvent must cover its whole region.
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(&m_face, &ClockFace::changed, this, guard(this, &PictureLayer::refreshFace));
}

void PictureLayer::refreshFace(const QRect &pictureArea)
{
    // From picture to face pixels, then by the ratio to widget coordinates, which update() takes.
    update(widgetCover(m_face.renderer().mapFromPicture(pictureArea, m_face.pixelSize()),
                       devicePixelRatio()));
}

void PictureLayer::paintEvent(QPaintEvent *event)
{
    guarded([&] {
        QPainter painter(this);
        m_face.renderer().paint(painter, m_face.pixelSize(), event->region());
    });
}

} // namespace orvanta
