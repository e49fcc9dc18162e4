#pragma once

#include <QWidget>

#include <memory>

class QFont;
class QImage;

namespace orvanta {

class FaceRenderer;
struct PictureText;

// The face picture, shown stretched to the widget. The picture is only ever changed by writing
// the date into it, through this widget, which tells who shows the face where it changed.
class FacePicture : public QWidget
{
    Q_OBJECT

public:
    explicit FacePicture(const QImage &picture, QWidget *parent = nullptr);
    ~FacePicture() override;

    // What draws the face, and holds the picture as the date has left it.
    const FaceRenderer &renderer() const { return *m_renderer; }

    // Writes the texts in place of the previous ones (see FaceRenderer::replaceTexts); returns the
    // new cells, in picture pixels.
    QList<QRect> replaceTexts(const QList<QRect> &previous, const QList<PictureText> &texts,
                              const QFont &font);

signals:
    // Picture pixels that changed.
    void changed(const QRect &pictureArea);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::unique_ptr<FaceRenderer> m_renderer;
};

} // namespace orvanta
