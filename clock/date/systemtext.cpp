#include "clock/date/systemtext.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <utility>

namespace orvanta::systemtext {

namespace {

// Below this the glyphs of any script are past reading; text still taller than the line there is
// cut to it.
constexpr int kSmallestPixelSize = 6;

// What the font system draws for a text, black on white, and where.
struct Drawing
{
    QImage image;
    // The start of the text's baseline in the image.
    QPoint pen;
    int advance = 0;
    // The black pixels; empty when there are none.
    QRect ink;
};

int pixelSizeOf(const QFont &font)
{
    return font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
}

Drawing draw(const QString &text, const QFont &font)
{
    QFont crisp = font;
    crisp.setStyleStrategy(QFont::NoAntialias);
    const QFontMetrics metrics(crisp);
    Drawing drawing;
    drawing.advance = std::max(0, metrics.horizontalAdvance(text));
    // The glyphs of another script come from another font, whose marks may reach well beyond this
    // font's line, and some glyphs start left of the pen: room all round.
    const int margin = 2 * std::max(metrics.height(), 1);
    drawing.pen = QPoint(margin, margin + metrics.ascent());
    drawing.image =
        QImage(drawing.advance + 2 * margin, metrics.height() + 2 * margin, QImage::Format_RGB32);
    drawing.image.fill(Qt::white);
    QPainter painter(&drawing.image);
    painter.setFont(crisp);
    painter.setPen(Qt::black);
    painter.drawText(drawing.pen, text);
    painter.end();

    for (int y = 0; y < drawing.image.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(drawing.image.constScanLine(y));
        for (int x = 0; x < drawing.image.width(); ++x)
            if (qGray(line[x]) < 128)
                drawing.ink |= QRect(x, y, 1, 1);
    }
    return drawing;
}

// The drawing of `text` at the largest pixel size from `size` down whose ink fits the line's
// height, and that size.
std::pair<Drawing, int> fit(const QString &text, const QFont &font, int size)
{
    QFont sized = font;
    for (;; --size) {
        sized.setPixelSize(std::max(size, 1));
        Drawing drawing = draw(text, sized);
        if (drawing.ink.height() <= datefont::kHeight || size <= kSmallestPixelSize)
            return {std::move(drawing), size};
    }
}

} // namespace

QFont fitted(const QFont &font, const QStringList &texts)
{
    int size = pixelSizeOf(font);
    for (const QString &text : texts)
        size = fit(text, font, size).second;
    QFont result = font;
    result.setPixelSize(std::max(size, 1));
    return result;
}

datefont::Layout layOut(const QString &text, const QFont &font)
{
    const Drawing drawing = fit(text, font, pixelSizeOf(font)).first;
    datefont::Layout layout;
    layout.width = drawing.advance;
    if (drawing.ink.isEmpty())
        return layout;

    // Where the image's first row falls in the line: the text on the date font's baseline, unless
    // that puts ink above or below the line.
    int top = datefont::kAscent - drawing.pen.y();
    const int inkTop = top + drawing.ink.top();
    const int inkBottom = top + drawing.ink.bottom();
    if (inkTop < 0)
        top -= inkTop;
    else if (inkBottom >= datefont::kHeight)
        top -= std::min(inkBottom - (datefont::kHeight - 1), inkTop);
    // Ink left of the pen moves the text right: nothing is written left of the date's place.
    const int left = std::max(0, drawing.pen.x() - drawing.ink.left()) - drawing.pen.x();
    layout.width = std::max(drawing.pen.x() + drawing.advance, drawing.ink.right() + 1) + left;
    for (int y = drawing.ink.top(); y <= drawing.ink.bottom(); ++y) {
        if (y + top < 0 || y + top >= datefont::kHeight)
            continue;
        const QRgb *line = reinterpret_cast<const QRgb *>(drawing.image.constScanLine(y));
        for (int x = drawing.ink.left(); x <= drawing.ink.right(); ++x)
            if (qGray(line[x]) < 128)
                layout.ink.emplace_back(x + left, y + top);
    }
    return layout;
}

} // namespace orvanta::systemtext
