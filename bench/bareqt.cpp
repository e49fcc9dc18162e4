// The smallest Qt widget program that does what a clock does, as the memory (and CPU) reference
// of the benchmark: one window showing a 430 x 526 picture, repainted whole with one line over it
// every second. Nothing of the clock is used.
//
// usage: bareqt [CLIENT_WIDTH CLIENT_HEIGHT]   (default 434 x 526)

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QTime>
#include <QTimer>
#include <QWidget>

#include <cmath>
#include <numbers>

namespace {

constexpr QSize kPictureSize{430, 526};
// The colour the benchmark's probe looks for in the corners of the first frame.
constexpr QRgb kBackground = qRgb(40, 90, 160);

QPixmap makePicture()
{
    QImage image(kPictureSize, QImage::Format_RGB32);
    image.fill(kBackground);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 4));
    painter.setBrush(QColor(230, 230, 235));
    painter.drawEllipse(QRect(QPoint(20, 50), QSize(390, 390)));
    return QPixmap::fromImage(image);
}

class BareWindow : public QWidget
{
public:
    BareWindow()
        : m_picture(makePicture())
    {
        setWindowTitle(QStringLiteral("bareqt"));
        auto *timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, qOverload<>(&QWidget::update));
        timer->start(1000);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.drawPixmap(0, 0, m_picture);
        // A window larger than the picture shows the background colour around it.
        painter.fillRect(QRect(kPictureSize.width(), 0, width(), height()), QColor(kBackground));
        painter.fillRect(QRect(0, kPictureSize.height(), width(), height()), QColor(kBackground));
        const double angle = QTime::currentTime().second() * std::numbers::pi / 30.0;
        const QPoint centre = rect().center();
        painter.setPen(QPen(Qt::black, 3));
        painter.drawLine(centre,
                         centre + QPoint(int(std::sin(angle) * 150), int(-std::cos(angle) * 150)));
    }

private:
    QPixmap m_picture;
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    BareWindow window;
    const QStringList args = app.arguments();
    if (args.size() >= 3)
        window.resize(args.at(1).toInt(), args.at(2).toInt());
    else
        window.resize(434, 526);
    window.show();
    return app.exec();
}
