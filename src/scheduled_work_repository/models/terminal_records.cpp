/*
 * Reads the JSON replies for a stamping terminal into records and derives from them what an
 * employee can do next. A status reply carries a list of employees and a stamp reply a single one,
 * and both go through the same employee reader. Small helpers read optional fields leniently,
 * turning a missing or wrongly typed value into none, false or an empty text, whereas a missing
 * email fails the whole reply. The exception type pairs a kind of failure with an optional
 * message.
 */
#include "scheduled_work_repository/models/terminal_records.h"

#include <cmath>

#include "core/json/wire.h"
#include "core/utils/enum_texts.h"
#include "scheduled_work_repository/entities/time_tracking_entities.h"

using wire::Json;

namespace {

// The type is checked first because get<std::string>() throws on a null or a number. An unreadable
// date counts as none here.
std::optional<QDateTime> terminalTime(const Json &json, const char *key)
{
    const auto it = json.find(key);
    if (it == json.end() || !it->is_string())
        return std::nullopt;
    const QDateTime time = wire::parseDateTime(wire::toQString(it->get<std::string>()));
    if (!time.isValid())
        return std::nullopt;
    return time;
}

// Drops the fraction towards zero, so 2.9 gives 2.
std::optional<int> terminalTruncated(const Json &json, const char *key)
{
    const auto it = json.find(key);
    if (it == json.end() || !it->is_number())
        return std::nullopt;
    const double value = std::trunc(it->get<double>());
    // Must come before the cast, since converting a double outside the range of int is undefined.
    // A value of 3e9 gives none.
    if (std::abs(value) > 2e9)
        return std::nullopt;
    return int(value);
}

// Only a JSON true counts; 1 or "true" gives false.
bool terminalFlag(const Json &json, const char *key)
{
    const auto it = json.find(key);
    return it != json.end() && it->is_boolean() && it->get<bool>();
}

QString terminalText(const Json &json, const char *key)
{
    const auto it = json.find(key);
    return it != json.end() && it->is_string() ? wire::toQString(it->get<std::string>()) : QString();
}

} // namespace

QString terminalActionWireValue(TerminalAction action)
{
    // Listed in the order of the TerminalAction enumerators; keep both in step.
    static constexpr std::array texts{"start", "stop", "pause_start", "pause_end"};
    return enumText(action, texts);
}

QString terminalStampFailureName(TerminalStampFailure failure)
{
    // Indexed by the enumerator's number, from wrongPin at 0 to other at 6, so each enumerator
    // needs its name at the same position.
    static const char *const names[] = {"wrongPin",   "lockedOut",      "noPin", "alreadyRunning",
                                        "notRunning", "pausesDisabled", "other"};
    return QString::fromLatin1(names[int(failure)]);
}

TerminalEmployee TerminalEmployee::fromJson(const Json &json)
{
    TerminalEmployee employee;
    employee.email = wire::requireString(json, "email");
    employee.firstName = terminalText(json, "first_name");
    employee.lastName = terminalText(json, "last_name");
    employee.profilePictureUrl = wire::optionalString(json, "profile_picture_url");
    employee.branchNumber = terminalTruncated(json, "branch_number");
    employee.hasTerminalPin = terminalFlag(json, "has_terminal_pin");
    // A missing or unknown text matches no branch and leaves the default, absent.
    const QString state = terminalText(json, "state");
    if (state == u"working")
        employee.state = TerminalEmployeeState::working;
    else if (state == u"paused")
        employee.state = TerminalEmployeeState::paused;
    else if (state == u"away")
        employee.state = TerminalEmployeeState::away;
    employee.since = terminalTime(json, "since");
    employee.trackedTimeId = wire::optionalString(json, "tracked_time_id");
    // The range check comes before the cast: 2 becomes sickLeave, while 4 leaves the type empty
    // instead of failing the reply.
    if (const std::optional<int> type = terminalTruncated(json, "away_type"); type && *type >= 0 && *type <= 3)
        employee.awayType = VacationType(*type);
    return employee;
}

QList<TerminalAction> TerminalEmployee::availableActions(bool pausesEnabled) const
{
    switch (state) {
    case TerminalEmployeeState::working:
        if (pausesEnabled)
            return {TerminalAction::pauseStart, TerminalAction::stop};
        return {TerminalAction::stop};
    case TerminalEmployeeState::paused:
        // The flag is not consulted here, so a running pause can still be ended after pauses were
        // switched off.
        return {TerminalAction::pauseEnd, TerminalAction::stop};
    case TerminalEmployeeState::absent:
    case TerminalEmployeeState::away:
        break;
    }
    return {TerminalAction::start};
}

QString TerminalEmployee::initials() const
{
    const QString first = firstName.trimmed();
    const QString last = lastName.trimmed();
    // left(1) of an empty name is empty, so "anna" without a last name gives "A".
    const QString letters = first.left(1) + last.left(1);
    return letters.isEmpty() ? QStringLiteral("?") : letters.toUpper();
}

TerminalStatus TerminalStatus::fromJson(const Json &json)
{
    TerminalStatus status;
    // A missing or null list leaves no employees, and entries that are no objects are skipped. One
    // employee without an email still throws and discards the whole status.
    if (const auto employees = json.find("employees"); employees != json.end() && employees->is_array()) {
        for (const Json &item : *employees) {
            if (item.is_object())
                status.employees.append(TerminalEmployee::fromJson(item));
        }
    } else if (employees != json.end() && !employees->is_null()) {
        throw wire::ReadError("key \"employees\": expected a list");
    }
    status.pausesEnabled = terminalFlag(json, "pauses_enabled");
    status.hasExitPin = terminalFlag(json, "has_exit_pin");
    status.serverTime = terminalTime(json, "server_time");
    return status;
}

TerminalStampResult TerminalStampResult::fromJson(const Json &json)
{
    TerminalStampResult result;
    result.employee = TerminalEmployee::fromJson(wire::requireObject(json, "employee"));
    // A null or absent time gives none, but an object that is present must be readable, or its
    // reader throws.
    if (const auto time = json.find("tracked_time"); time != json.end() && time->is_object())
        result.trackedTime = TrackedTime::fromEntity(TrackedTimeEntity::fromJson(*time));
    return result;
}

TerminalStampException::TerminalStampException(TerminalStampFailure failure, std::optional<QString> message)
    : m_failure(failure)
    , m_message(std::move(message))
{
    // Built after the members it reads and kept in the object, because what() returns a pointer
    // into it.
    m_text = toString().toStdString();
}

QString TerminalStampException::toString() const
{
    QString text = QStringLiteral("TerminalStampException(") + terminalStampFailureName(m_failure);
    if (m_message)
        text += QStringLiteral(": ") + *m_message;
    return text + u')';
}
