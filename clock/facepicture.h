#pragma once

#include <QWidget>
#include <QImage>
#include <QPixmap>

class QFont;

// The face picture, stretched to the widget without smoothing. The picture is only ever changed by
// writing text into it; the stretched copy is rebuilt then and on resize, so painting is a copy.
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

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void rescale();

    QImage m_original;
    QImage m_picture;
    QPixmap m_scaled;
};
