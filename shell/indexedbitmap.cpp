#include "shell/indexedbitmap.h"

#include "shell/failure.h"

#include <QFile>
#include <QtEndian>

#include <cstring>

namespace orvanta {

namespace {

constexpr qint64 kFileHeaderBytes = 14;
constexpr qint64 kInfoHeaderBytes = 40;
constexpr quint32 kUncompressed = 0; // BI_RGB
// Far beyond any picture of ours, and small enough that the row arithmetic below stays well
// inside 64 bits and the image stays inside what QImage will allocate.
constexpr qint64 kMaxSide = 16384;
// Header, table and pixels of the largest picture accepted, with room for a generous header.
constexpr qint64 kMaxFileBytes = kMaxSide * kMaxSide + (qint64(1) << 20);

quint16 u16(const uchar *p)
{
    return qFromLittleEndian<quint16>(p);
}
quint32 u32(const uchar *p)
{
    return qFromLittleEndian<quint32>(p);
}
qint32 s32(const uchar *p)
{
    return qFromLittleEndian<qint32>(p);
}

} // namespace

QImage readIndexedBitmap(QByteArrayView data)
{
    const auto *bytes = reinterpret_cast<const uchar *>(data.data());
    const qint64 size = data.size();
    if (size < kFileHeaderBytes + kInfoHeaderBytes || bytes[0] != 'B' || bytes[1] != 'M')
        return {};

    const qint64 pixelOffset = u32(bytes + 10);
    const uchar *info = bytes + kFileHeaderBytes;
    const qint64 infoSize = u32(info);
    const qint32 width = s32(info + 4);
    const qint32 height = s32(info + 8);
    const quint16 planes = u16(info + 12);
    const quint16 bitCount = u16(info + 14);
    const quint32 compression = u32(info + 16);
    const qint32 xDotsPerMeter = s32(info + 24);
    const qint32 yDotsPerMeter = s32(info + 28);
    const quint32 coloursUsed = u32(info + 32);

    // Smaller headers are the old OS/2 layout, whose fields are not these.
    if (infoSize < kInfoHeaderBytes || planes != 1 || bitCount != 8 || compression != kUncompressed)
        return {};
    // A negative height means rows stored top-down; negated in 64 bits, as the most negative
    // 32-bit height has no positive twin.
    if (width <= 0 || height == 0)
        return {};
    const qint64 rows = height < 0 ? -qint64(height) : qint64(height);
    if (width > kMaxSide || rows > kMaxSide)
        return {};
    if (coloursUsed > 256)
        return {};
    const qint64 colourCount = coloursUsed == 0 ? 256 : coloursUsed;

    const qint64 tableOffset = kFileHeaderBytes + infoSize;
    const qint64 tableEnd = tableOffset + colourCount * 4;
    // Rows are padded to whole 32-bit words.
    const qint64 stride = (qint64(width) + 3) & ~qint64(3);
    // Every operand is below 2^33, so none of these sums can overflow.
    if (tableEnd > size || pixelOffset < tableEnd || pixelOffset > size
        || stride * rows > size - pixelOffset)
        return {};

    QImage image(width, int(rows), QImage::Format_Indexed8);
    if (image.isNull())
        return {};
    QList<QRgb> table(colourCount);
    for (qint64 i = 0; i < colourCount; ++i) {
        const uchar *bgrx = bytes + tableOffset + i * 4;
        table[i] = qRgb(bgrx[2], bgrx[1], bgrx[0]);
    }
    image.setColorTable(table);

    const bool bottomUp = height > 0;
    for (qint64 row = 0; row < rows; ++row) {
        const uchar *source = bytes + pixelOffset + row * stride;
        if (colourCount < 256) {
            // Pictures are drawn by looking each index up in the table unchecked.
            for (qint32 x = 0; x < width; ++x)
                if (source[x] >= colourCount)
                    return {};
        }
        uchar *line = image.scanLine(int(bottomUp ? rows - 1 - row : row));
        std::memcpy(line, source, size_t(width));
        // Cleared so two reads of one file give byte-identical images.
        std::memset(line + width, 0, size_t(image.bytesPerLine() - width));
    }
    if (xDotsPerMeter > 0 && yDotsPerMeter > 0) {
        image.setDotsPerMeterX(xDotsPerMeter);
        image.setDotsPerMeterY(yDotsPerMeter);
    }
    return image;
}

QImage readIndexedBitmap(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxFileBytes)
        return {};
    const QByteArray data = file.readAll();
    return readIndexedBitmap(QByteArrayView(data));
}

QImage readPicture(const QString &path)
{
    QImage image = readIndexedBitmap(path);
    if (image.isNull())
        throw EInvalidGraphic(QStringLiteral("Image illisible : %1").arg(path));
    return image;
}

} // namespace orvanta
