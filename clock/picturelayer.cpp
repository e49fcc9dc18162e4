#include "clock/facepicture.h"

#include "clock/drawing/clockface.h"
#include "clock/drawing/devicepixels.h"
#include "clock/drawing/facerenderer.h"
#include "shell/failureguard.h"

#include <QPaintEvent>
#include <QPainter>

namespace orvanta {

FacePicture::FacePicture(const ClockFace &face, QWidget *parent)
    : QWidget(parent)
    , m_face(face)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(&m_face, &ClockFace::changed, this, &FacePicture::refreshFace);
}

void FacePicture::refreshFace(const QRect &pictureArea)
{
    update(widgetCover(m_face.renderer().mapFromPicture(pictureArea, m_face.pixelSize()),
                       devicePixelRatio()));
}

void FacePicture::paintEvent(QPaintEvent *event)
{
    guarded([&] {
        QPainter painter(this);
        m_face.renderer().paint(painter, m_face.pixelSize(), event->region());
    });
}

} // namespace orvanta
