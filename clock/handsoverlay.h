#pragma once

#include <QWidget>

#include "dial.h"

#include <optional>

class FacePicture;
class QImage;
class QPoint;
class QRegion;

// The layer over the face that shows the hands of the last tick and takes the mouse. A tick
// repaints only where the hands moved, from the picture and the hands: Qt's backing store keeps
// the rest, so nothing of the size of the window is kept here.
class HandsOverlay : public QWidget
{
    Q_OBJECT

public:
    explicit HandsOverlay(const FacePicture *face, QWidget *parent = nullptr);

    void setHands(const orvanta::HandSegments &segments);
    const std::optional<orvanta::HandSegments> &hands() const { return m_hands; }

    // The face changed under `area` (widget pixels): show it there, hands kept on top.
    void refreshFace(const QRect &area);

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
    // Draws the current hands, if any, over the face as it is painted.
    void drawHandsOver(QImage &image, const QRect &shown, const QPoint &origin) const;

    const FacePicture *m_face;
    std::optional<orvanta::HandSegments> m_hands;
    bool m_painted = false;
};

// The widget pixels a segment may cover.
QRect segmentBounds(const orvanta::HandSegment &segment);
// The widget pixels a segment covers, as a few rectangles along it: tighter than its bounds when
// it is slanted.
QRegion segmentCover(const orvanta::HandSegment &segment);

// Draws the segments in order, solid, without antialiasing, into an RGB32 image whose pixel
// p + origin shows widget pixel p, touching only the pixels that show `shown`.
void drawHandSegments(QImage &image, const orvanta::HandSegments &segments, const QRect &shown,
                      const QPoint &origin);
// The same into an image that shows the widget from its top-left corner.
void drawHandSegments(QImage &image, const orvanta::HandSegments &segments);
