#pragma once

#include <QWidget>

namespace orvanta {

class ClockFace;

// `Image2`: the face picture, shown stretched to the widget, without the hands. It is seldom
// painted: the hands' layer above covers it and paints the face itself.
class PictureLayer : public QWidget
{
    Q_OBJECT

public:
    explicit PictureLayer(const ClockFace &face, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // Shows the face again where the date changed it.
    void refreshFace(const QRect &pictureArea);

    const ClockFace &m_face;
};

} // namespace orvanta
