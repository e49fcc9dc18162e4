#pragma once

#include <QWidget>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QString>

#include <functional>
#include <vector>

class QFont;
class QPainter;
class QRegion;

// The face picture, an 8-bit palette bitmap, shown stretched to the widget without smoothing:
// each widget pixel shows one picture pixel. The picture is only ever changed by writing text
// into it.
class FacePicture : public QWidget
{
    Q_OBJECT

public:
    explicit FacePicture(const QImage &picture, QWidget *parent = nullptr);

    const QImage &picture() const { return m_picture; }

    struct Text
    {
        QPoint at; // top-left corner of the text's line, in picture pixels
        QString text;
    };

    // Restores the cells of `previous` (the texts being replaced) from the untouched picture, so
    // nothing of a wider earlier text survives, then writes each text in order black on an opaque
    // white cell: the date font's line from the text's place rightwards, cut at the picture's
    // edges. Texts are drawn in the date font, or in `font` fitted to that line when the date font
    // lacks one of their characters. Returns the new cells, one per text.
    QList<QRect> replaceTexts(const QList<QRect> &previous, const QList<Text> &texts, const QFont &font);

    // The widget pixels that show the given picture pixels.
    QRect mapFromPicture(const QRect &pictureRect) const;

    // Draws the pixels of `area` of the picture stretched to `target`'s size into `target`, an
    // RGB32 image. Costs a table look-up per pixel and, at an unchanged size, allocates nothing.
    void renderStretched(QImage &target, const QRect &area) const;

    // Called for each piece of a paint, to draw over the face before it is shown: pixel p + origin
    // of `image` shows widget pixel p, and only the widget pixels of `shown` may be drawn.
    using Overdraw = std::function<void(QImage &image, const QRect &shown, const QPoint &origin)>;

    // Paints `region` of the picture stretched to this widget's size with `painter`: straight
    // into the backing store's image when the painter paints on one, otherwise through a small
    // buffer of a few rows at a time. No stretched copy of the whole face is ever kept.
    void paintStretched(QPainter &painter, const QRegion &region, const Overdraw &overdraw = {}) const;

    // Draws `region` of the picture stretched to this widget's size straight into `image`, whose
    // pixel p + origin shows widget pixel p, then `overdraw` over each of its rectangles. False,
    // with nothing drawn, when the image does not hold opaque 32-bit pixels.
    bool renderInto(QImage &image, const QPoint &origin, const QRegion &region, const Overdraw &overdraw = {}) const;

signals:
    // Widget pixels whose picture pixels changed.
    void changed(const QRect &area);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void mapTo(const QSize &size) const;
    void renderRows(uchar *bits, qsizetype stride, const QRect &area) const;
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
    // The picture column and row each column and row of a stretched copy of this size shows.
    mutable QSize m_mappedSize;
    mutable std::vector<int> m_sourceColumn;
    mutable std::vector<int> m_sourceRow;
};
