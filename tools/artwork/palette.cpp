/*
 * Reduces a picture to a limited palette. The pixels are counted into one Entry per distinct
 * colour, medianCut splits those into boxes and averages each box, and refine shifts the averages
 * towards the pixels that choose them. quantise runs these steps in order, places the reserved
 * colours first, and then maps every pixel to its nearest permitted entry. Sorting and tie-breaks
 * are fixed, so equal input gives an equal palette.
 */
#include "tools/artwork/palette.h"

#include <cstring>
#include <QHash>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace orvanta::artwork {

namespace {

// One distinct colour and the number of pixels that have it.
struct Entry
{
    QRgb rgb;
    quint32 count;
};

// Green weighs most, blue least, roughly as the eye does.
constexpr std::array<int, 3> Weights{3, 4, 2};

int channel(QRgb c, int i)
{
    return i == 0 ? qRed(c) : i == 1 ? qGreen(c) : qBlue(c);
}

// Weighted squared distance, with no square root since it is only compared. A step of 10 costs 400
// in green but 200 in blue.
qint64 distance(QRgb a, QRgb b)
{
    qint64 d = 0;
    for (int i = 0; i < 3; ++i) {
        const qint64 e = channel(a, i) - channel(b, i);
        d += Weights[i] * e * e;
    }
    return d;
}

// A half-open range of the entries vector. Boxes never overlap, so sorting inside one leaves the
// others valid.
struct Box
{
    int begin;
    int end;
    double error = 0;
    int axis = 0;
};

// Sets the box's error to its total weighted spread and its axis to the channel that spreads most.
// The box must not be empty, as the sums are divided by the pixel count.
void measure(const std::vector<Entry> &entries, Box &box)
{
    double n = 0;
    std::array<double, 3> sum{}, sq{};
    for (int i = box.begin; i < box.end; ++i) {
        const Entry &e = entries[i];
        n += e.count;
        for (int c = 0; c < 3; ++c) {
            const double v = channel(e.rgb, c);
            sum[c] += v * e.count;
            sq[c] += v * v * e.count;
        }
    }
    box.error = 0;
    double widest = -1;
    for (int c = 0; c < 3; ++c) {
        // Sum of squares less the squared sum over n. Three pixels at 10 and one at 20 give 700 -
        // 2500 / 4 = 75, before the channel weight.
        const double var = (sq[c] - sum[c] * sum[c] / n) * Weights[c];
        box.error += var;
        if (var > widest) {
            widest = var;
            box.axis = c;
        }
    }
    // A single colour cannot be split, and rounding might leave it a tiny error above zero.
    if (box.end - box.begin < 2)
        box.error = 0;
}

QRgb mean(const std::vector<Entry> &entries, int begin, int end)
{
    double n = 0, r = 0, g = 0, b = 0;
    for (int i = begin; i < end; ++i) {
        n += entries[i].count;
        r += qRed(entries[i].rgb) * double(entries[i].count);
        g += qGreen(entries[i].rgb) * double(entries[i].count);
        b += qBlue(entries[i].rgb) * double(entries[i].count);
    }
    return qRgb(int(std::lround(r / n)), int(std::lround(g / n)), int(std::lround(b / n)));
}

// Splits the box with the largest error until there are enough or none has any error left, so a
// picture with three colours yields at most three entries. It reorders the caller's entries as it
// goes.
std::vector<QRgb> medianCut(std::vector<Entry> &entries, int wanted)
{
    std::vector<Box> boxes;
    if (entries.empty() || wanted <= 0)
        return {};
    Box all{0, int(entries.size())};
    measure(entries, all);
    boxes.push_back(all);
    while (int(boxes.size()) < wanted) {
        auto worst = std::max_element(boxes.begin(), boxes.end(),
                                      [](const Box &a, const Box &b) { return a.error < b.error; });
        if (worst->error <= 0)
            break;
        Box box = *worst;
        const int axis = box.axis;
        std::stable_sort(entries.begin() + box.begin, entries.begin() + box.end,
                         [axis](const Entry &a, const Entry &b) {
                             const int ca = channel(a.rgb, axis), cb = channel(b.rgb, axis);
                             // Equal channel values fall back to the whole colour, so the order
                             // does not depend on earlier splits.
                             return ca != cb ? ca < cb : a.rgb < b.rgb;
                         });
        quint64 total = 0;
        for (int i = box.begin; i < box.end; ++i)
            total += entries[i].count;
        quint64 running = 0;
        int split = box.begin + 1;
        // Cuts where half the pixels are reached, not half the colours: counts 5, 2, 1 split after
        // the first. Stopping one short of the end keeps at least one colour in the upper box, as
        // with counts 1, 1, 6, which split after the second.
        for (int i = box.begin; i < box.end - 1; ++i) {
            running += entries[i].count;
            split = i + 1;
            if (running * 2 >= total)
                break;
        }
        Box low{box.begin, split}, high{split, box.end};
        measure(entries, low);
        measure(entries, high);
        *worst = low;
        // This may reallocate the vector and invalidate worst, so the lower half has to be stored
        // through it first.
        boxes.push_back(high);
    }
    std::vector<QRgb> palette;
    for (const Box &b : boxes)
        palette.push_back(mean(entries, b.begin, b.end));
    return palette;
}

// Ties go to the lower index, which favours reserved colours. If no entry is allowed the result is
// 0.
int nearest(QRgb c, const std::vector<QRgb> &palette, const std::vector<bool> &allowed)
{
    qint64 best = std::numeric_limits<qint64>::max();
    int index = 0;
    for (int i = 0; i < int(palette.size()); ++i) {
        if (!allowed[i])
            continue;
        const qint64 d = distance(c, palette[i]);
        if (d < best) {
            best = d;
            index = i;
        }
    }
    return index;
}

// K-means rounds: each colour joins its nearest allowed entry, then each free entry moves to the
// mean of what joined it. The first "fixed" entries collect colours but stay put, which keeps
// those colours from pulling on the free ones.
void refine(const std::vector<Entry> &entries, std::vector<QRgb> &palette,
            const std::vector<bool> &allowed, int fixed, int rounds)
{
    for (int round = 0; round < rounds; ++round) {
        std::vector<std::array<double, 4>> acc(palette.size(), {0, 0, 0, 0});
        for (const Entry &e : entries) {
            auto &a = acc[nearest(e.rgb, palette, allowed)];
            a[0] += qRed(e.rgb) * double(e.count);
            a[1] += qGreen(e.rgb) * double(e.count);
            a[2] += qBlue(e.rgb) * double(e.count);
            a[3] += e.count;
        }
        bool moved = false;
        for (int i = fixed; i < int(palette.size()); ++i) {
            // An entry that no colour chose keeps its value, which also avoids dividing by zero.
            if (acc[i][3] <= 0)
                continue;
            const QRgb c = qRgb(int(std::lround(acc[i][0] / acc[i][3])),
                                int(std::lround(acc[i][1] / acc[i][3])),
                                int(std::lround(acc[i][2] / acc[i][3])));
            moved = moved || c != palette[i];
            palette[i] = c;
        }
        if (!moved)
            break;
    }
}

// 8x8 Bayer matrix, values 0..63.
constexpr int Bayer[8][8] = {
    {0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
    {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
    {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21},
};

} // namespace

QImage quantise(const QImage &source, const PaletteOptions &options)
{
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    const int w = image.width();
    const int h = image.height();

    std::vector<QRgb> pixels;
    pixels.reserve(size_t(w) * h);
    for (int y = 0; y < h; ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < w; ++x)
            pixels.push_back(row[x] | 0xff000000u);
    }
    std::vector<QRgb> sorted = pixels;
    // Sorting puts equal colours side by side, so one pass can count them: A, B, A, A becomes A
    // three times and B once.
    std::sort(sorted.begin(), sorted.end());
    std::vector<Entry> entries;
    for (QRgb c : sorted) {
        if (!entries.empty() && entries.back().rgb == c)
            ++entries.back().count;
        else
            entries.push_back({c, 1});
    }

    std::vector<QRgb> palette;
    for (QRgb c : options.reserved)
        palette.push_back(c | 0xff000000u);
    // Reserved colours keep their places from index 0 and use up part of options.size.
    const int fixed = int(palette.size());
    for (QRgb c : medianCut(entries, options.size - fixed))
        palette.push_back(c);

    std::vector<bool> allowed(palette.size(), true);
    // An exclusive colour keeps its palette slot, but nearest skips it, even for a pixel of
    // exactly that colour. Both forms are tested because the options may list colours with or
    // without the alpha byte.
    for (int i = 0; i < fixed; ++i)
        allowed[i] = !options.exclusive.contains(palette[i])
                     && !options.exclusive.contains(palette[i] & 0xffffffu);
    std::sort(entries.begin(), entries.end(),
              [](const Entry &a, const Entry &b) { return a.rgb < b.rgb; });
    refine(entries, palette, allowed, fixed, 12);
    // A free entry landing exactly on an exclusive colour would smuggle it back in.
    for (int i = fixed; i < int(palette.size()); ++i) {
        while (options.exclusive.contains(palette[i])
               || options.exclusive.contains(palette[i] & 0xffffffu)) {
            const int b = qBlue(palette[i]);
            palette[i] = qRgb(qRed(palette[i]), qGreen(palette[i]), b > 0 ? b - 1 : b + 1);
        }
    }

    QImage out(w, h, QImage::Format_Indexed8);
    // Row padding cleared, so the image holds the same bytes on every build.
    std::memset(out.bits(), 0, size_t(out.sizeInBytes()));
    QList<QRgb> table(palette.begin(), palette.end());
    out.setColorTable(table);
    out.setDotsPerMeterX(source.dotsPerMeterX());
    out.setDotsPerMeterY(source.dotsPerMeterY());

    // The palette is final by now, so a colour's index depends on the colour alone and can be
    // remembered. The uchar index limits the palette to 256 entries.
    QHash<QRgb, uchar> cache;
    for (int y = 0; y < h; ++y) {
        uchar *dst = out.scanLine(y);
        for (int x = 0; x < w; ++x) {
            QRgb c = pixels[size_t(y) * w + x];
            if (options.dither > 0) {
                // Offsets run from -0.492 to +0.492, centred on zero so the average brightness
                // holds. With dither 16, matrix value 0 shifts a pixel by -8 and 63 by +8. All
                // three channels get the same shift, clamped to 0 to 255.
                const double offset = (Bayer[y & 7][x & 7] + 0.5) / 64.0 - 0.5;
                const int d = int(std::lround(offset * options.dither));
                c = qRgb(std::clamp(qRed(c) + d, 0, 255), std::clamp(qGreen(c) + d, 0, 255),
                         std::clamp(qBlue(c) + d, 0, 255));
            }
            auto it = cache.constFind(c);
            if (it == cache.constEnd())
                it = cache.insert(c, uchar(nearest(c, palette, allowed)));
            dst[x] = *it;
        }
    }
    return out;
}

} // namespace orvanta::artwork
