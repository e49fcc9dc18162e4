/*
 * Builds an 8-bit BMP in memory: it works out the full size first, allocates one zeroed buffer,
 * then fills in the headers, colour table and pixel rows at fixed offsets. Bytes that no later
 * line writes, such as the reserved header fields and the row padding, rely on that zero fill.
 * Input it cannot encode gives an empty array, which a caller has to treat as failure.
 */
#include "tools/artwork/bitmapfile.h"

#include <QtEndian>

#include <algorithm>

namespace orvanta::artwork {

QByteArray encodeIndexedBitmap(const QImage &image)
{
    const int colours = image.colorCount();
    if (image.isNull() || image.format() != QImage::Format_Indexed8 || colours < 1 || colours > 256)
        return {};
    // BMP rows are padded to a multiple of 4 bytes, so a width of 35 gives a stride of 36.
    const qint64 stride = (qint64(image.width()) + 3) / 4 * 4;
    const qint64 pixelOffset = 14 + 40 + qint64(colours) * 4;
    const qint64 pixelBytes = stride * image.height();
    // The sums are in 64 bits, so an oversized image is caught here, before its sizes are narrowed
    // to the 32-bit header fields.
    if (pixelOffset + pixelBytes > 0x7fffffff)
        return {};

    QByteArray data(pixelOffset + pixelBytes, '\0');
    uchar *p = reinterpret_cast<uchar *>(data.data());
    p[0] = 'B';
    p[1] = 'M';
    qToLittleEndian<quint32>(quint32(data.size()), p + 2);
    qToLittleEndian<quint32>(quint32(pixelOffset), p + 10);
    uchar *info = p + 14;
    qToLittleEndian<quint32>(40, info);
    qToLittleEndian<qint32>(image.width(), info + 4);
    qToLittleEndian<qint32>(image.height(), info + 8);
    qToLittleEndian<quint16>(1, info + 12);
    qToLittleEndian<quint16>(8, info + 14);
    qToLittleEndian<quint32>(0, info + 16); // uncompressed
    qToLittleEndian<quint32>(quint32(pixelBytes), info + 20);
    qToLittleEndian<qint32>(image.dotsPerMeterX(), info + 24);
    qToLittleEndian<qint32>(image.dotsPerMeterY(), info + 28);
    qToLittleEndian<quint32>(quint32(colours), info + 32);
    qToLittleEndian<quint32>(quint32(colours), info + 36);
    uchar *table = info + 40;
    for (int i = 0; i < colours; ++i) {
        const QRgb c = image.color(i);
        // Table entries are stored blue, green, red; the fourth byte stays zero.
        table[i * 4] = uchar(qBlue(c));
        table[i * 4 + 1] = uchar(qGreen(c));
        table[i * 4 + 2] = uchar(qRed(c));
    }
    // Bottom row first.
    for (int y = 0; y < image.height(); ++y) {
        const uchar *row = image.constScanLine(image.height() - 1 - y);
        std::copy(row, row + image.width(), p + pixelOffset + y * stride);
    }
    return data;
}

} // namespace orvanta::artwork
