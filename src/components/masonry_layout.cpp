/*
 * Packs items of differing heights into equally wide columns. Measuring (heightForWidth) and
 * arranging (setGeometry) both run place() and differ only in whether items are moved, so the
 * reported height follows the same arithmetic as the arrangement. Changed settings or items call
 * invalidate(), so the next layout pass measures afresh.
 */
#include "components/masonry_layout.h"

#include <algorithm>

#include <QWidget>

MasonryLayout::MasonryLayout(qreal tileWidth, QWidget *parent)
    : ItemListLayout(parent)
    , m_tileWidth(tileWidth)
{
}

void MasonryLayout::setSpacingBoth(int spacing)
{
    m_spacing = spacing;
    invalidate();
}

void MasonryLayout::setMaxColumns(int maxColumns)
{
    m_maxColumns = maxColumns;
    invalidate();
}

void MasonryLayout::setWidthReference(QWidget *reference)
{
    m_reference = reference;
    invalidate();
}

int MasonryLayout::columnsFor(qreal referenceWidth, qreal tileWidth, int itemCount, int maxColumns)
{
    // A width of 1000 with tiles of 300 gives 3 columns; with only two items the next step lowers
    // that to 2.
    int columns = tileWidth > 0 ? int(referenceWidth / tileWidth) : 1;
    columns = std::min(columns, itemCount);
    if (maxColumns > 0)
        columns = std::min(columns, maxColumns);
    // An empty layout arrives here with 0, but place() divides by the count and looks for the
    // shortest of that many columns.
    return std::max(columns, 1);
}

int MasonryLayout::columnsFor(int ownWidth) const
{
    const qreal reference = m_reference ? m_reference->width() : ownWidth;
    return columnsFor(reference, m_tileWidth, int(items().size()), m_maxColumns);
}

void MasonryLayout::addItem(QLayoutItem *item)
{
    ItemListLayout::addItem(item);
    invalidate();
}

QLayoutItem *MasonryLayout::takeAt(int index)
{
    QLayoutItem *item = ItemListLayout::takeAt(index);
    if (item)
        invalidate();
    return item;
}

QSize MasonryLayout::sizeHint() const
{
    const int width = int(m_tileWidth);
    return {width, heightForWidth(width)};
}

QSize MasonryLayout::minimumSize() const
{
    return {0, 0};
}

int MasonryLayout::heightForWidth(int width) const
{
    return place(QRect(0, 0, width, 0), false);
}

void MasonryLayout::setGeometry(const QRect &rect)
{
    // Stores the rectangle that columnCount() reads through geometry().
    QLayout::setGeometry(rect);
    place(rect, true);
}

int MasonryLayout::place(const QRect &rect, bool apply) const
{
    const QMargins margins = contentsMargins();
    const QRect area = rect.marginsRemoved(margins);
    const int columns = columnsFor(area.width());
    // The columns share the layout's own width even when their count comes from the reference:
    // 1000 wide, 3 columns and a spacing of 20 give (1000 - 40) / 3 = 320.
    const int columnWidth = std::max(1, (area.width() - (columns - 1) * m_spacing) / columns);
    QList<int> heights(columns, 0);
    for (QLayoutItem *item : items()) {
        if (item->isEmpty())
            continue;
        // On equal heights the leftmost column wins.
        const auto shortest = int(std::min_element(heights.begin(), heights.end()) - heights.begin());
        const int itemHeight = item->hasHeightForWidth()
                                   ? item->heightForWidth(columnWidth)
                                   : std::max(item->sizeHint().height(), item->minimumSize().height());
        if (apply) {
            item->setGeometry(QRect(area.x() + shortest * (columnWidth + m_spacing), area.y() + heights[shortest],
                                    columnWidth, itemHeight));
        }
        heights[shortest] += itemHeight + m_spacing;
    }
    const int tallest = *std::max_element(heights.begin(), heights.end());
    // Each used column ends in one surplus spacing; with no visible item the subtraction goes
    // below zero, hence the 0.
    return std::max(0, tallest - m_spacing) + margins.top() + margins.bottom();
}
