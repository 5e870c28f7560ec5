/*
 * Lays out and paints the texts of an offer, and supplies the scale, colour and grain its cards
 * share. `paintOfferTexts` works in two passes: it first wraps each non-empty text into lines and
 * measures them, then draws the blocks from a top edge that centres the whole column. The second
 * pass relies on the fonts and widths stored by the first.
 */
#include "offer_components/offer_painting.h"

#include <QPainter>
#include <QTextLayout>

namespace {

struct LaidText {
    QFont font;
    QStringList lines;
    double lineHeight = 0;
    double widest = 0;

    double height() const { return lines.size() * lineHeight; }
};

LaidText layOut(const QString &text, const QFont &font, double width, int maxLines)
{
    LaidText laid;
    laid.font = font;
    const QFontMetricsF metrics(font);
    laid.lineHeight = metrics.lineSpacing();
    QTextLayout layout(text, font);
    QTextOption option;
    // Breaks between words where possible, but inside a word that is wider than the line, so long
    // words do not run out of the area.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        // The limit is checked before a line is added: with a maximum of 2, the second line gets
        // everything from its start onwards.
        if (maxLines > 0 && laid.lines.size() == maxLines - 1) {
            // The last allowed line takes the rest of the text, cut with an ellipsis.
            const QString rest = text.mid(line.textStart());
            laid.lines.append(metrics.elidedText(rest, Qt::ElideRight, width));
            break;
        }
        // The space at a line break belongs to the line before it; left in, it would push centred
        // lines off the middle.
        laid.lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    for (const QString &line : std::as_const(laid.lines))
        laid.widest = std::max(laid.widest, metrics.horizontalAdvance(line));
    return laid;
}

} // namespace

double offerTextScale(double screenWidth, int cardsPerRow, bool secondLine)
{
    return screenWidth / std::max(1, cardsPerRow) / 16.0 * (secondLine ? 0.1 : 0.04);
}

bool allLinesEmpty(const Offer &offer)
{
    return offer.line1.isEmpty() && offer.line2.isEmpty() && offer.line3.isEmpty();
}

QColor offerColor(quint32 argb)
{
    // `fromRgba` keeps the alpha byte, which the QColor constructor taking a QRgb would ignore.
    return QColor::fromRgba(argb);
}

const QPixmap &offerNoise()
{
    // Loaded on the first call and then shared. A QPixmap needs the running GUI application, so
    // this must not become a global object.
    static const QPixmap noise(QStringLiteral(":/assets/noise.jpg"));
    return noise;
}

void paintOfferTexts(QPainter &painter, const QRectF &area, const Offer &offer, const OfferLook &look)
{
    struct Block {
        LaidText text;
        double gapBefore = 0;
        bool centredLines = true;
    };
    QList<Block> blocks;
    QFont base = painter.font();
    base.setBold(false);
    auto addBlock = [&](const QString &text, bool second) {
        if (text.isEmpty())
            return;
        QFont font = base;
        font.setPixelSize(std::max(1, qRound(look.baseSize * look.scale * (second ? 2.5 : 1.0))));
        font.setBold(second);
        const double margin = second ? 8 : 0;
        Block block{.text = layOut(text, font, std::max(1.0, area.width() - 2 * margin), look.maxLinesPerText),
                    .gapBefore = blocks.isEmpty() ? 0.0 : 5.0,
                    .centredLines = second || !look.startAlignedOuterLines};
        blocks.append(block);
    };
    addBlock(offer.line1, false);
    addBlock(offer.line2, true);
    addBlock(offer.line3, false);

    double total = 0;
    for (const Block &block : std::as_const(blocks))
        total += block.gapBefore + block.text.height();
    // A column higher than the area sticks out equally at top and bottom.
    double y = area.center().y() - total / 2;
    painter.setPen(offerColor(offer.textColor));
    for (const Block &block : std::as_const(blocks)) {
        y += block.gapBefore;
        painter.setFont(block.text.font);
        const QFontMetricsF metrics(block.text.font);
        const double boxLeft = area.center().x() - block.text.widest / 2;
        for (const QString &line : block.text.lines) {
            const double lineWidth = metrics.horizontalAdvance(line);
            // Start-aligned lines share the left edge of a box as wide as their widest line, and
            // that box is itself centred.
            const double x = block.centredLines ? area.center().x() - lineWidth / 2 : boxLeft;
            // Drawing text at a point places its baseline there, so the ascent is added to the top
            // of the line.
            painter.drawText(QPointF(x, y + metrics.ascent()), line);
            y += block.text.lineHeight;
        }
    }
}
