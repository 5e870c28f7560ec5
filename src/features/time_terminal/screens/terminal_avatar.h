#pragma once

#include <QColor>
#include <QWidget>

#include "scheduled_work_repository/models/terminal_records.h"

namespace time_terminal {

// Colours of the presence states: absent grey, working green, paused amber, away purple.
QColor terminalStateColour(TerminalEmployeeState state);

// A disc in the primary colour with the employee's initials, ringed in the state colour while the
// employee is working or paused.
class TerminalAvatar : public QWidget {
    Q_OBJECT

public:
    TerminalAvatar(TerminalEmployee employee, int size, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TerminalEmployee m_employee;
};

} // namespace time_terminal
