/*
 * Shows the face picture through a FaceRenderer and passes date changes on: replaceTexts rewrites
 * the picture, schedules a repaint of the stretched area, then emits the changed picture pixels.
 */
#include "clock/facepicture.h"

#include "clock/drawing/facerenderer.h"
#include "shell/failureguard.h"

#include <QPaintEvent>
#include <QPainter>

namespace orvanta {

FacePicture::FacePicture(const QImage &picture, QWidget *parent)
    : QWidget(parent)
    , m_renderer(std::make_unique<FaceRenderer>(picture))
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// Defined here, where FaceRenderer is a complete type, because unique_ptr needs that to delete it.
FacePicture::~FacePicture() = default;

QList<QRect> FacePicture::replaceTexts(const QList<QRect> &previous,
                                       const QList<PictureText> &texts, const QFont &font)
{
    const FaceRenderer::Written written = m_renderer->replaceTexts(previous, texts, font);
    // The renderer reports picture pixels, while update() takes widget ones.
    update(m_renderer->mapFromPicture(written.changed, size()));
    emit changed(written.changed);
    return written.cells;
}

void FacePicture::paintEvent(QPaintEvent *event)
{
    // Seldom called: the hands' layer above covers the picture and paints it itself.
    guarded([&] {
        QPainter painter(this);
        m_renderer->paint(painter, size(), event->region());
    });
}

} // namespace orvanta
