#include "features/time_terminal/blocs/terminal_texts.h"

#include "core/utils/german_date.h"
#include "core/utils/text_helpers.h"

namespace time_terminal {

QString formatTerminalDate(const QDate &day)
{
    return germanWeekday(day.dayOfWeek()) + QStringLiteral(", ") + QString::number(day.day()) + QStringLiteral(". ") +
           germanMonth(day.month()) + QLatin1Char(' ') + QString::number(day.year());
}

QString formatTerminalShortDate(const QDate &day)
{
    return germanWeekday(day.dayOfWeek()) + QStringLiteral(", ") + day.toString(QStringLiteral("dd.MM."));
}

QString terminalStateLabel(const TerminalEmployee &employee)
{
    switch (employee.state) {
    case TerminalEmployeeState::absent:
        return QStringLiteral("Nicht da");
    case TerminalEmployeeState::working:
        return employee.since ? QStringLiteral("Da seit ") + formatTime(*employee.since) : QStringLiteral("Da");
    case TerminalEmployeeState::paused:
        return employee.since ? QStringLiteral("Pause seit ") + formatTime(*employee.since) : QStringLiteral("Pause");
    case TerminalEmployeeState::away:
        break;
    }
    if (employee.awayType == VacationType::vacation)
        return QStringLiteral("Urlaub");
    if (employee.awayType == VacationType::overtime)
        return QStringLiteral("Überstundenabbau");
    if (employee.awayType == VacationType::sickLeave)
        return QStringLiteral("Krank");
    return QStringLiteral("Abwesend");
}

QString terminalSuccessMessage(TerminalAction action, const QString &firstName, const QDateTime &time)
{
    switch (action) {
    case TerminalAction::start:
        return getGreeting(time, firstName, true) + QStringLiteral(" – eingestempelt um ") + formatTime(time);
    case TerminalAction::stop:
        return QStringLiteral("Schönen Feierabend, ") + firstName + QStringLiteral(" – ausgestempelt um ") +
               formatTime(time);
    case TerminalAction::pauseStart:
        return QStringLiteral("Gute Pause, ") + firstName + QStringLiteral(" – Pause seit ") + formatTime(time);
    case TerminalAction::pauseEnd:
        break;
    }
    return QStringLiteral("Willkommen zurück, ") + firstName + QStringLiteral(" – Pause beendet um ") +
           formatTime(time);
}

QString terminalFullName(const TerminalEmployee &employee)
{
    return QString(employee.firstName + QLatin1Char(' ') + employee.lastName).trimmed();
}

} // namespace time_terminal
