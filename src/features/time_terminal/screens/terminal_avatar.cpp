#include "features/time_terminal/screens/terminal_avatar.h"

#include <QPainter>

#include "components/theme.h"
#include "core/utils/enum_values.h"

namespace time_terminal {

QColor terminalStateColour(TerminalEmployeeState state)
{
    const QColor grey(0x9E, 0x9E, 0x9E);
    const std::array colours{grey, QColor(0x4C, 0xAF, 0x50), QColor(0xFF, 0xC1, 0x07), QColor(0x9C, 0x27, 0xB0)};
    return enumValue(state, colours, grey);
}

TerminalAvatar::TerminalAvatar(TerminalEmployee employee, int size, QWidget *parent)
    : QWidget(parent)
    , m_employee(std::move(employee))
{
    setObjectName(QStringLiteral("terminalAvatar"));
    setFixedSize(size, size);
}

void TerminalAvatar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF outer = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    const bool present =
        m_employee.state == TerminalEmployeeState::working || m_employee.state == TerminalEmployeeState::paused;
    if (present) {
        painter.setPen(QPen(terminalStateColour(m_employee.state), 3));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(outer);
    }
    const QRectF disc = QRectF(rect()).adjusted(6, 6, -6, -6);
    painter.setPen(Qt::NoPen);
    painter.setBrush(themeColors().primary);
    painter.drawEllipse(disc);
    QFont font = painter.font();
    font.setPixelSize(qMax(8, int(width() * 0.3)));
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(themeColors().onPrimary);
    painter.drawText(disc, Qt::AlignCenter, m_employee.initials());
}

} // namespace time_terminal
