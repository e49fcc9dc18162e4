#pragma once

#include <QImage>
#include <QRect>
#include <QString>

#include <cstdint>
#include <list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace deskdriver {

struct Colour
{
    int r = 0, g = 0, b = 0;
    bool operator==(const Colour &) const = default;
};

// What the dark pixels (grey below 100) of a rectangle make: their number, the leftmost and
// rightmost column holding one (relative to the rectangle, -1 when none), and a checksum of the
// dark/light pattern, which tells two patterns apart.
struct DarkPattern
{
    int count = 0;
    int leftmost = -1;
    int rightmost = -1;
    uint32_t checksum = 0;
};

// How a screenshot compares with a picture stretched to it.
struct PictureDifference
{
    int differing = 0;
    int compared = 0;
    std::string first; // the first pixel that differs, in words
};

// Screenshots the tests have taken, by the path of the PNG file each was saved to; pictures not
// taken in this run are read from their file.
class Shots
{
public:
    bool save(const QString &path, const QImage &image);
    std::optional<QImage> get(const QString &path);

    static Colour pixel(const QImage &image, int x, int y);
    // Whether the colour occurs within `radius` pixels (a square) of (x, y).
    static bool near(const QImage &image, int x, int y, Colour colour, int radius);
    // Pixels of the rectangle (clipped to the picture) that have any of the colours.
    static int count(const QImage &image, int x, int y, int w, int h,
                     const std::vector<Colour> &colours);
    static DarkPattern dark(const QImage &image, int x0, int y0, int x1, int y1);
    // Rows of the rectangle holding dark pixels, as runs "first last" relative to it.
    static std::vector<std::pair<int, int>> darkBands(const QImage &image, int x, int y, int w,
                                                      int h);
    // The dark columns of the rectangle (grey below 100) as a line of text: its width from the
    // first dark column to the last, and where its widest inner run of light columns (the space
    // between two words) starts, relative to the first dark column; -1 when there is none.
    static std::pair<int, int> textProfile(const QImage &image, int x, int y, int w, int h);
    // A digest of the rectangle's pixels, equal for equal pixels.
    static uint64_t digest(const QImage &image, int x, int y, int w, int h);
    // Compares the screenshot's pixels that show picture pixels of `within` but not of `except`
    // with the picture stretched to the screenshot by nearest neighbour, pixel centre to pixel
    // centre, as the clock stretches its face. Colours within `fuzzPercent` (as a distance in RGB)
    // count as equal.
    static PictureDifference pictureDiffers(const QImage &shot, const QImage &picture,
                                            const QRect &within, const QRect &except,
                                            double fuzzPercent);
    // Pixels that differ between two rectangles of one size.
    static int differing(const QImage &a, int ax, int ay, const QImage &b, int bx, int by, int w,
                         int h);

private:
    // The latest pictures stay in memory; older ones are read back from their files.
    std::list<std::pair<QString, QImage>> m_recent;
};

} // namespace deskdriver
