#pragma once

#include "clock/dial/handraster.h"
#include "clock/drawing/backingstorewriter.h"

#include <QPointer>
#include <QWidget>

#include <optional>
#include <vector>

class QWindow;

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

    // The hands moved: shows the face again over `pixels` (the backing store's), at once.
    void showHands(const std::vector<PixelBounds> &pixels);
    // Where showHandsAt() can send them past Qt, for as long as the window's thread handles no
    // event; none where they go through Qt (see BackingStoreWriter).
    std::optional<DirectTarget> directTarget();
    // Shows the face again over `pixels` there. On any thread, while the window's thread leaves
    // the face, the window and its store alone.
    void showHandsAt(const DirectTarget &target, const std::vector<PixelBounds> &pixels)
    {
        if (!pixels.empty())
            m_writer.writeDirect(target, pixels);
    }

signals:
    // The right button was released over the overlay, at this global position.
    void contextMenuRequested(const QPoint &globalPosition);
    // The first frame has been painted.
    void firstPainted();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The face changed under `pictureArea` (picture pixels): show it there, hands kept on top.
    void refreshFace(const QRect &pictureArea);
    // Watches the exposures of the window the writer sends to.
    void watch(QWindow *handle);

    ClockFace &m_face;
    BackingStoreWriter m_writer;
    // The top-level window whose exposures are watched for the writer.
    QPointer<QWindow> m_watched;
    bool m_painted = false;
};

} // namespace orvanta
