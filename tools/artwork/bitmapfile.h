#pragma once

#include <QByteArray>
#include <QImage>

namespace orvanta::artwork {

// An 8-bit palette image as an uncompressed bottom-up BMP with a 40-byte header, always 8 bits
// per pixel: Qt's writer drops to 4 bits for 16 colours or fewer, which the clock does not read.
// Row padding is written as zeros, so the file depends on the pixels alone. Empty for any other
// kind of image.
QByteArray encodeIndexedBitmap(const QImage &image);

} // namespace orvanta::artwork
