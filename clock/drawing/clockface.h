#pragma once

#include <QObject>
#include <QSize>

#include "clock/dial/dial.h"
#include "clock/dial/handcover.h"

#include <memory>
#include <optional>
#include <vector>

class QImage;
class QRect;

namespace orvanta {

class FaceRenderer;
struct DateWrite;

// What the clock shows: the face picture, with the date as last written into it, and the hands
// of the last tick. The clock window owns it; its two layers, the face picture and the hands, are
// views of it and go before it.
class ClockFace : public QObject
{
    Q_OBJECT

public:
    explicit ClockFace(const QImage &picture);
    ~ClockFace() override;

    const FaceRenderer &renderer() const { return *m_renderer; }

    // The size the face is drawn at, in the pixels of the window's backing store: the window's
    // size on the X server, which on a scaled desktop Qt's size times the scale can miss by a
    // pixel. The window sets it; the hands of a tick are laid out for it.
    QSize pixelSize() const { return m_pixelSize; }
    // A new size drops the hands of the last tick, which belong to the old one.
    void setPixelSize(const QSize &size);

    // Writes the date into the picture and tells the views where it changed.
    void writeDate(const DateWrite &write);

    // The hands of the last tick, or none: before the first tick, and after a change of size, to
    // which they no longer belong.
    const HandSegments *hands() const { return m_hands ? &*m_hands : nullptr; }
    // Takes this tick's hands, laid out for pixelSize(), and returns the face pixels to show
    // again: only where a hand left or arrived, within pixelSize(), as disjoint rectangles, with
    // the hands that stayed to be drawn there too, as a whole repaint would draw them. Valid until
    // the next call.
    const std::vector<PixelBounds> &moveHands(const HandSegments &segments);
    // Forgets the hands: nothing shows them any more (the window is minimized), and the next tick
    // that moves them draws them all.
    void dropHands() { m_hands.reset(); }

signals:
    // Picture pixels that changed.
    void changed(const QRect &pictureArea);

private:
    std::unique_ptr<FaceRenderer> m_renderer;
    std::optional<HandSegments> m_hands;
    HandCover m_cover;
    QSize m_pixelSize;
};

} // namespace orvanta
