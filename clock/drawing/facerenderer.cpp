#include "clock/drawing/facerenderer.h"

#include "clock/date/datewindows.h"
#include "clock/drawing/devicepixels.h"
#include "clock/drawing/handpaint.h"

#include <QPaintEngine>
#include <QPainter>
#include <QRegion>

#include <algorithm>
#include <climits>

namespace orvanta {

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

// The bytes a band of a paint may hold, where a paint goes through a band: small enough to stay
// in the cache, large enough that a tick's repaint is one band.
constexpr qsizetype kBandBytes = 64 * 1024;

} // namespace

FaceRenderer::FaceRenderer(const QImage &picture)
    : m_picture(picture.convertToFormat(QImage::Format_Indexed8))
    // Text only ever writes indices, so the colours stay as they are read here.
    , m_colours(m_picture.colorTable())
    , m_black(nearestIndex(m_picture, qRgb(0, 0, 0)))
    , m_white(nearestIndex(m_picture, qRgb(255, 255, 255)))
{
}

QRect FaceRenderer::replaceTexts(const QList<QRect> &previous, const QList<DateText> &texts)
{
    QRect changed;
    // Every old cell is restored before any new text is written: a long text that reached into
    // another's place must not wipe the other's new text.
    for (const QRect &cell : previous) {
        // Pixels outside the kept area were never written.
        const QRect restored = cell.intersected(m_pristineArea);
        for (int y = restored.top(); y <= restored.bottom(); ++y)
            std::copy_n(m_pristine.constScanLine(y - m_pristineArea.top()) + restored.left()
                            - m_pristineArea.left(),
                        restored.width(), m_picture.scanLine(y) + restored.left());
        changed |= restored;
    }

    for (const DateText &text : texts) {
        const QRect cell = text.cell().intersected(m_picture.rect());
        keepPristine(cell);
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            std::fill_n(m_picture.scanLine(y) + cell.left(), cell.width(), m_white);
        for (const QPoint &ink : text.layout.ink) {
            if (const QPoint pixel = text.at + ink; cell.contains(pixel))
                m_picture.scanLine(pixel.y())[pixel.x()] = m_black;
        }
        changed |= cell;
    }
    return changed;
}

QRect FaceRenderer::mapFromPicture(const QRect &pictureRect, const QSize &size) const
{
    mapTo(size);
    if (pictureRect.isEmpty() || m_sourceColumn.empty() || m_sourceRow.empty())
        return {};
    // The first and last stretched columns and rows that show a picture pixel inside the rect.
    const auto first = [](const std::vector<int> &map, int from) {
        return int(std::lower_bound(map.begin(), map.end(), from) - map.begin());
    };
    const auto last = [](const std::vector<int> &map, int to) {
        return int(std::upper_bound(map.begin(), map.end(), to) - map.begin()) - 1;
    };
    const QRect mapped(
        QPoint(first(m_sourceColumn, pictureRect.left()), first(m_sourceRow, pictureRect.top())),
        QPoint(last(m_sourceColumn, pictureRect.right()), last(m_sourceRow, pictureRect.bottom())));
    // A face smaller than the picture skips picture pixels: those show nowhere.
    return mapped.isValid() ? mapped : QRect();
}

void FaceRenderer::keepPristine(const QRect &area)
{
    // Every cell written so far lies inside m_pristineArea, so whatever the grown area adds is
    // still untouched in the picture.
    const QRect grown = m_pristineArea.united(area).intersected(m_picture.rect());
    if (grown == m_pristineArea)
        return;
    QImage pristine = m_picture.copy(grown);
    for (int y = m_pristineArea.top(); y <= m_pristineArea.bottom(); ++y)
        std::copy_n(m_pristine.constScanLine(y - m_pristineArea.top()), m_pristineArea.width(),
                    pristine.scanLine(y - grown.top()) + m_pristineArea.left() - grown.left());
    m_pristine = std::move(pristine);
    m_pristineArea = grown;
}

void FaceRenderer::renderRows(uchar *face, qsizetype stride, const PixelBounds &area) const
{
    const QRgb *const colours = m_colours.constData();
    const uchar *const sourceBits = m_picture.constBits();
    const qsizetype sourceStride = m_picture.bytesPerLine();
    const int *const sourceColumn = m_sourceColumn.data();
    for (int y = area.top; y <= area.bottom; ++y) {
        const uchar *source = sourceBits + m_sourceRow[size_t(y)] * sourceStride;
        QRgb *line = reinterpret_cast<QRgb *>(face + y * stride);
        for (int x = area.left; x <= area.right; ++x)
            line[x] = colours[source[sourceColumn[x]]];
    }
}

void FaceRenderer::renderArea(uchar *face, qsizetype stride, const PixelBounds &area,
                              const HandSegments *hands) const
{
    renderRows(face, stride, area);
    if (hands)
        drawHandSegments(face, stride, area, *hands);
}

bool FaceRenderer::renderInto(QImage &image, const QPoint &origin, const QSize &size,
                              const QRegion &region, const HandSegments *hands) const
{
    // Every pixel of the face and the hands is opaque, so it is stored alike in these formats.
    const QImage::Format format = image.format();
    const bool opaqueWordPixels = format == QImage::Format_RGB32 || format == QImage::Format_ARGB32
                                  || format == QImage::Format_ARGB32_Premultiplied;
    if (!opaqueWordPixels || origin.x() < 0 || origin.y() < 0 || size.isEmpty())
        return false;
    mapTo(size);
    const QRect reachable = QRect(QPoint(0, 0), image.size())
                                .translated(-origin)
                                .intersected(QRect(QPoint(0, 0), size));
    uchar *const bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    for (const QRect &area : region) {
        const QRect shown = area.intersected(reachable);
        if (shown.isEmpty())
            continue;
        renderArea(bits + origin.y() * stride + origin.x() * qsizetype(sizeof(QRgb)), stride,
                   {shown.left(), shown.top(), shown.right(), shown.bottom()}, hands);
    }
    return true;
}

void FaceRenderer::paint(QPainter &painter, const QSize &pixelSize, const QRegion &region,
                         const HandSegments *hands) const
{
    // On a scaled screen the painter scales each widget pixel to `ratio` device pixels; the face
    // and the hands are drawn in the device's pixels, at the device's size.
    const QTransform toDevice = painter.deviceTransform();
    const bool uniform = toDevice.type() <= QTransform::TxScale && toDevice.m11() > 0
                         && toDevice.m11() == toDevice.m22();
    const qreal ratio = uniform ? toDevice.m11() : 1.0;
    const QRegion deviceRegion = deviceCover(region, ratio);
    const QPoint origin(qRound(toDevice.dx()), qRound(toDevice.dy()));

    // A widget painted on Qt's raster backing store paints into one image, moved by the widget's
    // place in the window: the pixels go straight there. Anything else (a grab into a pixmap, a
    // rotated painter) goes through a band of a few rows and the painter.
    QPaintDevice *device = painter.paintEngine() ? painter.paintEngine()->paintDevice() : nullptr;
    if (uniform && device && device->devType() == QInternal::Image
        && renderInto(*static_cast<QImage *>(device), origin, pixelSize, deviceRegion, hands))
        return;

    if (pixelSize.isEmpty())
        return;
    mapTo(pixelSize);
    const int rows = int(std::clamp<qsizetype>(kBandBytes / (qsizetype(pixelSize.width()) * 4), 1,
                                               pixelSize.height()));
    if (m_band.size() != QSize(pixelSize.width(), rows))
        m_band = QImage(pixelSize.width(), rows, QImage::Format_RGB32);
    for (const QRect &area : deviceRegion) {
        const QRect clipped = area.intersected(QRect(QPoint(0, 0), pixelSize));
        for (int top = clipped.top(); top <= clipped.bottom(); top += rows) {
            // The band's first row shows the face's row `top`; columns keep their x.
            const QRect shown(clipped.left(), top, clipped.width(),
                              std::min(rows, clipped.bottom() + 1 - top));
            // The band's first row shows the face's row `top`.
            renderArea(m_band.bits() - top * m_band.bytesPerLine(), m_band.bytesPerLine(),
                       {shown.left(), shown.top(), shown.right(), shown.bottom()}, hands);
            // Given in the widget's pixels, the target is these very device pixels again.
            const QRectF target(shown.x() / ratio, shown.y() / ratio, shown.width() / ratio,
                                shown.height() / ratio);
            painter.drawImage(target, m_band, QRect(QPoint(shown.left(), 0), shown.size()));
        }
    }
}

void FaceRenderer::mapTo(const QSize &size) const
{
    if (size == m_mappedSize)
        return;
    m_mappedSize = size;
    // Each pixel of the stretched face shows the picture pixel under its centre.
    const auto map = [](std::vector<int> &table, int stretchedSize, int pictureSize) {
        table.resize(size_t(std::max(stretchedSize, 0)));
        for (int i = 0; i < stretchedSize; ++i)
            table[size_t(i)] = int((2 * qint64(i) + 1) * pictureSize / (2 * qint64(stretchedSize)));
    };
    map(m_sourceColumn, size.width(), m_picture.width());
    map(m_sourceRow, size.height(), m_picture.height());
}

} // namespace orvanta
