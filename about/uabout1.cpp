#include "about/uabout1.h"

#include "about/plaintextaccess.h"

#include "shell/centring.h"
#include "shell/failureguard.h"
#include "shell/indexedbitmap.h"
#include "shell/nativewindow.h"
#include "shell/pixelscale.h"

#include <QCloseEvent>
#include <QEvent>
#include <QFont>
#include <QFrame>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMargins>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPoint>
#include <QPushButton>
#include <QRect>
#include <QScreen>
#include <QShowEvent>
#include <QSize>
#include <QStyleOptionButton>
#include <QStyleOptionFocusRect>
#include <QStylePainter>
#include <QTextDocument>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <optional>

namespace {

// The form font, "System" height 13 on the screen the layout was drawn on.
QFont formFont()
{
    QFont font(QStringLiteral("Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(13);
    return font;
}

// The labels' and the button's font, "MS Sans Serif" -11 bold.
QFont captionFont()
{
    QFont font(QStringLiteral("Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    font.setBold(true);
    return font;
}

// A panel with a one-pixel lowered outer bevel and a one-pixel raised inner bevel.
class BevelPanel final : public QFrame
{
public:
    explicit BevelPanel(QWidget *parent)
        : QFrame(parent)
    {
        setFrameStyle(QFrame::NoFrame);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        orvanta::guarded([&] {
            QPainter painter(this);
            const QPalette &pal = palette();
            painter.fillRect(rect(), pal.button());
            QRect r = rect();
            drawBevel(painter, r, pal.dark().color(), pal.light().color());
            drawBevel(painter, r, pal.light().color(), pal.dark().color());
        });
    }

private:
    // One pixel ring; the bottom and right sides own the two odd corners.
    static void drawBevel(QPainter &painter, QRect &r, const QColor &topLeft,
                          const QColor &bottomRight)
    {
        painter.setPen(topLeft);
        painter.drawLine(r.topLeft(), r.topRight());
        painter.drawLine(r.topLeft(), r.bottomLeft());
        painter.setPen(bottomRight);
        painter.drawLine(r.bottomLeft(), r.bottomRight());
        painter.drawLine(r.topRight(), r.bottomRight());
        r.adjust(1, 1, -1, -1);
    }
};

// A label whose width follows its text, growing or shrinking to the right. QLabel::setText is not
// virtual and emits nothing, but a new text asks the parent for a layout pass (once the parent is
// visible); the label re-fits then, and when it is shown, so a text set before show() counts too.
class AutoSizeLabel final : public QLabel
{
public:
    AutoSizeLabel(const QString &text, const QPoint &origin, int height, QWidget *parent)
        : QLabel(text, parent)
    {
        setFont(captionFont());
        setAlignment(Qt::AlignLeft | Qt::AlignTop);
        setForegroundRole(QPalette::WindowText);
        setBackgroundRole(QPalette::Button);
        QPalette pal = palette();
        pal.setColor(QPalette::WindowText, Qt::black);
        setPalette(pal);
        setAutoFillBackground(true);
        setGeometry(QRect(origin, QSize(0, height)));
        fitWidth();
        parent->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::LayoutRequest)
            orvanta::guard(this, &AutoSizeLabel::fitWidth)();
        return QLabel::eventFilter(watched, event);
    }

    void showEvent(QShowEvent *event) override
    {
        orvanta::guard(this, &AutoSizeLabel::fitWidth)();
        QLabel::showEvent(event);
    }

public:
    // The label is read aloud with `line`'s text after its own, refreshed with every fit. Orca
    // announces a dialog by its labels of three words or more: the product's name and its
    // version, two words each, are one line to it so.
    void readWith(const QLabel *line)
    {
        m_readWith = line;
        fitWidth();
    }

private:
    void fitWidth()
    {
        const int width = sizeHint().width();
        if (width != this->width())
            resize(width, height());
        if (m_readWith)
            setAccessibleName(text() + QStringLiteral(", ") + m_readWith->text());
    }

    const QLabel *m_readWith = nullptr;
};

constexpr int kGlyphSize = 18;
constexpr int kGlyphMargin = 2;

// The OK glyph: a green check mark on a transparent ground.
QPixmap checkMarkGlyph()
{
    QPixmap glyph(kGlyphSize, kGlyphSize);
    glyph.fill(Qt::transparent);
    QPainter painter(&glyph);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath tick;
    tick.moveTo(3.5, 9.5);
    tick.lineTo(7.5, 13.5);
    tick.lineTo(14.5, 4.0);
    painter.setPen(QPen(QColor(0, 96, 0), 3.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(tick);
    painter.setPen(QPen(QColor(40, 190, 40), 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(tick);
    return glyph;
}

// A push button with its glyph near the left edge and its caption centred in the rest, the way
// classic glyph buttons lay out. The style still draws the bevel, the default frame and the focus.
class GlyphButton final : public QPushButton
{
public:
    GlyphButton(const QIcon &glyph, const QString &text, QWidget *parent)
        : QPushButton(glyph, text, parent)
    {
        setIconSize(QSize(kGlyphSize, kGlyphSize));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        orvanta::guarded([&] {
            QStylePainter painter(this);
            QStyleOptionButton option;
            initStyleOption(&option);
            painter.drawControl(QStyle::CE_PushButtonBevel, option);

            int dx = 0;
            int dy = 0;
            if (option.state & (QStyle::State_Sunken | QStyle::State_On)) {
                dx = style()->pixelMetric(QStyle::PM_ButtonShiftHorizontal, &option, this);
                dy = style()->pixelMetric(QStyle::PM_ButtonShiftVertical, &option, this);
            }
            const QRect r = rect().translated(dx, dy);
            const QPixmap glyph = icon().pixmap(iconSize(), devicePixelRatio(),
                                                isEnabled() ? QIcon::Normal : QIcon::Disabled);
            const int glyphLeft = r.left() + kGlyphMargin;
            painter.drawPixmap(glyphLeft, r.top() + (r.height() - kGlyphSize) / 2, glyph);

            const QRect textRect(QPoint(glyphLeft + kGlyphSize, r.top()), r.bottomRight());
            painter.drawItemText(textRect, Qt::AlignCenter | Qt::TextShowMnemonic, palette(),
                                 isEnabled(), text(), QPalette::ButtonText);

            if (hasFocus()) {
                QStyleOptionFocusRect focus;
                focus.initFrom(this);
                focus.rect = style()->subElementRect(QStyle::SE_PushButtonFocusRect, &option, this);
                painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
            }
        });
    }
};

} // namespace

QImage TAboutBox1::readEmblem()
{
    return orvanta::readPicture(QStringLiteral(":/about/emblem.bmp"));
}

TAboutBox1::TAboutBox1(QWidget *owner, const QImage &emblem)
    // A dialog with an owner is a transient window, so task bars give it no entry of its own.
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                         | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                         | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("AboutBox1"));
    setWindowTitle(QStringLiteral("A propos"));
    setFixedSize(kClientWidth, kClientHeight);
    setFont(formFont());
    setBackgroundRole(QPalette::Button);
    setAttribute(Qt::WA_DeleteOnClose);
    orvanta::installPlainTextAccess();

    Panel1 = new BevelPanel(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(8, 8, 281, 193);

    ProgramIcon = new QLabel(Panel1);
    ProgramIcon->setObjectName(QStringLiteral("ProgramIcon"));
    ProgramIcon->setGeometry(23, 18, 35, 43);
    ProgramIcon->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ProgramIcon->setPixmap(QPixmap::fromImage(emblem));

    auto *productName =
        new AutoSizeLabel(QStringLiteral("Riziri Orvanta"), QPoint(112, 16), 13, Panel1);
    ProductName = productName;
    ProductName->setObjectName(QStringLiteral("ProductName"));
    Version = new AutoSizeLabel(QStringLiteral("Version 1.1"), QPoint(138, 40), 13, Panel1);
    Version->setObjectName(QStringLiteral("Version"));
    productName->readWith(Version);
    Copyright = new AutoSizeLabel(QStringLiteral("Copyright \u00A9 1998 VUDIDO"), QPoint(48, 80),
                                  13, Panel1);
    Copyright->setObjectName(QStringLiteral("Copyright"));

    Memo1 = new QPlainTextEdit(Panel1);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(5, 110, 271, 76);
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setTabChangesFocus(true);
    // A thinner margin than Qt's default, so four lines fit without scroll bars.
    Memo1->document()->setDocumentMargin(2);
    Memo1->setPlainText(QStringLiteral(" \n \n"
                                       "Gratuit ! Lingots d'or bienvenus à :\n"
                                       "contact@vudido.example"));

    OKButton = new GlyphButton(QIcon(checkMarkGlyph()), QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setGeometry(111, 213, 77, 27);
    OKButton->setFont(captionFont());
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this,
            orvanta::guard(this, &TAboutBox1::OKButtonClick));

    setTabOrder(Memo1, OKButton);
    OKButton->setFocus();
}

void TAboutBox1::OKButtonClick()
{
    close();
}

void TAboutBox1::FormClose(QCloseEvent *event)
{
    // Always let it close; WA_DeleteOnClose then frees the box once the current event is done.
    event->accept();
}

void TAboutBox1::showEvent(QShowEvent *event)
{
    orvanta::guarded([&] {
        QDialog::showEvent(event);
        if (m_shownBefore || event->spontaneous())
            return;
        m_shownBefore = true;
        // Until the window manager has framed the box its frame is unknown, and Qt places the
        // client area rather than the frame. The owner's frame, already on screen, is the best
        // first estimate; the box is centred again once its own frame is known.
        if (frameGeometry() == geometry() && parentWidget() && parentWidget()->isVisible()) {
            const QWidget *owner = parentWidget()->window();
            const QRect ownerFrame = owner->frameGeometry();
            const QPoint inset = owner->geometry().topLeft() - ownerFrame.topLeft();
            const QSize outer = size() + ownerFrame.size() - owner->size();
            move(orvanta::centredOrigin(screen()->geometry(), outer) + inset);
            awaitFrame();
            return;
        }
        move(orvanta::centredOrigin(screen()->geometry(), frameGeometry().size()));
    });
}

void TAboutBox1::awaitFrame()
{
    // Qt hears of the frame through a property change that raises no event of its own, and until
    // the window manager has published the frame's extents Qt reckons them from the window tree,
    // which can be a pixel or two off. For a while the box looks at both readings and is centred
    // again whenever either changes, by the server's extents where there are any. Only a new
    // reading moves it: a window manager that places the box elsewhere, or the user, is not fought.
    constexpr int kLooks = 40;
    constexpr int kLookIntervalMs = 25;
    auto *look = new QTimer(this);
    auto *native = new orvanta::NativeWindow(this);
    look->setInterval(kLookIntervalMs);
    struct Reading
    {
        QMargins qt;
        std::optional<QMargins> server;
        bool operator==(const Reading &other) const
        {
            return qt == other.qt && server.has_value() == other.server.has_value()
                   && (!server || *server == *other.server);
        }
    };
    connect(look, &QTimer::timeout, this,
            orvanta::guard([this, look, native, remaining = kLooks,
                            centredFor = std::optional<Reading>()]() mutable {
                // The window's own margins: the widget's cached frame is only refreshed by a move.
                const Reading now{windowHandle() ? windowHandle()->frameMargins() : QMargins(),
                                  native->frameExtents()};
                if ((!now.qt.isNull() || now.server) && now != centredFor) {
                    const bool first = !centredFor;
                    centredFor = now;
                    // The server's extents are in its pixels, the size in Qt's.
                    const QMargins frame =
                        now.server ? orvanta::PixelScale::of(windowHandle()).toLogical(*now.server)
                                   : now.qt;
                    windowHandle()->setFramePosition(
                        orvanta::centredOrigin(screen()->geometry(), size().grownBy(frame)));
                    // Some window managers (fluxbox) drop the stay-on-top state a transient
                    // window is mapped with, yet keep it when asked once the window is theirs.
                    if (first)
                        native->requestStaysOnTop();
                    remaining = kLooks;
                }
                if (--remaining <= 0) {
                    look->stop();
                    look->deleteLater();
                    native->deleteLater();
                }
            }));
    look->start();
}

void TAboutBox1::closeEvent(QCloseEvent *event)
{
    // Not QDialog's: it would route the close through reject().
    orvanta::guard(this, &TAboutBox1::FormClose)(event);
}

void TAboutBox1::keyPressEvent(QKeyEvent *event)
{
    orvanta::guarded([&] {
        // There is no cancel button: Escape does nothing.
        if (event->matches(QKeySequence::Cancel)) {
            event->accept();
            return;
        }
        QDialog::keyPressEvent(event);
    });
}
