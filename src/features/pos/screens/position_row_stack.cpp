#include "features/pos/screens/position_row_stack.h"

#include <algorithm>

#include <QCoreApplication>
#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>

namespace pos {

PositionRowStack::PositionRowStack(int rightMargin, QWidget *parent)
    : QWidget(parent)
    , m_rightMargin(rightMargin)
{
    // The stack paints nothing of its own and its rows stand from the top: grown or shrunk by a row far
    // below the view, it repaints what was exposed, not every row in view.
    setAttribute(Qt::WA_StaticContents);
}

namespace {

// Rows per block as rows are added at the end: a change moves at most this many rows and the blocks
// below, and the paint walks as many.
constexpr qsizetype blockRows = 32;

// The widgets within `row` that Tab stops at, in the order of the window's focus chain.
QList<QWidget *> tabStopsOf(QWidget *row)
{
    QList<QWidget *> stops;
    if (row->focusPolicy() & Qt::TabFocus)
        stops << row;
    for (QWidget *widget = row->nextInFocusChain(); widget && widget != row; widget = widget->nextInFocusChain()) {
        if (row->isAncestorOf(widget) && (widget->focusPolicy() & Qt::TabFocus))
            stops << widget;
    }
    return stops;
}

} // namespace

PositionRowStack::Place PositionRowStack::placeOf(qsizetype at) const
{
    Place place;
    for (; place.block < m_blocks.size(); ++place.block) {
        const qsizetype rows = m_blocks.at(place.block).rows.size();
        if (at < rows) {
            place.row = at;
            return place;
        }
        at -= rows;
    }
    place.row = at;
    return place;
}

PositionRowStack::Place PositionRowStack::placeForNew(qsizetype at)
{
    Place place = placeOf(at);
    // At the start of a block is at the end of the one before.
    if (place.block > 0 && (place.row == 0 || place.block == m_blocks.size())) {
        --place.block;
        place.row = m_blocks.at(place.block).rows.size();
    }
    const bool edge =
        place.block == m_blocks.size() || place.row == 0 || place.row == m_blocks.at(place.block).rows.size();
    if (place.block < m_blocks.size() && (!edge || m_blocks.at(place.block).rows.size() < blockRows))
        return place;
    // No block yet, or a full one at whose edge the row comes.
    const qsizetype before = place.block < m_blocks.size() && place.row > 0 ? place.block + 1 : place.block;
    auto *widget = new QWidget(this);
    widget->setObjectName(QStringLiteral("positionBlock"));
    widget->setAttribute(Qt::WA_StaticContents);
    widget->show();
    m_blocks.insert(before, Block{.widget = widget, .rows = {}, .height = 0, .widest = 0, .arranged = false});
    return Place{.block = before, .row = 0};
}

void PositionRowStack::insertRow(qsizetype at, QWidget *row)
{
    const Place place = placeForNew(at);
    Block &block = m_blocks[place.block];
    // Within the same window the row keeps its place in the focus chain.
    if (row->parentWidget() != block.widget)
        row->setParent(block.widget);
    block.rows.insert(place.row, Row{.widget = row, .height = 0, .leastWidth = 0, .measured = false});
    block.arranged = false;
    ++m_count;
    // A row whose content asks for another size is measured again.
    row->installEventFilter(this);
    row->show();
    // A row built anew joins the end of the window's focus chain; Tab meets it between its neighbours.
    const QList<QWidget *> stops = tabStopsOf(row);
    if (!stops.isEmpty()) {
        QWidget *before = nullptr;
        if (at > 0) {
            const QList<QWidget *> above = tabStopsOf(rowAt(at - 1));
            before = above.isEmpty() ? nullptr : above.last();
        } else if (m_count > 1) {
            const QList<QWidget *> below = tabStopsOf(rowAt(1));
            before = below.isEmpty() ? nullptr : below.first()->previousInFocusChain();
        }
        if (before && before != stops.first() && !row->isAncestorOf(before)) {
            QWidget::setTabOrder(before, stops.first());
            for (qsizetype i = 1; i < stops.size(); ++i)
                QWidget::setTabOrder(stops.at(i - 1), stops.at(i));
        }
    }
    // Placed with every other change of the same turn, once.
    QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest));
}

QWidget *PositionRowStack::takeRow(qsizetype at)
{
    const Place place = placeOf(at);
    Block &block = m_blocks[place.block];
    QWidget *row = block.rows.takeAt(place.row).widget;
    block.arranged = false;
    --m_count;
    row->removeEventFilter(this);
    if (block.rows.isEmpty()) {
        // The taken row is deleted by its taker, or put in again, which moves it out of the block.
        block.widget->hide();
        block.widget->deleteLater();
        m_blocks.removeAt(place.block);
    }
    QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest));
    return row;
}

QWidget *PositionRowStack::rowAt(qsizetype at) const
{
    const Place place = placeOf(at);
    return m_blocks.at(place.block).rows.at(place.row).widget;
}

void PositionRowStack::setLeastRowWidth(int width)
{
    if (width == m_leastRowWidth)
        return;
    m_leastRowWidth = width;
    updateGeometry();
}

QSize PositionRowStack::sizeHint() const
{
    return minimumSizeHint();
}

QSize PositionRowStack::minimumSizeHint() const
{
    // The scroll area adds the bar's room while it shows; without it the stack keeps that room itself.
    // An empty cart asks for no row's width: the catalogue beside it has the room while nothing is sold.
    const int rows = m_blocks.isEmpty() ? 0 : std::max(m_leastRowWidth, m_widestRow);
    const int bar = barWidth();
    return {rows + std::max(m_rightMargin, bar) - (barShown() ? bar : 0), m_height};
}

const QScrollBar *PositionRowStack::bar() const
{
    const auto *area = parentWidget() ? qobject_cast<const QScrollArea *>(parentWidget()->parentWidget()) : nullptr;
    return area ? area->verticalScrollBar() : nullptr;
}

int PositionRowStack::barWidth() const
{
    return bar() ? bar()->sizeHint().width() : 0;
}

bool PositionRowStack::barShown() const
{
    return bar() && bar()->maximum() > 0;
}

bool PositionRowStack::event(QEvent *event)
{
    if (event->type() == QEvent::LayoutRequest)
        arrange();
    else if (event->type() == QEvent::StyleChange)
        m_measuredWidth = -1; // another spacing, other rows' heights
    return QWidget::event(event);
}

bool PositionRowStack::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::LayoutRequest) {
        const auto *row = qobject_cast<QWidget *>(watched);
        for (Block &block : m_blocks) {
            if (!row || block.widget != row->parentWidget())
                continue;
            for (Row &held : block.rows) {
                if (held.widget == watched) {
                    held.measured = false;
                    block.arranged = false;
                    QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest));
                    break;
                }
            }
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void PositionRowStack::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (rowWidth() != m_measuredWidth)
        arrange();
}

int PositionRowStack::rowWidth() const
{
    // The free room on the right is the bar's place: a bar that shows takes it.
    return std::max(0, width() - (barShown() ? std::max(0, m_rightMargin - barWidth()) : m_rightMargin));
}

int PositionRowStack::spacing() const
{
    // The gap a box layout of this stack would leave between two rows.
    const int metric = style()->pixelMetric(QStyle::PM_LayoutVerticalSpacing, nullptr, this);
    if (metric >= 0)
        return metric;
    return std::max(
        0, style()->layoutSpacing(QSizePolicy::DefaultType, QSizePolicy::DefaultType, Qt::Vertical, nullptr, this));
}

void PositionRowStack::measure(Row &row) const
{
    const QWidget *widget = row.widget;
    const int width = rowWidth();
    int height = widget->hasHeightForWidth() ? widget->heightForWidth(width) : -1;
    if (height < 0)
        height = widget->sizeHint().expandedTo(widget->minimumSizeHint()).height();
    row.height = std::clamp(height, widget->minimumHeight(), widget->maximumHeight());
    row.leastWidth = widget->minimumSizeHint().expandedTo(widget->minimumSize()).width();
    row.measured = true;
}

void PositionRowStack::arrangeBlock(Block &block, int width, int gap) const
{
    int top = 0;
    int widest = 0;
    for (Row &row : block.rows) {
        if (!row.measured)
            measure(row);
        widest = std::max(widest, row.leastWidth);
        // Only a row whose place or height changed is moved; the rest are left as they stand.
        const QRect place(0, top, width, row.height);
        if (row.widget->geometry() != place)
            row.widget->setGeometry(place);
        top += row.height + gap;
    }
    block.height = block.rows.isEmpty() ? 0 : top - gap;
    block.widest = widest;
    block.arranged = true;
}

void PositionRowStack::arrange()
{
    const int width = rowWidth();
    if (width != m_measuredWidth) {
        // Another width breaks the rows' texts elsewhere: each is measured anew.
        for (Block &block : m_blocks) {
            for (Row &row : block.rows)
                row.measured = false;
            block.arranged = false;
        }
        m_measuredWidth = width;
    }
    const int gap = spacing();
    int top = 0;
    int widest = 0;
    for (Block &block : m_blocks) {
        if (!block.arranged)
            arrangeBlock(block, width, gap);
        widest = std::max(widest, block.widest);
        const QRect place(0, top, width, block.height);
        if (block.widget->geometry() != place)
            block.widget->setGeometry(place);
        top += block.height + gap;
    }
    const int height = m_blocks.isEmpty() ? 0 : top - gap;
    if (height != m_height || widest != m_widestRow) {
        m_height = height;
        m_widestRow = widest;
        updateGeometry();
    }
}

} // namespace pos
