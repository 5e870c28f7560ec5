#pragma once

#include <exception>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

#include <QDateTime>
#include <QList>
#include <QString>

#include "scheduled_work_repository/models/time_tracking_records.h"

enum class TerminalEmployeeState { absent, working, paused, away };

enum class TerminalAction { start, stop, pauseStart, pauseEnd };
// "start", "stop", "pause_start", "pause_end".
QString terminalActionWireValue(TerminalAction action);

enum class TerminalStampFailure { wrongPin, lockedOut, noPin, alreadyRunning, notRunning, pausesDisabled, other };
QString terminalStampFailureName(TerminalStampFailure failure);

// One employee as the stamping terminal sees it.
struct TerminalEmployee {
    QString email;
    QString firstName;
    QString lastName;
    std::optional<QString> profilePictureUrl;
    std::optional<int> branchNumber;
    bool hasTerminalPin = false;
    TerminalEmployeeState state = TerminalEmployeeState::absent;
    std::optional<QDateTime> since; // when the present state began
    std::optional<QString> trackedTimeId;
    std::optional<VacationType> awayType;

    // Throws wire::ReadError without "email".
    static TerminalEmployee fromJson(const nlohmann::ordered_json &json);

    // working: pause start (only with pauses enabled), stop; paused: pause end, stop; otherwise start.
    QList<TerminalAction> availableActions(bool pausesEnabled) const;
    // First letters of the trimmed names, upper case; "?" when both are empty.
    QString initials() const;

    bool operator==(const TerminalEmployee &) const = default;
};

struct TerminalStatus {
    QList<TerminalEmployee> employees;
    bool pausesEnabled = false;
    bool hasExitPin = false;
    std::optional<QDateTime> serverTime;

    static TerminalStatus fromJson(const nlohmann::ordered_json &json);

    bool operator==(const TerminalStatus &) const = default;
};

struct TerminalStampResult {
    TerminalEmployee employee;
    std::optional<TrackedTime> trackedTime;

    static TerminalStampResult fromJson(const nlohmann::ordered_json &json);

    bool operator==(const TerminalStampResult &) const = default;
};

// The failure of a PIN request, with what the backend said (or a fixed text).
class TerminalStampException : public std::exception {
public:
    TerminalStampException(TerminalStampFailure failure, std::optional<QString> message = std::nullopt);

    TerminalStampFailure failure() const { return m_failure; }
    const std::optional<QString> &message() const { return m_message; }
    // "TerminalStampException(wrongPin: Falsche PIN)".
    QString toString() const;
    const char *what() const noexcept override { return m_text.c_str(); }

private:
    TerminalStampFailure m_failure;
    std::optional<QString> m_message;
    std::string m_text;
};
