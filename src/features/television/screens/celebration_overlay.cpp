#include "features/television/screens/celebration_overlay.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>

namespace television {

namespace {

double celebrationFade(double progress)
{
    return std::clamp(std::min(progress / 0.06, (1.0 - progress) / 0.12), 0.0, 1.0);
}

} // namespace

CelebrationOverlay::CelebrationOverlay(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("celebrationOverlay"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The same confetti every time: a fixed seed, not a secret.
    QRandomGenerator random(20261001);
    const QList<QColor> colors{QColor(0xef, 0x53, 0x50), QColor(0xff, 0xca, 0x28), QColor(0x66, 0xbb, 0x6a),
                               QColor(0x42, 0xa5, 0xf5), QColor(0xab, 0x47, 0xbc), QColor(0xff, 0x70, 0x43)};
    for (int index = 0; index < 140; ++index) {
        m_pieces.append(Piece{.x = random.generateDouble(),
                              .delay = random.generateDouble() * 0.45,
                              .speed = 0.9 + random.generateDouble() * 0.9,
                              .sway = 0.01 + random.generateDouble() * 0.03,
                              .spin = 1 + random.generateDouble() * 4,
                              .color = colors.at(index % colors.size()),
                              .round = random.bounded(3) == 0});
    }
}

void CelebrationOverlay::setProgress(double progress)
{
    m_progress = std::clamp(progress, 0.0, 1.0);
    update();
}

void CelebrationOverlay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double fade = celebrationFade(m_progress);
    painter.setOpacity(fade);
    painter.fillRect(rect(), QColor(0, 0, 0, 90));

    const double w = width();
    const double h = height();
    const double pieceSize = std::max(6.0, std::min(w, h) / 70);
    painter.setPen(Qt::NoPen);
    for (const Piece &piece : m_pieces) {
        const double local = (m_progress - piece.delay) / (1 - piece.delay);
        if (local <= 0)
            continue;
        const double y = -pieceSize + local * piece.speed * h;
        if (y > h + pieceSize)
            continue;
        const double x = piece.x * w + std::sin(local * 2 * std::numbers::pi * 2) * piece.sway * w;
        painter.save();
        painter.translate(x, y);
        painter.rotate(local * piece.spin * 360);
        painter.setBrush(piece.color);
        if (piece.round)
            painter.drawEllipse(QPointF(0, 0), pieceSize * 0.45, pieceSize * 0.45);
        else
            painter.drawRect(QRectF(-pieceSize / 2, -pieceSize / 4, pieceSize, pieceSize / 2));
        painter.restore();
    }

    const QRectF area(w / 4, h / 4, w / 2, h / 2);
    paintDocument(painter, area);
}

// A sheet that pops up, fills with lines and receives a green tick.
void CelebrationOverlay::paintDocument(QPainter &painter, const QRectF &area) const
{
    const double pop = std::clamp(m_progress / 0.12, 0.0, 1.0);
    const double scale = 0.6 + 0.4 * (1 - std::pow(1 - pop, 3)) + 0.05 * std::sin(pop * std::numbers::pi);
    const double sheetHeight = std::min(area.height(), area.width() * 1.3) * 0.9 * scale;
    const double sheetWidth = sheetHeight / 1.3;
    const QRectF sheet(area.center().x() - sheetWidth / 2, area.center().y() - sheetHeight / 2, sheetWidth,
                       sheetHeight);
    painter.save();
    painter.setBrush(QColor(0, 0, 0, 50));
    painter.drawRoundedRect(sheet.translated(sheetWidth * 0.03, sheetWidth * 0.04), sheetWidth * 0.06,
                            sheetWidth * 0.06);
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(sheet, sheetWidth * 0.06, sheetWidth * 0.06);

    // The lines are written one after the other.
    const double writing = std::clamp((m_progress - 0.08) / 0.3, 0.0, 1.0);
    painter.setBrush(QColor(0xb0, 0xbe, 0xc5));
    const int lines = 6;
    for (int line = 0; line < lines; ++line) {
        const double share = std::clamp(writing * lines - line, 0.0, 1.0);
        if (share <= 0)
            break;
        const double full = (line == 0 ? 0.5 : (line % 3 == 2 ? 0.55 : 0.75)) * sheetWidth;
        const QRectF bar(sheet.left() + sheetWidth * 0.12, sheet.top() + sheetHeight * (0.12 + line * 0.09),
                         full * share, sheetHeight * 0.035);
        painter.drawRoundedRect(bar, bar.height() / 2, bar.height() / 2);
    }

    const double ticking = std::clamp((m_progress - 0.4) / 0.15, 0.0, 1.0);
    if (ticking > 0) {
        const QPointF centre(sheet.center().x(), sheet.top() + sheetHeight * 0.76);
        const double radius = sheetWidth * 0.17 * (0.7 + 0.3 * ticking);
        painter.setBrush(QColor(0x43, 0xa0, 0x47));
        painter.drawEllipse(centre, radius, radius);
        QPainterPath tick;
        const QPointF a = centre + QPointF(-radius * 0.45, 0);
        const QPointF b = centre + QPointF(-radius * 0.1, radius * 0.35);
        const QPointF c = centre + QPointF(radius * 0.5, -radius * 0.35);
        tick.moveTo(a);
        const double first = std::clamp(ticking * 2, 0.0, 1.0);
        tick.lineTo(a + (b - a) * first);
        if (ticking > 0.5)
            tick.lineTo(b + (c - b) * ((ticking - 0.5) * 2));
        QPen pen(Qt::white, radius * 0.22, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(tick);
    }
    painter.restore();
}

} // namespace television
