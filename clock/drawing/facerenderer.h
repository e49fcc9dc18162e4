#pragma once

#include "clock/dial/dial.h"
#include "clock/dial/handraster.h"

#include <QImage>
#include <QList>
#include <QRect>

#include <vector>

class QPainter;
class QPoint;
class QRegion;

namespace orvanta {

struct DateText;

// Draws the face picture, an 8-bit palette bitmap, stretched to any size without smoothing (each
// pixel of the stretched face shows one picture pixel), with the hands over it, and writes the
// date into the picture. It knows no widget: whoever shows the face says at what size.
class FaceRenderer
{
public:
    explicit FaceRenderer(const QImage &picture);

    // Restores the cells of `previous` (the texts being replaced) from the untouched picture, so
    // nothing of a wider earlier text survives, then writes each text in order, black on its
    // opaque white cell, cut at the picture's edges. Returns every picture pixel that changed.
    QRect replaceTexts(const QList<QRect> &previous, const QList<DateText> &texts);

    // The pixels of the face stretched to `size` that show the given picture pixels.
    QRect mapFromPicture(const QRect &pictureRect, const QSize &size) const;

    // Draws `region` of the face stretched to `size`, and `hands` over it, straight into `image`,
    // whose pixel p + origin shows pixel p of the stretched face. Costs a table look-up per pixel
    // and, at an unchanged size, allocates nothing. False, with nothing drawn, when the image does
    // not hold opaque 32-bit pixels.
    bool renderInto(QImage &image, const QPoint &origin, const QSize &size, const QRegion &region,
                    const HandSegments *hands = nullptr) const;

    // What a tick draws, one rectangle at a time: prepare() for the face stretched to `size`
    // (tables built only when the size changes), then renderArea() for `area`, inside that size,
    // into 32-bit pixels where face pixel (x, y) lies at face + y * stride + x * 4.
    void prepare(const QSize &size) const { mapTo(size); }
    void renderArea(uchar *face, qsizetype stride, const PixelBounds &area,
                    const HandSegments *hands) const;

    // The same with `painter`, for a widget whose `region` is painted: the face stretched to
    // `pixelSize`, its size in the pixels of the device the painter paints on (on a scaled screen
    // smaller than the widget's; `hands` are given in them too), straight into the image it paints
    // on when it paints on one, otherwise through a small band of a few rows at a time. No
    // stretched copy of the whole face is ever kept.
    void paint(QPainter &painter, const QSize &pixelSize, const QRegion &region,
               const HandSegments *hands = nullptr) const;

private:
    void mapTo(const QSize &size) const;
    void renderRows(uchar *face, qsizetype stride, const PixelBounds &area) const;
    void keepPristine(const QRect &area);

    QImage m_picture;
    QList<QRgb> m_colours;
    // The picture's entries for the date's ink and ground.
    uchar m_black;
    uchar m_white;
    // The picture as it was, under every text ever written: only that is ever restored.
    QImage m_pristine;
    QRect m_pristineArea;
    // A few full-width rows that a paint goes through, band by band.
    mutable QImage m_band;
    // The picture column and row each column and row of the face stretched to this size shows;
    // built again only when the size changes.
    mutable QSize m_mappedSize;
    mutable std::vector<int> m_sourceColumn;
    mutable std::vector<int> m_sourceRow;
};

} // namespace orvanta
