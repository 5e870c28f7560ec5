/*
 * Draws a rounded, clickable frame around one optional content widget. The colour setters and the
 * enter and leave handlers store their values and ask for a repaint; paintEvent derives the final
 * look from them. A press is accepted so that its release arrives here too and can become
 * tapped().
 */
#include "components/custom_data_cell.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>

#include "components/click_release.h"
#include "components/style.h"
#include "components/theme.h"

CustomDataCell::CustomDataCell(QWidget *content, QWidget *parent)
    : QFrame(parent)
    , m_content(content)
{
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (content) {
        content->setParent(this);
        // Full width, so that content of its own (a card's edit icon) can reach the right edge.
        layout->addWidget(content, 1, Qt::AlignVCenter);
    }
    setFlex(0);
}

QSize CustomDataCell::minimumSizeHint() const
{
    QSize least = QFrame::minimumSizeHint();
    // Only raises the height: a layout minimum of 30 becomes 50, while 80 stays 80.
    least.setHeight(qMax(least.height(), 50));
    return least;
}

void CustomDataCell::setFlex(int flex)
{
    m_flex = flex;
    // Maximum makes the size hint the upper limit, so the cell can shrink but not grow; the factor
    // itself does not go into the policy.
    setSizePolicy(flex < 1 ? QSizePolicy::Maximum : QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void CustomDataCell::setFill(const QColor &fill)
{
    m_fill = fill;
    update();
}

void CustomDataCell::setBorderColor(const QColor &color)
{
    m_border = color;
    update();
}

void CustomDataCell::setPadding(int padding)
{
    layout()->setContentsMargins(padding, padding, padding, padding);
}

void CustomDataCell::mousePressEvent(QMouseEvent *event)
{
    event->accept();
}

void CustomDataCell::mouseReleaseEvent(QMouseEvent *event)
{
    if (isClickRelease(this, event))
        Q_EMIT tapped();
}

void CustomDataCell::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QFrame::enterEvent(event);
}

void CustomDataCell::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QFrame::leaveEvent(event);
}

void CustomDataCell::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = m_fill.isValid() ? m_fill : panelColor();
    if (m_hovered)
        fill = Theme::instance().isDark() ? Theme::mix(fill, Qt::white, 0.05) : Theme::darken(fill, 0.97);
    painter.setBrush(fill);
    if (m_border.isValid() && m_border.alpha() > 0)
        painter.setPen(QPen(m_border, 3));
    else
        painter.setPen(Qt::NoPen);
    // The pen, 3 wide, is centred on the outline, so an inset of 1.5 keeps its outer half inside
    // the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), 10, 10);
}
