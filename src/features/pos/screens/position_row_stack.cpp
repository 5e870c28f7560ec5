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
}

void PositionRowStack::insertRow(qsizetype at, QWidget *row)
{
    if (row->parentWidget() != this)
        row->setParent(this);
    m_rows.insert(at, Row{.widget = row, .height = 0, .leastWidth = 0, .measured = false});
    // A row whose content asks for another size is measured again.
    row->installEventFilter(this);
    row->show();
    // Placed with every other change of the same turn, once.
    QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest));
}

QWidget *PositionRowStack::takeRow(qsizetype at)
{
    QWidget *row = m_rows.takeAt(at).widget;
    row->removeEventFilter(this);
    QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest));
    return row;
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
    const int rows = m_rows.isEmpty() ? 0 : std::max(m_leastRowWidth, m_widestRow);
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
        for (Row &row : m_rows) {
            if (row.widget == watched) {
                row.measured = false;
                QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest));
                break;
            }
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

void PositionRowStack::arrange()
{
    const int width = rowWidth();
    if (width != m_measuredWidth) {
        // Another width breaks the rows' texts elsewhere: each is measured anew.
        for (Row &row : m_rows)
            row.measured = false;
        m_measuredWidth = width;
    }
    const int gap = spacing();
    int top = 0;
    int widest = 0;
    for (Row &row : m_rows) {
        if (!row.measured)
            measure(row);
        widest = std::max(widest, row.leastWidth);
        // Only a row whose place or height changed is moved; the rest are left as they stand.
        const QRect place(0, top, width, row.height);
        if (row.widget->geometry() != place)
            row.widget->setGeometry(place);
        top += row.height + gap;
    }
    const int height = m_rows.isEmpty() ? 0 : top - gap;
    if (height != m_height || widest != m_widestRow) {
        m_height = height;
        m_widestRow = widest;
        updateGeometry();
    }
}

} // namespace pos
