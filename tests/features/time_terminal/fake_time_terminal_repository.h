#pragma once

#include <QStringList>

#include "scheduled_work_repository/api_time_terminal_repository.h"
#include "support/call_script.h"

// The terminal's backend in memory: the status answered, every call recorded without PINs in clear.
class FakeTimeTerminalRepository : public ApiTimeTerminalRepository {
public:
    FakeTimeTerminalRepository()
        : ApiTimeTerminalRepository(nullptr)
    {
    }

    CallScript script;
    TerminalStatus status;
    QList<std::optional<int>> statusFilters;
    QStringList pins; // the PINs sent, for checking what was typed
    std::optional<TerminalStampException> stampFailure;
    std::optional<TerminalStampException> unlockFailure;
    std::optional<TerminalStampResult> stampAnswer;
    QList<std::optional<int>> stampBranches;

    QCoro::Task<TerminalStatus> getStatus(std::optional<int> branchNumber = std::nullopt) override
    {
        statusFilters.append(branchNumber);
        const TerminalStatus answer = status;
        co_await script.step(QStringLiteral("getStatus"));
        co_return answer;
    }
    QCoro::Task<TerminalStampResult> stamp(TerminalAction action, std::optional<int> branchNumber, QString pin,
                                           QString email) override
    {
        pins << pin;
        stampBranches << branchNumber;
        co_await script.step(QStringLiteral("stamp ") + terminalActionWireValue(action) + QLatin1Char(' ') + email);
        if (stampFailure)
            throw *stampFailure;
        TerminalStampResult result;
        if (stampAnswer) {
            result = *stampAnswer;
        } else {
            for (const TerminalEmployee &employee : status.employees) {
                if (employee.email == email)
                    result.employee = employee;
            }
            result.employee.state = action == TerminalAction::stop         ? TerminalEmployeeState::absent
                                    : action == TerminalAction::pauseStart ? TerminalEmployeeState::paused
                                                                           : TerminalEmployeeState::working;
        }
        for (TerminalEmployee &employee : status.employees) {
            if (employee.email == email)
                employee = result.employee;
        }
        co_return result;
    }
    QCoro::Task<void> unlock(QString pin) override
    {
        pins << pin;
        co_await script.step(QStringLiteral("unlock"));
        if (unlockFailure)
            throw *unlockFailure;
    }
    QCoro::Task<bool> setExitPin(QString pin) override
    {
        pins << pin;
        co_await script.step(QStringLiteral("setExitPin"));
        co_return true;
    }
};

inline TerminalEmployee terminalEmployee(const QString &email, const QString &first, const QString &last,
                                         TerminalEmployeeState state = TerminalEmployeeState::absent,
                                         bool hasPin = true)
{
    TerminalEmployee employee;
    employee.email = email;
    employee.firstName = first;
    employee.lastName = last;
    employee.state = state;
    employee.hasTerminalPin = hasPin;
    return employee;
}
