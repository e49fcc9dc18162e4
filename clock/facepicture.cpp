#include "facepicture.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>

FacePicture::FacePicture(const QImage &picture, QWidget *parent)
    : QWidget(parent)
    // Text is drawn into the picture, which needs a format QPainter can paint on.
    , m_original(picture.convertToFormat(QImage::Format_RGB32))
    , m_picture(m_original)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QRect FacePicture::replaceText(const QRect &previous, const QPoint &at, const QString &text,
                               const QFont &font)
{
    const QFontMetrics metrics(font);
    const QRect cell(at, QSize(metrics.horizontalAdvance(text), metrics.height()));

    QPainter painter(&m_picture);
    if (!previous.isEmpty())
        painter.drawImage(previous.topLeft(), m_original, previous);
    painter.fillRect(cell, Qt::white);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(cell.left(), cell.top() + metrics.ascent(), text);
    painter.end();

    rescale();
    update(mapFromPicture(previous.united(cell)));
    return cell;
}

QRect FacePicture::mapFromPicture(const QRect &pictureRect) const
{
    if (pictureRect.isEmpty() || m_picture.isNull())
        return {};
    const auto mapX = [this](int x) { return int(qint64(x) * width() / m_picture.width()); };
    const auto mapY = [this](int y) { return int(qint64(y) * height() / m_picture.height()); };
    // One pixel of margin covers the rounding of nearest-neighbour sampling at either edge.
    return QRect(QPoint(mapX(pictureRect.left()) - 1, mapY(pictureRect.top()) - 1),
                 QPoint(mapX(pictureRect.right() + 1) + 1, mapY(pictureRect.bottom() + 1) + 1))
        .intersected(rect());
}

void FacePicture::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.drawPixmap(event->rect(), m_scaled, event->rect());
}

void FacePicture::resizeEvent(QResizeEvent *)
{
    rescale();
}

void FacePicture::rescale()
{
    if (size().isEmpty()) {
        m_scaled = QPixmap();
        return;
    }
    m_scaled = QPixmap::fromImage(
        m_picture.scaled(size(), Qt::IgnoreAspectRatio, Qt::FastTransformation));
}
