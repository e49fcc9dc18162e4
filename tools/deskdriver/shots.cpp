/*
 * Stores screenshots as PNG files, keeps a few recent ones in memory, and measures or compares
 * their pixels. Saving and fetching share one list, m_recent, newest entry first, so a picture
 * just saved is fetched without decoding its file. The measuring methods leave that list alone and
 * work only on the images passed in. They accept coordinates off the picture: depending on the
 * method, such pixels are skipped, read as light or black, or given a colour of -1 that no real
 * pixel has.
 */
#include "shots.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace deskdriver {

namespace {

constexpr std::size_t kKeptInMemory = 12;

// Grey as ImageMagick's "gray" colorspace gives it for these screenshots (Rec. 709 luma on the
// stored values), so dark means what it meant when the tests read pictures with it.
bool isDark(QRgb rgb)
{
    // The weights make green count most: pure green gives about 182 and is light, while pure red
    // gives about 54 and is dark.
    return 0.212656 * qRed(rgb) + 0.715158 * qGreen(rgb) + 0.072186 * qBlue(rgb) < 99.5;
}

bool inside(const QImage &image, int x, int y)
{
    return x >= 0 && y >= 0 && x < image.width() && y < image.height();
}

} // namespace

bool Shots::save(const QString &path, const QImage &image)
{
    // Dropping the older entry for this path keeps paths unique, so get cannot return an outdated
    // picture and no slot is wasted.
    m_recent.remove_if([&](const auto &entry) { return entry.first == path; });
    m_recent.emplace_front(path, image);
    if (m_recent.size() > kKeptInMemory)
        m_recent.pop_back();
    // Fast compression: the pictures are read back by people only when a test fails.
    return image.save(path, "PNG", 90);
}

std::optional<QImage> Shots::get(const QString &path)
{
    // A hit does not move the entry forward, so eviction follows the order of insertion, not of
    // use.
    for (const auto &[kept, image] : m_recent) {
        if (kept == path)
            return image;
    }
    QImage image;
    if (!image.load(path))
        return std::nullopt;
    // Format_RGB32 has four bytes per pixel, which differing needs for its quick row comparison.
    image = image.convertToFormat(QImage::Format_RGB32);
    m_recent.emplace_front(path, image);
    if (m_recent.size() > kKeptInMemory)
        m_recent.pop_back();
    return image;
}

Colour Shots::pixel(const QImage &image, int x, int y)
{
    if (!inside(image, x, y))
        return {-1, -1, -1};
    const QRgb rgb = image.pixel(x, y);
    return {qRed(rgb), qGreen(rgb), qBlue(rgb)};
}

bool Shots::near(const QImage &image, int x, int y, Colour colour, int radius)
{
    for (int yy = y - radius; yy <= y + radius; ++yy) {
        for (int xx = x - radius; xx <= x + radius; ++xx) {
            // Without the bounds test, a searched colour of -1, -1, -1 would match off the
            // picture. The area is a square: radius 1 covers nine pixels.
            if (inside(image, xx, yy) && pixel(image, xx, yy) == colour)
                return true;
        }
    }
    return false;
}

int Shots::count(const QImage &image, int x, int y, int w, int h,
                 const std::vector<Colour> &colours)
{
    int n = 0;
    for (int yy = std::max(0, y); yy < std::min(image.height(), y + h); ++yy) {
        for (int xx = std::max(0, x); xx < std::min(image.width(), x + w); ++xx) {
            const Colour c = pixel(image, xx, yy);
            if (std::find(colours.begin(), colours.end(), c) != colours.end())
                ++n;
        }
    }
    return n;
}

// Both corners are inclusive, unlike the width and height taken elsewhere. Columns are reported
// relative to x0.
DarkPattern Shots::dark(const QImage &image, int x0, int y0, int x1, int y1)
{
    DarkPattern pattern;
    uint64_t sum = 0;
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            const bool isDarkHere = inside(image, x, y) && isDark(image.pixel(x, y));
            // The checksum depends on order: dark then light gives 7, then 7 * 31 + 3 = 220, while
            // light then dark gives 100. The modulus keeps the sum within 32 bits.
            sum = (sum * 31 + (isDarkHere ? 7 : 3)) % 1000000007u;
            if (!isDarkHere)
                continue;
            ++pattern.count;
            const int column = x - x0;
            if (pattern.leftmost < 0 || column < pattern.leftmost)
                pattern.leftmost = column;
            pattern.rightmost = std::max(pattern.rightmost, column);
        }
    }
    pattern.checksum = uint32_t(sum);
    return pattern;
}

std::vector<std::pair<int, int>> Shots::darkBands(const QImage &image, int x, int y, int w, int h)
{
    std::vector<std::pair<int, int>> bands;
    int from = -1;
    // The extra pass at row h reads no pixels and counts as light, which closes a band reaching
    // the last row. With h = 5 and rows 3 and 4 dark, (3, 4) is added at row 5.
    for (int row = 0; row <= h; ++row) {
        bool anyDark = false;
        for (int column = 0; row < h && column < w && !anyDark; ++column)
            anyDark =
                inside(image, x + column, y + row) && isDark(image.pixel(x + column, y + row));
        if (anyDark && from < 0)
            from = row;
        if (!anyDark && from >= 0) {
            bands.emplace_back(from, row - 1);
            from = -1;
        }
    }
    return bands;
}

// Returns the width from first to last dark column, and where the widest light gap between them
// starts, relative to the first. Dark columns 2, 3, 7 and 9 give {8, 2}: the gap 4 to 6 starts two
// columns in. Without a gap the second value is -1.
std::pair<int, int> Shots::textProfile(const QImage &image, int x, int y, int w, int h)
{
    std::vector<bool> dark(std::size_t(std::max(0, w)), false);
    for (int column = 0; column < w; ++column) {
        for (int row = 0; row < h && !dark[std::size_t(column)]; ++row)
            dark[std::size_t(column)] =
                inside(image, x + column, y + row) && isDark(image.pixel(x + column, y + row));
    }
    int lo = -1, hi = -1;
    for (int column = 0; column < w; ++column) {
        if (dark[std::size_t(column)]) {
            if (lo < 0)
                lo = column;
            hi = column;
        }
    }
    if (lo < 0)
        return {0, -1};
    int best = 0, at = -1, run = 0;
    for (int column = lo; column <= hi; ++column) {
        if (dark[std::size_t(column)]) {
            run = 0;
            continue;
        }
        // The strict comparison keeps the leftmost of equally wide gaps.
        if (++run > best) {
            best = run;
            at = column - run + 1 - lo;
        }
    }
    return {hi - lo + 1, at};
}

uint64_t Shots::digest(const QImage &image, int x, int y, int w, int h)
{
    // FNV-1a over the pixels, black outside the picture.
    uint64_t hash = 1469598103934665603ull;
    for (int yy = y; yy < y + h; ++yy) {
        for (int xx = x; xx < x + w; ++xx) {
            // The mask drops alpha, so only the colour enters the hash.
            const QRgb rgb = inside(image, xx, yy) ? image.pixel(xx, yy) & 0xffffffu : 0u;
            for (int shift = 0; shift < 24; shift += 8) {
                hash ^= (rgb >> shift) & 0xffu;
                hash *= 1099511628211ull;
            }
        }
    }
    return hash;
}

PictureDifference Shots::pictureDiffers(const QImage &shot, const QImage &picture,
                                        const QRect &within, const QRect &except,
                                        double fuzzPercent)
{
    PictureDifference d;
    const double limit = fuzzPercent / 100.0 * 255.0;
    for (int cy = 0; cy < shot.height(); ++cy) {
        // Maps the centre of a shot pixel to the picture: with heights 2 and 4, rows 0 and 1 read
        // picture rows 1 and 3. The result stays below the picture's height, and 64-bit arithmetic
        // avoids overflow.
        const int py = int((2LL * cy + 1) * picture.height() / (2LL * shot.height()));
        for (int cx = 0; cx < shot.width(); ++cx) {
            const int px = int((2LL * cx + 1) * picture.width() / (2LL * shot.width()));
            // Both rectangles are in picture coordinates, not those of the shot.
            if (!within.contains(px, py) || except.contains(px, py))
                continue;
            ++d.compared;
            const Colour got = pixel(shot, cx, cy), want = pixel(picture, px, py);
            const double dr = got.r - want.r, dg = got.g - want.g, db = got.b - want.b;
            // Root mean square over the channels: at 10 percent the limit is 25.5, so one channel
            // off by 40 passes (23.1) and one off by 45 differs (26.0).
            if (std::sqrt((dr * dr + dg * dg + db * db) / 3.0) <= limit)
                continue;
            if (d.differing++ == 0) {
                d.first = "picture (" + std::to_string(px) + ',' + std::to_string(py) + ") shows "
                          + std::to_string(got.r) + ' ' + std::to_string(got.g) + ' '
                          + std::to_string(got.b) + ", expected " + std::to_string(want.r) + ' '
                          + std::to_string(want.g) + ' ' + std::to_string(want.b);
            }
        }
    }
    return d;
}

int Shots::differing(const QImage &a, int ax, int ay, const QImage &b, int bx, int by, int w, int h)
{
    int n = 0;
    // Comparing raw bytes needs four-byte pixels in both images and a span that stays within each
    // row.
    const bool rowsComparable = a.format() == QImage::Format_RGB32
                                && b.format() == QImage::Format_RGB32 && ax >= 0 && bx >= 0
                                && ax + w <= a.width() && bx + w <= b.width();
    for (int y = 0; y < h; ++y) {
        // Most rows are the same: those are told at once.
        if (rowsComparable && ay + y >= 0 && by + y >= 0 && ay + y < a.height()
            && by + y < b.height()
            && std::memcmp(a.constScanLine(ay + y) + 4 * ax, b.constScanLine(by + y) + 4 * bx,
                           std::size_t(4 * w))
                   == 0)
            continue;
        for (int x = 0; x < w; ++x) {
            // Positions outside both images compare equal, while a position outside just one
            // counts as a difference.
            if (!(pixel(a, ax + x, ay + y) == pixel(b, bx + x, by + y)))
                ++n;
        }
    }
    return n;
}

} // namespace deskdriver
