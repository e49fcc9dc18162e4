#pragma once

#include <QWidget>

#include "dial.h"

#include <optional>

// Transparent layer over the face that shows the hands of the last tick and takes the mouse.
class HandsOverlay : public QWidget
{
    Q_OBJECT

public:
    explicit HandsOverlay(QWidget *parent = nullptr);

    void setHands(const orvanta::HandSegments &segments);
    void clearHands();
    const std::optional<orvanta::HandSegments> &hands() const { return m_hands; }

signals:
    // The right button was released over the overlay, at this global position.
    void contextMenuRequested(const QPoint &globalPosition);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    std::optional<orvanta::HandSegments> m_hands;
};

// The pixels a set of hands covers, pen widths and round caps included.
QRegion handsRegion(const orvanta::HandSegments &segments);

// Paints the segments in order, solid, without antialiasing.
void paintHands(QPainter &painter, const orvanta::HandSegments &segments);
