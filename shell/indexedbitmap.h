#pragma once

#include <QByteArrayView>
#include <QImage>
#include <QString>

namespace orvanta {

// Reads an uncompressed 8-bit palette BMP (a BITMAPINFOHEADER or a later, larger header;
// bottom-up or top-down rows) into a Format_Indexed8 image with opaque colours. Anything else,
// and any file that is cut short, inconsistent or refers to a colour its table does not hold,
// gives a null image. The clock's pictures are all of this kind, and reading them here keeps
// Qt's image reader from loading every image-format plug-in at start-up.
QImage readIndexedBitmap(QByteArrayView data);

// The same from a file or a resource (":/...").
QImage readIndexedBitmap(const QString &path);

// A picture the program cannot go without, read as above. Throws EInvalidGraphic naming the path
// when it cannot be read, so a damaged picture stops the start-up instead of being drawn as
// nothing.
QImage readPicture(const QString &path);

} // namespace orvanta
