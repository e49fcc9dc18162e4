// Draws the clock's artwork: the watch face, the window icon, the about-box
// emblem and the desktop icons. The committed pictures are this program's output.

#include "tools/artwork/bitmapfile.h"
#include "tools/artwork/emblem.h"
#include "tools/artwork/icon.h"
#include "tools/artwork/watchface.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>

#include <cstdio>

namespace {

// Reports a null image in the same way as a failed write, so a drawing that produced nothing also
// counts as an error.
bool save(const QImage &image, const QString &path, const char *format)
{
    if (image.isNull() || !image.save(path, format)) {
        std::fprintf(stderr, "orvanta-artwork: cannot write %s\n",
                     qPrintable(QDir::toNativeSeparators(path)));
        return false;
    }
    std::printf("wrote %s\n", qPrintable(QDir::toNativeSeparators(path)));
    return true;
}

// Empty data is how encodeIndexedBitmap signals failure. It is tested before the file is opened,
// so an existing picture is not truncated for nothing. The flush matters because QFile buffers: a
// full disk may show up only there, after write() has accepted every byte.
bool save(const QByteArray &data, const QString &path)
{
    QFile file(path);
    if (data.isEmpty() || !file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(data) != data.size() || !file.flush()) {
        std::fprintf(stderr, "orvanta-artwork: cannot write %s\n",
                     qPrintable(QDir::toNativeSeparators(path)));
        return false;
    }
    std::printf("wrote %s\n", qPrintable(QDir::toNativeSeparators(path)));
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    // Any argument that starts with a dash, --help included, prints the usage text and exits with
    // 2; failures further on exit with 1.
    if (argc != 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: orvanta-artwork SOURCE_DIR\n"
                             "Writes clock/artwork/face.bmp, clock/artwork/icon.bmp,\n"
                             "about/artwork/emblem.bmp and packaging/icons/ under SOURCE_DIR.\n");
        return 2;
    }
    const QDir root(QString::fromLocal8Bit(argv[1]));
    // Opening a file for writing does not create its parent directories, so they are made first.
    // mkpath also succeeds when the directory already exists.
    for (const char *sub : {"clock/artwork", "about/artwork", "packaging/icons"}) {
        if (!root.mkpath(QString::fromLatin1(sub))) {
            std::fprintf(stderr, "orvanta-artwork: cannot create %s\n", sub);
            return 1;
        }
    }

    // All 8-bit BMPs, the one kind of picture the clock reads itself.
    using orvanta::artwork::encodeIndexedBitmap;
    // Each later save() stands to the left of "&& ok", so it runs even after an earlier failure.
    // One bad picture does not stop the rest, yet still makes the exit code 1.
    bool ok = save(encodeIndexedBitmap(orvanta::artwork::face::render()),
                   root.filePath("clock/artwork/face.bmp"));
    ok = save(encodeIndexedBitmap(orvanta::artwork::icon::render(32)),
              root.filePath("clock/artwork/icon.bmp"))
         && ok;
    ok = save(encodeIndexedBitmap(orvanta::artwork::emblem::render()),
              root.filePath("about/artwork/emblem.bmp"))
         && ok;
    // The icon theme's sizes; packaging/ installs them under the application's id.
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString name = QStringLiteral("packaging/icons/%1x%1.png").arg(size);
        // The PNGs skip the palette step, so they go through the QImage overload.
        ok = save(orvanta::artwork::icon::renderFullColour(size), root.filePath(name), "PNG") && ok;
    }
    ok = save(orvanta::artwork::icon::renderSvg(), root.filePath("packaging/icons/scalable.svg"))
         && ok;
    return ok ? 0 : 1;
}
