#pragma once

#include <QWidget>
#include <QImage>

#include "dial.h"

#include <optional>

class FacePicture;

// The layer over the face that shows the hands of the last tick and takes the mouse. It keeps the
// stretched face with the hands drawn in, so a tick only restores and redraws the pixels the
// hands left or reached, and a paint is a copy.
class HandsOverlay : public QWidget
{
    Q_OBJECT

public:
    explicit HandsOverlay(const FacePicture *face, QWidget *parent = nullptr);

    void setHands(const orvanta::HandSegments &segments);
    void clearHands();
    const std::optional<orvanta::HandSegments> &hands() const { return m_hands; }

    // The face changed under `area` (widget pixels): show it there, hands kept on top.
    void refreshFace(const QRect &area);

    // The face with the hands, as it is shown.
    const QImage &frame() const { return m_frame; }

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
    void drawHands();

    const FacePicture *m_face;
    QImage m_frame;
    std::optional<orvanta::HandSegments> m_hands;
    bool m_painted = false;
};

// The widget pixels a segment may cover.
QRect segmentBounds(const orvanta::HandSegment &segment);

// Draws the segments in order, solid, without antialiasing, into an RGB32 image.
void drawHandSegments(QImage &image, const orvanta::HandSegments &segments);
