#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace orvanta {

// The scales the clock accepts from QT_SCALE_FACTOR and QT_SCREEN_SCALE_FACTORS, each on its own
// and multiplied together. Eight times covers the densest screens sold (desktops offer up to 4 or
// 5) and keeps the window's backing store to tens of megabytes. Below 1 Qt shrinks the windows but
// its painters still draw a widget pixel to at least a device pixel, so every widget but the
// face, the menu and the about box among them, would show cut to a corner: QT_SCALE_FACTOR must
// be 1 or more. Qt raises a screen's factor below 1 to 1 itself, so those are taken down to a
// quarter, as a mistaken but harmless value. Outside, a value is a mistake: Qt takes 0 or nan as
// they come and the window geometry overflows, and a factor of 1000 asks for a window the X
// server cannot draw.
inline constexpr double kMinimumScale = 1.0;
inline constexpr double kMinimumScreenScale = 0.25;
inline constexpr double kMaximumScale = 8.0;

// Which of Qt's two scale settings, as read from the environment (nullopt when unset), the
// process must drop before Qt reads them, and the warning for each dropped one (one line, naming
// the variable and its value). A value is read as Qt 6.4 reads it: QString::toDouble for
// QT_SCALE_FACTOR; for QT_SCREEN_SCALE_FACTORS, entries separated by ';', each a factor or
// name=factor, the name ending at the last '='. A blank value or entry means nothing, as for Qt.
// A setting with any factor that is not a finite number within the range is dropped whole.
struct ScaleSettingsVerdict
{
    bool dropScaleFactor = false;
    bool dropScreenScaleFactors = false;
    QStringList warnings;
};

ScaleSettingsVerdict checkScaleSettings(const std::optional<QString> &scaleFactor,
                                        const std::optional<QString> &screenScaleFactors);

} // namespace orvanta
