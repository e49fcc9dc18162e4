#include "facepicture.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>

namespace {

// The palette entry nearest to a colour; the text is drawn in black and white, which the face's
// palette holds exactly.
uchar nearestIndex(const QImage &picture, QRgb colour)
{
    int best = 0;
    int bestDistance = INT_MAX;
    const QList<QRgb> palette = picture.colorTable();
    for (int i = 0; i < palette.size(); ++i) {
        const int dr = qRed(palette[i]) - qRed(colour);
        const int dg = qGreen(palette[i]) - qGreen(colour);
        const int db = qBlue(palette[i]) - qBlue(colour);
        const int distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return uchar(best);
}

} // namespace

FacePicture::FacePicture(const QImage &picture, QWidget *parent)
    : QWidget(parent)
    , m_original(picture.convertToFormat(QImage::Format_Indexed8))
    , m_picture(m_original)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QRect FacePicture::replaceText(const QRect &previous, const QPoint &at, const QString &text,
                               const QFont &font)
{
    const QFontMetrics metrics(font);
    const QRect cell = QRect(at, QSize(metrics.horizontalAdvance(text), metrics.height()))
                           .intersected(m_picture.rect());

    // Text is drawn without antialiasing, in black on white, as a bitmap font would draw it, so it
    // needs no colours the picture's palette lacks.
    QImage rendered(cell.size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    rendered.fill(Qt::white);
    {
        QFont crisp = font;
        crisp.setStyleStrategy(QFont::NoAntialias);
        QPainter painter(&rendered);
        painter.setFont(crisp);
        painter.setPen(Qt::black);
        painter.drawText(at.x() - cell.left(), at.y() - cell.top() + metrics.ascent(), text);
    }
    const uchar black = nearestIndex(m_picture, qRgb(0, 0, 0));
    const uchar white = nearestIndex(m_picture, qRgb(255, 255, 255));

    const QRect restored = previous.intersected(m_picture.rect());
    for (int y = restored.top(); y <= restored.bottom(); ++y)
        std::copy_n(m_original.constScanLine(y) + restored.left(), restored.width(),
                    m_picture.scanLine(y) + restored.left());
    for (int y = 0; y < cell.height(); ++y) {
        const QRgb *source = reinterpret_cast<const QRgb *>(rendered.constScanLine(y));
        uchar *target = m_picture.scanLine(cell.top() + y) + cell.left();
        for (int x = 0; x < cell.width(); ++x)
            target[x] = qGray(source[x]) < 128 ? black : white;
    }

    const QRect area = mapFromPicture(restored.united(cell));
    update(area);
    emit changed(area);
    return cell;
}

QRect FacePicture::mapFromPicture(const QRect &pictureRect) const
{
    mapTo(size());
    if (pictureRect.isEmpty() || m_sourceColumn.empty() || m_sourceRow.empty())
        return {};
    // The first and last widget columns and rows that show a picture pixel inside the rect.
    const auto first = [](const std::vector<int> &map, int from) {
        return int(std::lower_bound(map.begin(), map.end(), from) - map.begin());
    };
    const auto last = [](const std::vector<int> &map, int to) {
        return int(std::upper_bound(map.begin(), map.end(), to) - map.begin()) - 1;
    };
    return QRect(QPoint(first(m_sourceColumn, pictureRect.left()), first(m_sourceRow, pictureRect.top())),
                 QPoint(last(m_sourceColumn, pictureRect.right()), last(m_sourceRow, pictureRect.bottom())));
}

void FacePicture::renderStretched(QImage &target, const QRect &area) const
{
    const QRect clipped = area.intersected(target.rect());
    if (clipped.isEmpty())
        return;
    mapTo(target.size());
    const QList<QRgb> palette = m_picture.colorTable();
    const QRgb *colours = palette.constData();
    const uchar *const sourceBits = m_picture.constBits();
    const qsizetype sourceStride = m_picture.bytesPerLine();
    uchar *const targetBits = target.bits();
    const qsizetype targetStride = target.bytesPerLine();
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
        const uchar *source = sourceBits + m_sourceRow[y] * sourceStride;
        QRgb *line = reinterpret_cast<QRgb *>(targetBits + y * targetStride);
        for (int x = clipped.left(); x <= clipped.right(); ++x)
            line[x] = colours[source[m_sourceColumn[x]]];
    }
}

void FacePicture::paintEvent(QPaintEvent *event)
{
    // Seldom called: the hands' layer above covers the picture and paints it itself.
    QImage stretched(size(), QImage::Format_RGB32);
    renderStretched(stretched, event->rect());
    QPainter painter(this);
    painter.drawImage(event->rect(), stretched, event->rect());
}

void FacePicture::mapTo(const QSize &size) const
{
    if (size == m_mappedSize)
        return;
    m_mappedSize = size;
    // Each pixel of the stretched copy shows the picture pixel under its centre.
    const auto map = [](std::vector<int> &table, int stretchedSize, int pictureSize) {
        table.resize(size_t(std::max(stretchedSize, 0)));
        for (int i = 0; i < stretchedSize; ++i)
            table[size_t(i)] = int((2 * qint64(i) + 1) * pictureSize / (2 * qint64(stretchedSize)));
    };
    map(m_sourceColumn, size.width(), m_picture.width());
    map(m_sourceRow, size.height(), m_picture.height());
}
