#pragma once

#include <QWidget>

#include "clock/dial/dial.h"

#include <optional>

namespace orvanta {

class FaceRenderer;

// The layer over the face that shows the hands of the last tick and takes the mouse. A tick
// repaints only where the hands moved, from the picture and the hands: Qt's backing store keeps
// the rest, so nothing of the size of the window is kept here.
class HandsOverlay : public QWidget
{
    Q_OBJECT

public:
    explicit HandsOverlay(const FaceRenderer *face, QWidget *parent = nullptr);

    void setHands(const HandSegments &segments);
    const std::optional<HandSegments> &hands() const { return m_hands; }

    // The face changed under `pictureArea` (picture pixels): show it there, hands kept on top.
    void refreshFace(const QRect &pictureArea);

signals:
    // The right button was released over the overlay, at this global position.
    void contextMenuRequested(const QPoint &globalPosition);
    // The first frame has been painted.
    void firstPainted();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    // Draws `region` with the current hands straight into the window's backing store and shows
    // it; false when it cannot, with nothing drawn.
    bool paintAndShow(const QRegion &region);
    const HandSegments *shownHands() const { return m_hands ? &*m_hands : nullptr; }

    const FaceRenderer *m_face;
    std::optional<HandSegments> m_hands;
    bool m_painted = false;
};

} // namespace orvanta
