#include "shell/scalefactors.h"

#include <QStringView>

#include <algorithm>
#include <cmath>

namespace orvanta {

namespace {

constexpr auto kScaleFactor = "QT_SCALE_FACTOR";
constexpr auto kScreenScaleFactors = "QT_SCREEN_SCALE_FACTORS";

// A factor the clock can be drawn at, read as Qt reads it (surrounding spaces allowed, "nan" and
// "inf" taken for numbers, which is why they are checked for).
std::optional<double> usableFactor(QStringView text, double least)
{
    bool ok = false;
    const double factor = text.toDouble(&ok);
    if (!ok || !std::isfinite(factor) || factor < least || factor > kMaximumScale)
        return std::nullopt;
    return factor;
}

bool blank(QStringView text)
{
    return text.trimmed().isEmpty();
}

// The value as the warning shows it: quoted, on one line whatever it holds, and not so long that
// the line is lost in it.
QString shown(const QString &value)
{
    constexpr qsizetype kLongest = 60;
    QString text;
    for (const QChar c : QStringView(value).left(kLongest)) {
        if (c.isPrint())
            text += c;
        else
            text += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QChar(u'0'));
    }
    if (value.size() > kLongest)
        text += QStringLiteral("...");
    return u'"' + text + u'"';
}

QString range(double least)
{
    return QStringLiteral("%1 to %2").arg(least).arg(kMaximumScale);
}

} // namespace

ScaleSettingsVerdict checkScaleSettings(const std::optional<QString> &scaleFactor,
                                        const std::optional<QString> &screenScaleFactors)
{
    ScaleSettingsVerdict verdict;

    double global = 1;
    if (scaleFactor && !blank(*scaleFactor)) {
        if (const auto factor = usableFactor(*scaleFactor, kMinimumScale)) {
            global = *factor;
        } else {
            verdict.dropScaleFactor = true;
            verdict.warnings << QStringLiteral("%1=%2 ignored: a scale factor is a number from %3")
                                    .arg(QLatin1String(kScaleFactor), shown(*scaleFactor),
                                         range(kMinimumScale));
        }
    }

    if (!screenScaleFactors)
        return verdict;
    // Qt raises a screen's factor below 1 to 1.
    double largest = 1;
    for (const QStringView entry : QStringView(*screenScaleFactors).split(u';')) {
        if (blank(entry))
            continue;
        const QStringView text = entry.mid(entry.lastIndexOf(u'=') + 1);
        const auto factor = usableFactor(text, kMinimumScreenScale);
        if (!factor) {
            verdict.dropScreenScaleFactors = true;
            verdict.warnings << QStringLiteral("%1=%2 ignored: %3 is not a number from %4")
                                    .arg(QLatin1String(kScreenScaleFactors),
                                         shown(*screenScaleFactors), shown(text.toString()),
                                         range(kMinimumScreenScale));
            return verdict;
        }
        largest = std::max(largest, *factor);
    }
    if (global * largest > kMaximumScale) {
        verdict.dropScreenScaleFactors = true;
        verdict.warnings << QStringLiteral("%1=%2 ignored: with %3=%4 the clock would be scaled "
                                           "by %5, more than %6")
                                .arg(QLatin1String(kScreenScaleFactors), shown(*screenScaleFactors),
                                     QLatin1String(kScaleFactor), shown(*scaleFactor))
                                .arg(global * largest)
                                .arg(kMaximumScale);
    }
    return verdict;
}

} // namespace orvanta
