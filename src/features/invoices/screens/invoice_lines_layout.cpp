/*
 * Lays out a table of widget rows in nine columns, where seven share the free width and the last
 * two are fixed. The width split is the same for measuring and placing, so the height reported for
 * a width is the height the rows then take up. Row heights, size hint and minimum size are kept
 * after the first request and dropped together by invalidate(), so every change to the rows has to
 * end there. The layout owns its items but not the widgets in them. A cell may be null, and the
 * index-based methods skip such cells.
 */
#include "features/invoices/screens/invoice_lines_layout.h"

#include <algorithm>
#include <utility>

#include <QWidget>

namespace invoices {

namespace {

// A stretch of 0 marks a column as fixed, and its width then comes from the second table. The
// stretches add up to 9, so the third column gets three ninths of the shared width.
constexpr std::array<int, InvoiceLinesLayout::columnCount> columnStretches{1, 1, 3, 1, 1, 1, 1, 0, 0};
constexpr std::array<int, InvoiceLinesLayout::columnCount> fixedColumnWidths{0, 0, 0, 0, 0, 0, 0, 32, 32};

constexpr int sum(const std::array<int, InvoiceLinesLayout::columnCount> &values)
{
    int total = 0;
    for (const int value : values)
        total += value;
    return total;
}

constexpr int stretchTotal = sum(columnStretches);
// The part of the width no stretch column can use: both fixed columns plus the eight gaps between
// nine columns.
constexpr int fixedTotal =
    sum(fixedColumnWidths) + (InvoiceLinesLayout::columnCount - 1) * InvoiceLinesLayout::columnSpacing;

// Rows of nothing but hidden cells take no room, nor the spacing before them.
int stackedHeight(const QList<int> &heights)
{
    // Heights 20, 0 and 30 give 50 plus one rowSpacing, not two. setGeometry() skips rows by the
    // same rule, and the two must stay in step.
    int total = 0;
    bool first = true;
    for (const int height : heights) {
        if (height <= 0)
            continue;
        total += height + (first ? 0 : InvoiceLinesLayout::rowSpacing);
        first = false;
    }
    return total;
}

} // namespace

// Takes the width without margins. Below fixedTotal the stretch columns shrink to 0, while the
// fixed ones keep their width and reach past the edge.
std::array<InvoiceLinesLayout::Span, InvoiceLinesLayout::columnCount> InvoiceLinesLayout::columns(int width)
{
    // Each boundary is rounded on its own, so that the columns fill the width to the pixel.
    const int shared = std::max(0, width - fixedTotal);
    std::array<Span, columnCount> spans;
    int x = 0;
    int stretchBefore = 0;
    for (int column = 0; column < columnCount; ++column) {
        int columnWidth = fixedColumnWidths.at(column);
        if (columnStretches.at(column) > 0) {
            // With 100 pixels to share, the boundaries fall at 11, 22, 55, 66, 77, 88 and 100, so
            // the last stretch column is 12 wide. Rounding each width down by itself would add up
            // to only 99.
            const int from = shared * stretchBefore / stretchTotal;
            stretchBefore += columnStretches.at(column);
            columnWidth = shared * stretchBefore / stretchTotal - from;
        }
        spans.at(column) = Span{.x = x, .width = columnWidth};
        x += columnWidth + columnSpacing;
    }
    return spans;
}

InvoiceLinesLayout::InvoiceLinesLayout(QWidget *parent)
    : QLayout(parent)
{
    setContentsMargins(0, 0, 0, 0);
}

InvoiceLinesLayout::~InvoiceLinesLayout()
{
    // QLayout does not delete the items of a subclass, so they are freed here. Null cells are
    // harmless to delete.
    for (const Row &row : std::as_const(m_rows))
        for (QLayoutItem *item : row)
            delete item;
}

// Makes the widgets children of the layout's parent and wraps each in a new item. A list shorter
// than columnCount leaves the remaining cells null.
InvoiceLinesLayout::Row InvoiceLinesLayout::rowOfWidgets(const QList<QWidget *> &cells)
{
    Q_ASSERT(cells.size() <= columnCount);
    Row row{};
    for (qsizetype column = 0; column < cells.size(); ++column) {
        addChildWidget(cells.at(column));
        row.at(column) = new QWidgetItemV2(cells.at(column));
    }
    return row;
}

void InvoiceLinesLayout::addRow(const QList<QWidget *> &cells)
{
    m_rows.append(rowOfWidgets(cells));
    invalidate();
}

void InvoiceLinesLayout::replaceRow(int row, const QList<QWidget *> &cells)
{
    // Only the old items are deleted. Their widgets live on as children of the parent, so hiding
    // or deleting them is up to the caller. The same holds for removeRow().
    for (QLayoutItem *item : std::exchange(m_rows[row], rowOfWidgets(cells)))
        delete item;
    invalidate();
}

void InvoiceLinesLayout::removeRow(int row)
{
    for (QLayoutItem *item : m_rows.takeAt(row))
        delete item;
    invalidate();
}

// Finds only a widget that is itself a cell, not one nested inside a cell, and gives -1 if there
// is none. The number holds until a row before it is removed.
int InvoiceLinesLayout::rowOf(const QWidget *cell) const
{
    for (int row = 0; row < m_rows.size(); ++row)
        for (QLayoutItem *item : m_rows.at(row))
            if (item && item->widget() == cell)
                return row;
    return -1;
}

// Fills the size caches of one row's items ahead of a full layout pass; the results are not used
// here. `width` includes the margins, and the work pays off only if the layout is later measured
// at that same width.
void InvoiceLinesLayout::measureRow(int row, int width) const
{
    const QMargins margins = contentsMargins();
    const std::array<Span, columnCount> spans = columns(width - margins.left() - margins.right());
    for (int column = 0; column < columnCount; ++column) {
        QLayoutItem *item = m_rows.at(row).at(column);
        if (!item || item->isEmpty())
            continue;
        // A widget's item measures its sizes all at once and keeps them, and its heights for a few widths.
        item->minimumSize();
        if (item->hasHeightForWidth())
            item->heightForWidth(spans.at(column).width);
    }
}

// Qt's generic way in, also used by QLayout::addWidget(). The item, now owned by the layout, gets
// a row of its own in the first column.
void InvoiceLinesLayout::addItem(QLayoutItem *item)
{
    Row row{};
    row.at(0) = item;
    m_rows.append(row);
    invalidate();
}

// Counts the filled cells row by row: if the first row holds 3, index 3 is the first filled cell
// of the second. takeAt() and count() must number them alike, since Qt walks a layout through
// these methods.
QLayoutItem *InvoiceLinesLayout::itemAt(int index) const
{
    for (const Row &row : m_rows) {
        for (QLayoutItem *item : row) {
            if (item && index-- == 0)
                return item;
        }
    }
    return nullptr;
}

// Qt also calls this when a child widget is deleted or moved to another parent. The other cells
// keep their columns, because the taken one just becomes null. Once the last cell of a row is gone
// the row goes too, and later rows move up by one number. The caller owns the returned item.
QLayoutItem *InvoiceLinesLayout::takeAt(int index)
{
    for (qsizetype at = 0; at < m_rows.size(); ++at) {
        Row &row = m_rows[at];
        for (QLayoutItem *&item : row) {
            if (!item || index-- != 0)
                continue;
            QLayoutItem *taken = std::exchange(item, nullptr);
            if (std::all_of(row.begin(), row.end(), [](QLayoutItem *left) { return !left; }))
                m_rows.removeAt(at);
            invalidate();
            return taken;
        }
    }
    return nullptr;
}

int InvoiceLinesLayout::count() const
{
    int total = 0;
    for (const Row &row : m_rows)
        total += int(std::count_if(row.begin(), row.end(), [](QLayoutItem *item) { return item != nullptr; }));
    return total;
}

// Takes the width without margins and remembers the heights for the last width only. The returned
// reference is to that one list, which a call with another width refills.
const QList<int> &InvoiceLinesLayout::rowHeights(int width) const
{
    if (width == m_heightsWidth)
        return m_heights;
    const std::array<Span, columnCount> spans = columns(width);
    m_heights.clear();
    m_heights.reserve(m_rows.size());
    for (const Row &row : m_rows) {
        int height = 0;
        for (int column = 0; column < columnCount; ++column) {
            QLayoutItem *item = row.at(column);
            if (!item || item->isEmpty())
                continue;
            // Cells with wrapping text grow as their column narrows, so they are asked for their
            // height at the column's actual width.
            height = std::max(height, item->hasHeightForWidth() ? item->heightForWidth(spans.at(column).width)
                                                                : item->sizeHint().height());
        }
        m_heights << height;
    }
    m_heightsWidth = width;
    return m_heights;
}

namespace {

// The height of each row: the largest `size` of its shown cells, each of which `seen` hears by its column.
template <typename Rows, typename Size, typename Seen> QList<int> cellRowHeights(const Rows &rows, Size size, Seen seen)
{
    QList<int> heights;
    heights.reserve(rows.size());
    for (const auto &row : rows) {
        int height = 0;
        for (int column = 0; column < int(row.size()); ++column) {
            const QLayoutItem *item = row.at(column);
            if (!item || item->isEmpty())
                continue;
            const QSize measured = size(item);
            seen(column, measured);
            height = std::max(height, measured.height());
        }
        heights << height;
    }
    return heights;
}

} // namespace

QSize InvoiceLinesLayout::sizeHint() const
{
    if (m_sizeHint.isValid())
        return m_sizeHint;
    // Starting from the fixed widths keeps room for the last two columns even when their cells are
    // empty or hidden.
    std::array<int, columnCount> widths = fixedColumnWidths;
    const QList<int> heights = cellRowHeights(
        m_rows, [](const QLayoutItem *item) { return item->sizeHint(); },
        [&widths](int column, QSize hint) { widths.at(column) = std::max(widths.at(column), hint.width()); });
    const QMargins margins = contentsMargins();
    m_sizeHint = QSize(sum(widths) + (columnCount - 1) * columnSpacing, stackedHeight(heights)) +
                 QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
    return m_sizeHint;
}

QSize InvoiceLinesLayout::minimumSize() const
{
    if (m_minimumSize.isValid())
        return m_minimumSize;
    // As narrow as the table may get with each column at least as wide as its widest cell needs.
    int width = fixedTotal;
    const QList<int> heights = cellRowHeights(
        m_rows, [](const QLayoutItem *item) { return item->minimumSize(); },
        [&width](int column, QSize least) {
            // Turns a cell's need into a table width, rounded up. A cell of 100 in the column with
            // stretch 3 needs (100 * 9 + 2) / 3 = 300 shared pixels, of which columns() gives it
            // 100. Fixed columns have no say, as their width never changes.
            if (columnStretches.at(column) > 0)
                width = std::max(width, fixedTotal + (least.width() * stretchTotal + columnStretches.at(column) - 1) /
                                                         columnStretches.at(column));
        });
    const QMargins margins = contentsMargins();
    m_minimumSize = QSize(width, stackedHeight(heights)) +
                    QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
    return m_minimumSize;
}

Qt::Orientations InvoiceLinesLayout::expandingDirections() const
{
    return {};
}

bool InvoiceLinesLayout::hasHeightForWidth() const
{
    return true;
}

int InvoiceLinesLayout::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    // The margins come off before measuring and go back on after, since rowHeights() knows only
    // the inner area.
    return stackedHeight(rowHeights(width - margins.left() - margins.right())) + margins.top() + margins.bottom();
}

void InvoiceLinesLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    const QRect area = rect.marginsRemoved(contentsMargins());
    const std::array<Span, columnCount> spans = columns(area.width());
    const QList<int> &heights = rowHeights(area.width());
    // A row keeps its own height in a taller block: the cells stay where a block of their own height puts them.
    int y = area.y();
    // Spacing goes before each shown row but the first, so hidden rows at the top leave no gap.
    bool first = true;
    for (qsizetype at = 0; at < m_rows.size(); ++at) {
        const int height = heights.at(at);
        if (height <= 0)
            continue;
        if (!first)
            y += rowSpacing;
        first = false;
        for (int column = 0; column < columnCount; ++column) {
            // Every cell gets the full height of its row; how a widget sits within it is left to
            // its item.
            if (QLayoutItem *item = m_rows.at(at).at(column))
                item->setGeometry(QRect(area.x() + spans.at(column).x, y, spans.at(column).width, height));
        }
        y += height;
    }
}

void InvoiceLinesLayout::invalidate()
{
    // Forgets which width the heights belong to, while an invalid QSize marks the other two as not
    // yet computed. The base call then has the parent widget lay itself out again.
    m_heightsWidth = -1;
    m_sizeHint = QSize();
    m_minimumSize = QSize();
    QLayout::invalidate();
}

} // namespace invoices
