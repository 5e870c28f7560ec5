/*
 * Wraps items into rows with one routine, arrange(), that both measures and places.
 * heightForWidth() runs it without applying anything and setGeometry() runs it for real, so the
 * height reported for a width matches the rows later placed at that width. Both take item sizes
 * from sizeHint() and skip empty items.
 */
#include "components/flow_layout.h"

#include <QWidget>

FlowLayout::FlowLayout(QWidget *parent, int horizontalSpacing, int verticalSpacing)
    : ItemListLayout(parent)
    , m_horizontalSpacing(horizontalSpacing)
    , m_verticalSpacing(verticalSpacing)
{
}

void FlowLayout::setCentered(bool centered)
{
    m_centered = centered;
    invalidate();
}

Qt::Orientations FlowLayout::expandingDirections() const
{
    return {};
}

bool FlowLayout::hasHeightForWidth() const
{
    return true;
}

int FlowLayout::heightForWidth(int width) const
{
    // The zero height is harmless, since arrange() reads only the position and width of the
    // rectangle.
    return arrange(QRect(0, 0, width, 0), false);
}

QSize FlowLayout::minimumSize() const
{
    QSize size;
    // Wrapping can give each item a row of its own, so the largest single item sets the minimum,
    // not their sum.
    for (const QLayoutItem *item : items())
        size = size.expandedTo(item->minimumSize());
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

QSize FlowLayout::sizeHint() const
{
    // One row of everything: the width the layout would like before it has to wrap.
    int width = 0;
    int height = 0;
    for (const QLayoutItem *item : items()) {
        if (item->isEmpty())
            continue;
        width += (width > 0 ? m_horizontalSpacing : 0) + item->sizeHint().width();
        height = std::max(height, item->sizeHint().height());
    }
    const QMargins margins = contentsMargins();
    return {width + margins.left() + margins.right(), height + margins.top() + margins.bottom()};
}

void FlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

void FlowLayout::clear()
{
    // takeAt() hands over ownership, so the item is deleted here; deleting a widget's item would
    // not delete the widget.
    while (QLayoutItem *item = takeAt(0)) {
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    invalidate();
}

int FlowLayout::arrange(const QRect &rect, bool apply) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    int y = area.y();
    int rowHeight = 0;
    QList<QLayoutItem *> row;
    int rowWidth = 0;

    const auto placeRow = [&] {
        // Centring an area of 500 with a row of 220 starts at 140. The clamp keeps a row wider
        // than the area at the left edge.
        int x = area.x() + (m_centered ? std::max(0, (area.width() - rowWidth) / 2) : 0);
        for (QLayoutItem *item : row) {
            const QSize size = item->sizeHint();
            if (apply)
                item->setGeometry(QRect(QPoint(x, y), size));
            x += size.width() + m_horizontalSpacing;
        }
    };

    for (QLayoutItem *item : items()) {
        if (item->isEmpty())
            continue;
        const QSize size = item->sizeHint();
        const int needed = rowWidth + (row.isEmpty() ? 0 : m_horizontalSpacing) + size.width();
        // With width 300 and spacing 20, two items of 140 need exactly 300 and share a row; a
        // third wraps. An item wider than the area still gets placed, alone in its row.
        if (!row.isEmpty() && needed > area.width()) {
            placeRow();
            y += rowHeight + m_verticalSpacing;
            row.clear();
            rowWidth = 0;
            rowHeight = 0;
        }
        rowWidth += (row.isEmpty() ? 0 : m_horizontalSpacing) + size.width();
        rowHeight = std::max(rowHeight, size.height());
        row.append(item);
    }
    // The loop places a row only when the next item overflows it, so the last one is still pending
    // here.
    if (!row.isEmpty())
        placeRow();
    const QMargins margins = contentsMargins();
    // y already includes the top margin: margins of 5 and two rows of 40 spaced by 20 give 65 + 40
    // + 5 = 110.
    return y + rowHeight - rect.y() + margins.bottom();
}
