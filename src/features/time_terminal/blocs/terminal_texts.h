#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include "scheduled_work_repository/models/terminal_records.h"

namespace time_terminal {

// "Montag, 5. Januar 2026".
QString formatTerminalDate(const QDate &day);
// "Montag, 05.01." for narrow pages.
QString formatTerminalShortDate(const QDate &day);
// "Nicht da", "Da seit 08:00", "Pause seit 12:00", "Urlaub", ...
QString terminalStateLabel(const TerminalEmployee &employee);
// The greeting of the success view after stamping `action` at `time`.
QString terminalSuccessMessage(TerminalAction action, const QString &firstName, const QDateTime &time);
// First and last name joined by a blank, trimmed.
QString terminalFullName(const TerminalEmployee &employee);

} // namespace time_terminal
