#include "handsoverlay.h"

#include "failureguard.h"

#include <QMouseEvent>
#include <QPainter>

HandsOverlay::HandsOverlay(QWidget *parent)
    : QWidget(parent)
{
    // Every right-button event comes to us, so the menu opens on the release, never on the press.
    setContextMenuPolicy(Qt::PreventContextMenu);
}

void HandsOverlay::setHands(const orvanta::HandSegments &segments)
{
    QRegion dirty = handsRegion(segments);
    if (m_hands)
        dirty += handsRegion(*m_hands);
    m_hands = segments;
    update(dirty);
}

void HandsOverlay::clearHands()
{
    if (!m_hands)
        return;
    update(handsRegion(*m_hands));
    m_hands.reset();
}

void HandsOverlay::paintEvent(QPaintEvent *)
{
    orvanta::guarded([&] {
        if (!m_hands)
            return;
        QPainter painter(this);
        paintHands(painter, *m_hands);
    });
}

void HandsOverlay::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton && rect().contains(event->position().toPoint()))
        emit contextMenuRequested(event->globalPosition().toPoint());
    QWidget::mouseReleaseEvent(event);
}

QRegion handsRegion(const orvanta::HandSegments &segments)
{
    QRegion region;
    for (const orvanta::HandSegment &s : segments) {
        const int margin = s.PenWidth / 2 + 1;
        region += QRect(QPoint(std::min(s.From.x, s.To.x), std::min(s.From.y, s.To.y)),
                        QPoint(std::max(s.From.x, s.To.x), std::max(s.From.y, s.To.y)))
                      .adjusted(-margin, -margin, margin, margin);
    }
    return region;
}

void paintHands(QPainter &painter, const orvanta::HandSegments &segments)
{
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (const orvanta::HandSegment &s : segments) {
        const QColor color(s.PenColor.red, s.PenColor.green, s.PenColor.blue);
        // A width of 1 is a cosmetic pen; wider pens get round ends like a geometric pen.
        painter.setPen(QPen(color, s.PenWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawLine(s.From.x, s.From.y, s.To.x, s.To.y);
    }
}
