// Draws the clock's artwork: the watch face, the window icon and the
// about-box emblem. The committed pictures are this program's output.

#include "emblem.h"
#include "icon.h"
#include "watchface.h"

#include <QDir>
#include <QImage>
#include <QString>

#include <cstdio>

namespace {

bool save(const QImage &image, const QString &path, const char *format)
{
    if (image.isNull() || !image.save(path, format)) {
        std::fprintf(stderr, "orvanta-artwork: cannot write %s\n", qPrintable(QDir::toNativeSeparators(path)));
        return false;
    }
    std::printf("wrote %s\n", qPrintable(QDir::toNativeSeparators(path)));
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: orvanta-artwork SOURCE_DIR\n"
                             "Writes clock/artwork/face.bmp, clock/artwork/icon.png and\n"
                             "about/artwork/emblem.bmp under SOURCE_DIR.\n");
        return 2;
    }
    const QDir root(QString::fromLocal8Bit(argv[1]));
    for (const char *sub : {"clock/artwork", "about/artwork"}) {
        if (!root.mkpath(QString::fromLatin1(sub))) {
            std::fprintf(stderr, "orvanta-artwork: cannot create %s\n", sub);
            return 1;
        }
    }

    bool ok = save(artwork::face::render(), root.filePath("clock/artwork/face.bmp"), "BMP");
    // Further icon sizes are one more line each.
    ok = save(artwork::icon::render(32), root.filePath("clock/artwork/icon.png"), "PNG") && ok;
    ok = save(artwork::emblem::render(), root.filePath("about/artwork/emblem.bmp"), "BMP") && ok;
    return ok ? 0 : 1;
}
