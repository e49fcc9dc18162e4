#pragma once

#include <QWidget>
#include <QImage>

#include <vector>

class QFont;

// The face picture, an 8-bit palette bitmap, shown stretched to the widget without smoothing:
// each widget pixel shows one picture pixel. The picture is only ever changed by writing text
// into it.
class FacePicture : public QWidget
{
    Q_OBJECT

public:
    explicit FacePicture(const QImage &picture, QWidget *parent = nullptr);

    const QImage &picture() const { return m_picture; }

    // Writes text black on an opaque white cell whose top-left corner is `at`, in picture pixels,
    // after restoring `previous` (the cell of the text it replaces) from the untouched picture, so
    // nothing of a wider earlier text survives. Returns the new cell.
    QRect replaceText(const QRect &previous, const QPoint &at, const QString &text, const QFont &font);

    // The widget pixels that show the given picture pixels.
    QRect mapFromPicture(const QRect &pictureRect) const;

    // Draws the pixels of `area` of the picture stretched to `target`'s size into `target`, an
    // RGB32 image. Costs a table look-up per pixel and, at an unchanged size, allocates nothing.
    void renderStretched(QImage &target, const QRect &area) const;

signals:
    // Widget pixels whose picture pixels changed.
    void changed(const QRect &area);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void mapTo(const QSize &size) const;

    QImage m_original;
    QImage m_picture;
    // The picture column and row each column and row of a stretched copy of this size shows.
    mutable QSize m_mappedSize;
    mutable std::vector<int> m_sourceColumn;
    mutable std::vector<int> m_sourceRow;
};
