// The stamping terminal as the backend answers it: the employees with their presence taken from the
// running tracked times and today's approved absences, stamping checked against the stored stamping
// PINs, and the shop's exit PIN.

#include <QDateTime>

#include "support/test_backend.h"

namespace {

// Answers the terminal's status, stamp, unlock and exit PIN requests from the backend's stored
// collections and keeps no state of its own. Presence is derived afresh for each answer: a tracked
// time whose end_time is null puts the employee at work, and only without one do the absences
// count. A stamp checks the employee, the PIN and the action in that order, writes the tracked
// time, and then derives the presence again for its reply. Times are written as UTC text with
// milliseconds, the format the reading helper parses.
std::string timeTerminalNow()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString();
}

// A missing, null or non-string value yields an invalid time, so open records can be passed in
// without get throwing.
QDateTime timeTerminalTime(const Json &record, const char *key)
{
    if (!record.contains(key) || !record[key].is_string())
        return {};
    return QDateTime::fromString(QString::fromStdString(record[key].get<std::string>()), Qt::ISODateWithMs);
}

// Only an end_time that is present and null counts as running; a record without the key is passed
// over. The first match wins, which relies on at most one open time per employee, as the start
// action enforces.
std::optional<Json> timeTerminalRunning(TestBackend &backend, const std::string &email)
{
    for (const Json &time : backend.records(QStringLiteral("tracked-times"))) {
        if (time.value("user_email", std::string()) == email && time.contains("end_time") && time["end_time"].is_null())
            return time;
    }
    return std::nullopt;
}

// Pauses count as disabled both when no settings record exists and when it lacks the key.
bool timeTerminalPausesEnabled(TestBackend &backend)
{
    const std::optional<Json> settings =
        backend.record(QStringLiteral("time-tracking-settings"), QStringLiteral("shop"));
    return settings && settings->value("pauses_enabled", false);
}

// Starts from "absent" and overwrites the state with what the records prove, so the keys are the
// same for every employee and unknown values stay null.
Json timeTerminalEmployee(TestBackend &backend, const Json &user)
{
    const std::string email = user.value("email", std::string());
    Json employee{{"email", email},
                  {"first_name", user.value("first_name", std::string())},
                  {"last_name", user.value("last_name", std::string())},
                  {"profile_picture_url", nullptr},
                  {"branch_number", user.contains("branch_number") ? user["branch_number"] : Json(nullptr)},
                  {"has_terminal_pin", user.value("has_terminal_pin", false)},
                  {"state", "absent"},
                  {"since", nullptr},
                  {"tracked_time_id", nullptr},
                  {"away_type", nullptr}};
    if (const std::optional<Json> running = timeTerminalRunning(backend, email)) {
        employee["state"] = "working";
        employee["since"] = (*running)["start_time"];
        employee["tracked_time_id"] = (*running)["tracked_time_id"];
        // An open pause turns "working" into "paused" and moves since to the start of that pause.
        // Finished pauses leave both untouched.
        if (running->contains("pauses") && (*running)["pauses"].is_array()) {
            for (const Json &pause : (*running)["pauses"]) {
                if (pause.contains("end_time") && pause["end_time"].is_null()) {
                    employee["state"] = "paused";
                    employee["since"] = pause["start_time"];
                }
            }
        }
        // Returning here gives a running time precedence over absences: someone who clocks in
        // during a vacation shows as working, not away.
        return employee;
    }
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Absences with a status other than 1, or with none, do not make anyone away.
    for (const Json &absence : backend.records(QStringLiteral("vacations"))) {
        if (absence.value("user_email", std::string()) != email || absence.value("status", 0) != 1)
            continue;
        // The end is exclusive: an absence until 12:00 no longer applies at exactly 12:00. since
        // stays null for an absence.
        if (timeTerminalTime(absence, "start_time") <= now && now < timeTerminalTime(absence, "end_time")) {
            employee["state"] = "away";
            employee["away_type"] = absence.value("vacation_type", 3);
        }
    }
    return employee;
}

std::optional<Json> timeTerminalUser(TestBackend &backend, const std::string &email)
{
    return backend.record(QStringLiteral("users"), QString::fromStdString(email));
}

} // namespace

// The handlers capture the backend by reference, so it must outlive the routes registered here.
MORVANTIS_TEST_BACKEND_EXTENSION(time_terminal, [](TestBackend &backend) {
    backend.route("GET", QStringLiteral("/time-terminal/status"), [&backend](const BackendRequest &request) {
        const QString branch = request.queryValue(QStringLiteral("branch_number"));
        Json employees = Json::array();
        for (const Json &user : backend.records(QStringLiteral("users"))) {
            // Without a branch in the query everyone is listed. With one, employees whose
            // branch_number is missing or not a number are left out, and the type check must come
            // before get.
            if (!branch.isEmpty() && !(user.contains("branch_number") && user["branch_number"].is_number() &&
                                       user["branch_number"].get<int>() == branch.toInt()))
                continue;
            employees.push_back(timeTerminalEmployee(backend, user));
        }
        return BackendResponse::json(
            {{"employees", employees},
             {"pauses_enabled", timeTerminalPausesEnabled(backend)},
             {"has_exit_pin", backend.record(QStringLiteral("terminal-exit-pin"), QStringLiteral("shop")).has_value()},
             {"server_time", timeTerminalNow()}});
    });

    backend.route("POST", QStringLiteral("/time-terminal/stamp"), [&backend](const BackendRequest &request) {
        const Json body = request.json();
        const std::string email = body.value("user_email", std::string());
        const std::optional<Json> user = timeTerminalUser(backend, email);
        if (!user)
            return BackendResponse::error(404, QStringLiteral("Employee not found"));
        // A known employee without a stored PIN gets 409, which keeps this case apart from the 401
        // for a wrong one.
        const std::optional<Json> pin = backend.record(QStringLiteral("terminal-pins"), QString::fromStdString(email));
        if (!pin)
            return BackendResponse::error(409, QStringLiteral("PIN missing"));
        // Compares JSON values including their type, so the number 1234 does not match the string
        // "1234". A request without a PIN compares as null.
        if ((*pin)["pin"] != body.value("pin", Json(nullptr)))
            return BackendResponse::error(401, QStringLiteral("Invalid PIN"));
        const std::string action = body.value("action", std::string());
        std::optional<Json> running = timeTerminalRunning(backend, email);
        Json tracked;
        if (action == "start") {
            if (running)
                return BackendResponse::error(409, QStringLiteral("Already clocked in"));
            Json record{{"user_email", email}, {"start_time", timeTerminalNow()},
                        {"end_time", nullptr}, {"verification_method_start", 3},
                        {"status", 0},         {"pauses", Json::array()},
                        {"pause_minutes", 0}};
            if (body.contains("branch_number"))
                record["start_branch_number"] = body["branch_number"];
            tracked = backend.createRecord(QStringLiteral("tracked-times"), record);
        } else {
            // Every action but start needs a running time, and this is checked before the action's
            // name. An unknown action from someone not clocked in therefore gets 404 rather than
            // 400.
            if (!running)
                return BackendResponse::error(404, QStringLiteral("Not clocked in"));
            const QString id = QString::fromStdString((*running)["tracked_time_id"].get<std::string>());
            // Works on a copy of the whole list, which is sent back as one value under "pauses".
            Json pauses = running->value("pauses", Json::array());
            Json changes;
            if (action == "stop") {
                // Clocking out during a pause also ends the pause, so no pause stays open in a
                // finished time.
                for (Json &pause : pauses) {
                    if (pause["end_time"].is_null())
                        pause["end_time"] = timeTerminalNow();
                }
                changes = {
                    {"end_time", timeTerminalNow()}, {"verification_method_end", 3}, {"status", 1}, {"pauses", pauses}};
                if (body.contains("branch_number"))
                    changes["end_branch_number"] = body["branch_number"];
            } else if (action == "pause_start" || action == "pause_end") {
                if (!timeTerminalPausesEnabled(backend))
                    return BackendResponse::error(403, QStringLiteral("Pauses are disabled"));
                // The id is numbered from the list's size before the new pause is added: a time
                // "t7" with one pause gets "t7-p2".
                if (action == "pause_start")
                    pauses.push_back({{"pause_id", id.toStdString() + "-p" + std::to_string(pauses.size() + 1)},
                                      {"start_time", timeTerminalNow()},
                                      {"end_time", nullptr}});
                // Changes something only for pause_end, where it closes every open pause. With
                // none open the list is written back as it was.
                for (Json &pause : pauses) {
                    if (action == "pause_end" && pause["end_time"].is_null())
                        pause["end_time"] = timeTerminalNow();
                }
                changes = {{"pauses", pauses}};
            } else {
                return BackendResponse::error(400, QStringLiteral("Unknown action"));
            }
            tracked = *backend.updateRecord(QStringLiteral("tracked-times"), id, changes);
        }
        // The presence is read from the stored records after the change, so the reply already
        // shows the new state.
        return BackendResponse::json({{"employee", timeTerminalEmployee(backend, *user)}, {"tracked_time", tracked}});
    });

    backend.route("POST", QStringLiteral("/time-terminal/unlock"), [&backend](const BackendRequest &request) {
        const std::optional<Json> exitPin = backend.record(QStringLiteral("terminal-exit-pin"), QStringLiteral("shop"));
        if (!exitPin)
            return BackendResponse::error(409, QStringLiteral("No exit PIN set"));
        if ((*exitPin)["pin"] != request.json().value("pin", Json(nullptr)))
            return BackendResponse::error(401, QStringLiteral("Falscher PIN"));
        return BackendResponse::json({{"unlocked", true}});
    });

    // The backend keeps the PIN to itself; the time-tracking settings only learn that one is set.
    backend.route("PUT", QStringLiteral("/time-terminal/exit-pin"), [&backend](const BackendRequest &request) {
        const Json body = request.json();
        const auto pin = body.find("pin");
        // The type is tested first because get would throw on a non-string. As text, "0123" passes
        // and keeps its leading zero, while "12a4" and "123" fail.
        const bool valid = pin != body.end() && pin->is_string() && pin->get<std::string>().size() >= 4 &&
                           pin->get<std::string>().size() <= 8 &&
                           pin->get<std::string>().find_first_not_of("0123456789") == std::string::npos;
        if (!valid)
            return BackendResponse::error(400, QStringLiteral("Der PIN muss aus 4 bis 8 Ziffern bestehen"));
        // The result is ignored because there is nothing to delete when a PIN is set for the first
        // time.
        backend.deleteRecord(QStringLiteral("terminal-exit-pin"), QStringLiteral("shop"));
        backend.seed(QStringLiteral("terminal-exit-pin"), Json{{"id", "shop"}, {"pin", *pin}});
        const QString settings = QStringLiteral("time-tracking-settings");
        const Json flag = {{"id", "shop"}, {"has_terminal_exit_pin", true}};
        // Falls back to seeding when the shop has no settings record yet.
        if (!backend.updateRecord(settings, QStringLiteral("shop"), flag))
            backend.seed(settings, flag);
        return BackendResponse::json({{"has_terminal_exit_pin", true}});
    });
})
