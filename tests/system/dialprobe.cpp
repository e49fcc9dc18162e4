// Prints the six segments the clock draws for a time and a client size, one a line, in drawing
// order: fromX fromY toX toY penWidth red green blue. The system tests read screenshots of the
// real program at these places.

#include "dial.h"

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

} // namespace

int main(int argc, char **argv)
{
    int values[5] = {};
    bool ok = argc == 6;
    for (int i = 0; ok && i < 5; ++i)
        ok = parse(argv[i + 1], values[i]);
    if (!ok) {
        std::fprintf(stderr, "usage: dialprobe HOUR MINUTE SECOND CLIENT_WIDTH CLIENT_HEIGHT\n");
        return 2;
    }
    const auto [hour, minute, second, width, height] = values;
    const orvanta::HandSegments segments = orvanta::BuildHandSegments(
        orvanta::ScaleDialGeometry(width, height), orvanta::ComputeClockAngles(hour, minute, second));
    for (const orvanta::HandSegment &s : segments)
        std::printf("%d %d %d %d %d %d %d %d\n", s.From.x, s.From.y, s.To.x, s.To.y, s.PenWidth,
                    s.PenColor.red, s.PenColor.green, s.PenColor.blue);
    return 0;
}
