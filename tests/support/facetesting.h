#pragma once

#include "clock/dial/dial.h"
#include "clock/drawing/facerenderer.h"

#include <QImage>
#include <QSize>

namespace orvanta::testing {

// The picture as the date has left it, one pixel of the result per picture pixel: the face drawn
// at the picture's own size shows each picture pixel once, in its colour.
inline QImage pictureOf(const FaceRenderer &face,
                        const QSize &pictureSize = QSize(kFacePictureWidth, kFacePictureHeight))
{
    QImage picture(pictureSize, QImage::Format_RGB32);
    if (!face.renderInto(picture, QPoint(0, 0), pictureSize, picture.rect()))
        return {};
    return picture;
}

} // namespace orvanta::testing
