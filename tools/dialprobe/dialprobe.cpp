// Prints the six segments the clock draws for a time and a client size, one a line, in drawing
// order: fromX fromY toX toY penWidth red green blue. The system tests read screenshots of the
// real program at these places. Other modes print the sizes the tests measure against, so the
// scripts take them from the clock's own arithmetic:
//   dialprobe --design               design client width and height, face picture width and height
//   dialprobe --centre WIDTH HEIGHT  the dial's centre in a client area of that size
//   dialprobe --rule-width HEIGHT    the outer width that goes with an outer height
//   dialprobe --origin WIDTH HEIGHT  where the window's frame goes when first shown on a screen of
//                                    that size: centred for the declared outer size

#include "clock/dial/dial.h"
#include "shell/centring.h"

#include <QPoint>
#include <QRect>
#include <QSize>

#include <charconv>
#include <cstdio>
#include <cstring>

namespace {

bool parse(const char *text, int &value)
{
    const char *end = text + std::strlen(text);
    const auto [rest, error] = std::from_chars(text, end, value);
    return error == std::errc{} && rest == end;
}

// Parses `count` integers after the mode; false when there are not exactly that many.
bool parseAll(int argc, char **argv, int count, int *values)
{
    if (argc != count + 2)
        return false;
    for (int i = 0; i < count; ++i)
        if (!parse(argv[i + 2], values[i]))
            return false;
    return true;
}

int usage()
{
    std::fprintf(stderr, "usage: dialprobe HOUR MINUTE SECOND CLIENT_WIDTH CLIENT_HEIGHT\n"
                         "       dialprobe --design\n"
                         "       dialprobe --centre CLIENT_WIDTH CLIENT_HEIGHT\n"
                         "       dialprobe --rule-width OUTER_HEIGHT\n"
                         "       dialprobe --origin SCREEN_WIDTH SCREEN_HEIGHT\n");
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    const char *mode = argc > 1 && std::strncmp(argv[1], "--", 2) == 0 ? argv[1] : nullptr;
    if (mode) {
        int values[2] = {};
        if (std::strcmp(mode, "--design") == 0 && parseAll(argc, argv, 0, values)) {
            std::printf("%d %d %d %d\n", orvanta::kDesignClientWidth, orvanta::kDesignClientHeight,
                        orvanta::kFacePictureWidth, orvanta::kFacePictureHeight);
            return 0;
        }
        if (std::strcmp(mode, "--centre") == 0 && parseAll(argc, argv, 2, values)) {
            const orvanta::DialGeometry g = orvanta::ScaleDialGeometry(values[0], values[1]);
            std::printf("%d %d\n", g.CenterX, g.CenterY);
            return 0;
        }
        if (std::strcmp(mode, "--rule-width") == 0 && parseAll(argc, argv, 1, values)) {
            std::printf("%d\n", orvanta::proportionalWidth(values[0]));
            return 0;
        }
        if (std::strcmp(mode, "--origin") == 0 && parseAll(argc, argv, 2, values)) {
            const QPoint origin = orvanta::centredOrigin(
                QRect(0, 0, values[0], values[1]),
                QSize(orvanta::kDeclaredOuterWidth, orvanta::kDeclaredOuterHeight));
            std::printf("%d %d\n", origin.x(), origin.y());
            return 0;
        }
        return usage();
    }

    int values[5] = {};
    bool ok = argc == 6;
    for (int i = 0; ok && i < 5; ++i)
        ok = parse(argv[i + 1], values[i]);
    if (!ok)
        return usage();
    const auto [hour, minute, second, width, height] = values;
    const orvanta::HandSegments segments =
        orvanta::BuildHandSegments(orvanta::ScaleDialGeometry(width, height),
                                   orvanta::ComputeClockAngles(hour, minute, second));
    for (const orvanta::HandSegment &s : segments)
        std::printf("%d %d %d %d %d %d %d %d\n", s.From.x, s.From.y, s.To.x, s.To.y, s.PenWidth,
                    s.PenColor.red, s.PenColor.green, s.PenColor.blue);
    return 0;
}
