#pragma once

#include <QWidget>

namespace orvanta {

class ClockFace;

// `image1`: the layer over the face that shows the hands of the last tick and takes the mouse. A
// tick repaints only where the hands moved, from the picture and the hands: Qt's backing store
// keeps the rest, so nothing of the size of the window is kept here.
class HandsLayer : public QWidget
{
    Q_OBJECT

public:
    explicit HandsLayer(ClockFace &face, QWidget *parent = nullptr);

signals:
    // The right button was released over the overlay, at this global position.
    void contextMenuRequested(const QPoint &globalPosition);
    // The first frame has been painted.
    void firstPainted();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    // The face changed under `pictureArea` (picture pixels): show it there, hands kept on top.
    void refreshFace(const QRect &pictureArea);
    // The hands moved: show the face again over `pixels` (the backing store's).
    void showHands(const QRegion &pixels);

    ClockFace &m_face;
    bool m_painted = false;
};

} // namespace orvanta
