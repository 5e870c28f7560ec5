// The time-tracking endpoints as the backend answers them: ranges, status and worker filters, the
// embedded worker, worked minutes with the legal break, the hour reports and the settings record.

#include <algorithm>
#include <cmath>

#include "support/test_backend.h"

namespace {

// Serves tracked times, scheduled work and vacations with filters, reviews, hour reports and the
// shop's settings, all out of the backend's collections. The minutes of a tracked time are
// computed when it is created or changed and stored with it; the reports only add up these stored
// values. A change to the break setting therefore reaches an existing entry only when that entry
// is next recomputed. Stored times are converted to local time on reading, because the reports cut
// their periods at local midnight.
QDateTime timeTrackingRouteTime(const Json &record, const char *key)
{
    if (!record.contains(key) || !record[key].is_string())
        return {};
    return QDateTime::fromString(QString::fromStdString(record[key].get<std::string>()), Qt::ISODateWithMs)
        .toLocalTime();
}

// An absent parameter gives an invalid time, which the list takes as no limit on that side.
QDateTime timeTrackingQueryTime(const BackendRequest &request, const QString &key)
{
    const QString text = request.queryValue(key);
    return text.isEmpty() ? QDateTime() : QDateTime::fromString(text, Qt::ISODateWithMs).toLocalTime();
}

// Drops the started minute: 119 seconds count as 1. A span whose end lies before its start comes
// out negative.
qint64 timeTrackingMinutes(const QDateTime &from, const QDateTime &to)
{
    return from.secsTo(to) / 60;
}

// The legal break still missing: 30 minutes beyond 6 hours, 45 beyond 9 hours of net work. Taken
// over both thresholds, so that more work never yields less worked time.
qint64 timeTrackingLegalBreak(qint64 net, qint64 pauses)
{
    // The break is capped by the work beyond the threshold, so a deduction never pushes worked
    // time below it. With no pauses, 380 net minutes lose min(30, 20) = 20 and leave 360, while
    // 400 lose the full 30 and leave 370.
    const auto missing = [&](qint64 threshold, qint64 required) {
        return std::min(required - pauses, net - threshold);
    };
    // The larger demand wins, they are not added. 580 net minutes without pauses give 30 and
    // min(45, 40) = 40, so 40 are deducted and 540 remain. The 0 covers short days and pauses that
    // are already long enough, where both values can be negative.
    return std::max<qint64>({0, missing(360, 30), missing(540, 45)});
}

// Nothing is deducted unless the shop's settings record exists and switches it on.
bool timeTrackingDeducts(TestBackend &backend)
{
    const std::optional<Json> settings =
        backend.record(QStringLiteral("time-tracking-settings"), QStringLiteral("shop"));
    return settings && settings->value("deduct_legal_breaks", false);
}

// Fills the minutes the backend computes for a tracked time.
void timeTrackingCompute(TestBackend &backend, Json &record)
{
    const QDateTime start = timeTrackingRouteTime(record, "start_time");
    const QDateTime end = timeTrackingRouteTime(record, "end_time");
    qint64 pauses = 0;
    if (record.contains("pauses") && record["pauses"].is_array()) {
        // Only pauses with both a start and an end count, so a pause still running adds nothing
        // yet.
        for (const Json &pause : record["pauses"]) {
            const QDateTime pauseStart = timeTrackingRouteTime(pause, "start_time");
            const QDateTime pauseEnd = timeTrackingRouteTime(pause, "end_time");
            if (pauseStart.isValid() && pauseEnd.isValid())
                pauses += timeTrackingMinutes(pauseStart, pauseEnd);
        }
    }
    record["pause_minutes"] = pauses;
    // An entry without an end has no worked time. The key is erased so that a value from before,
    // when the entry had an end, does not linger in the record.
    if (!end.isValid()) {
        record.erase("worked_minutes");
        record["deducted_break_minutes"] = 0;
        return;
    }
    // From 8:00 to 16:30 without a pause is 510 net minutes; with deduction on, 30 are taken off
    // and 480 are worked. With a recorded 30-minute pause net is 480 and nothing more is due, so
    // the result is the same.
    const qint64 net = timeTrackingMinutes(start, end) - pauses;
    const qint64 deducted = timeTrackingDeducts(backend) ? timeTrackingLegalBreak(net, pauses) : 0;
    record["deducted_break_minutes"] = deducted;
    record["worked_minutes"] = net - deducted;
}

// Takes the record by value, so the embedded user appears in the answer without being written to
// the stored record. The password is removed before embedding. An unknown email leaves the record
// without a "user" key.
Json timeTrackingWithUser(TestBackend &backend, Json record)
{
    if (record.contains("user_email") && record["user_email"].is_string()) {
        if (auto user = backend.record(QStringLiteral("users"),
                                       QString::fromStdString(record["user_email"].get<std::string>()))) {
            user->erase("password");
            record["user"] = *user;
        }
    }
    return record;
}

BackendResponse timeTrackingList(TestBackend &backend, const QString &collection, const BackendRequest &request)
{
    const QDateTime after = timeTrackingQueryTime(request, QStringLiteral("after"));
    const QDateTime before = timeTrackingQueryTime(request, QStringLiteral("before"));
    const QString email = request.queryValue(QStringLiteral("user_email"));
    QList<qint64> statuses;
    // The status may be repeated in the query, as in status=0&status=1, so all items are walked to
    // collect every value.
    for (const auto &[key, value] : request.query.queryItems(QUrl::FullyDecoded)) {
        if (key == u"status")
            statuses.append(value.toLongLong());
    }
    Json entities = Json::array();
    for (const Json &record : backend.records(collection)) {
        const QDateTime start = timeTrackingRouteTime(record, "start_time");
        QDateTime end = timeTrackingRouteTime(record, "end_time");
        // An entry still open is treated as lasting until now, so it is found by ranges that begin
        // after its start.
        if (!end.isValid())
            end = QDateTime::currentDateTime();
        // Together with the next check this keeps whatever overlaps the range, touching edges
        // included. A shift from 22:00 to 06:00 is found with an "after" of midnight, although it
        // began before.
        if (after.isValid() && end < after)
            continue;
        if (before.isValid() && start > before)
            continue;
        if (!email.isEmpty() && QString::fromStdString(record.value("user_email", std::string())) != email)
            continue;
        // Records without a status count as -1 here and so drop out under a filter for ordinary
        // statuses.
        if (!statuses.isEmpty() && !statuses.contains(record.value("status", qint64(-1))))
            continue;
        entities.push_back(timeTrackingWithUser(backend, record));
    }
    const qint64 count = qint64(entities.size());
    return BackendResponse::json({{"entities", entities}, {"count", count}});
}

double timeTrackingWeeklyHours(const Json &user)
{
    if (!user.contains("work_contracts") || !user["work_contracts"].is_array())
        return 0;
    // The first contract without an end date decides; contracts with one are passed over. Without
    // an open-ended contract the weekly hours, and with them the target, are 0.
    for (const Json &contract : user["work_contracts"]) {
        if (!contract.contains("end_date") || contract["end_date"].is_null())
            return contract.value("hours_per_week", 0.0);
    }
    return 0;
}

Json timeTrackingSummary(TestBackend &backend, const Json &user, const QDate &from, const QDate &to)
{
    const QString email = QString::fromStdString(user.value("email", std::string()));
    const QDateTime start(from, QTime(0, 0));
    // The period ends before midnight of the day after "to", so the last day counts in full.
    const QDateTime end(to.addDays(1), QTime(0, 0));
    double tracked = 0;
    double pending = 0;
    double pause = 0;
    for (const Json &record : backend.records(QStringLiteral("tracked-times"))) {
        if (QString::fromStdString(record.value("user_email", std::string())) != email)
            continue;
        const QDateTime recordStart = timeTrackingRouteTime(record, "start_time");
        // An entry belongs to the period in which it starts, with all its hours: a shift begun at
        // 22:00 on the last day is not split. Status 3 is left out altogether.
        if (recordStart < start || recordStart >= end || record.value("status", 1) == 3)
            continue;
        // Status 2 goes to tracked and the rest, including a missing status, to pending. An entry
        // without worked_minutes, such as one still running, adds 0.
        const double hours = record.value("worked_minutes", 0) / 60.0;
        (record.value("status", 1) == 2 ? tracked : pending) += hours;
        pause += record.value("pause_minutes", 0) / 60.0;
    }
    int weekdays = 0;
    // Counts Monday to Friday with both ends included; public holidays and absences are not
    // subtracted. A "from" after "to" gives 0 days.
    for (QDate day = from; day <= to; day = day.addDays(1))
        weekdays += day.dayOfWeek() <= 5 ? 1 : 0;
    // 40 hours a week make 8 per weekday, so Monday to Wednesday has a target of 24.
    const double target = timeTrackingWeeklyHours(user) / 5.0 * weekdays;
    // Rounds to two decimals only on output, so the sums themselves gather no rounding errors.
    const auto rounded = [](double value) {
        return std::round(value * 100) / 100;
    };
    // tracked_hours includes the pending ones. With 30 approved hours, 5 pending and a target of
    // 40 it reports 35 and a balance of -5. As the balance before the period is fixed at 0, the
    // total balance equals that of the period.
    return Json{{"from", from.toString(Qt::ISODate).toStdString()},
                {"to", to.toString(Qt::ISODate).toStdString()},
                {"tracked_hours", rounded(tracked + pending)},
                {"pending_hours", rounded(pending)},
                {"pause_hours", rounded(pause)},
                {"target_hours", rounded(target)},
                {"balance_hours", rounded(tracked + pending - target)},
                {"period_target_hours", rounded(target)},
                {"total_balance_hours", rounded(tracked + pending - target)},
                {"balance_before_hours", 0}};
}

// Shared by tracked times and vacations, which take the same answer fields. The answering user
// comes from the request itself, not from its body, and a body without a status sets 0.
BackendResponse timeTrackingReview(TestBackend &backend, const QString &collection, const BackendRequest &request)
{
    const std::optional<Json> updated = backend.updateRecord(
        collection, request.params.value(QStringLiteral("id")),
        Json{{"status", request.json().value("status", 0)},
             {"answered_by_user", request.userEmail.toStdString()},
             {"answered_at", QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString()}});
    if (!updated)
        return BackendResponse::error(404, QStringLiteral("Record not found"));
    return BackendResponse::json(timeTrackingWithUser(backend, *updated));
}

} // namespace

MORVANTIS_TEST_BACKEND_EXTENSION(time_tracking, [](TestBackend &backend) {
    backend.configureCollection(QStringLiteral("scheduled-work"), {.idKey = QStringLiteral("scheduled_work_id")});
    backend.configureCollection(QStringLiteral("vacations"),
                                {.idKey = QStringLiteral("vacation_id"), .onCreate = [](Json &record) {
                                     // Status 1 is what the terminal requires of an absence, so a
                                     // vacation created without a status can show its employee as
                                     // away.
                                     if (!record.contains("status"))
                                         record["status"] = 1;
                                 }});
    // The mutable end_time access in this hook adds a null when the key is missing. An entry
    // created with neither status nor end thus gets status 0 and an explicit null end, which the
    // terminal recognises as running.
    backend.configureCollection(QStringLiteral("tracked-times"),
                                {.idKey = QStringLiteral("tracked_time_id"), .onCreate = [&backend](Json &record) {
                                     // Entries added by hand in the program are approved at once.
                                     if (!record.contains("status"))
                                         record["status"] = record["end_time"].is_null() ? 0 : 2;
                                     if (!record.contains("verification_method_start"))
                                         record["verification_method_start"] = 2;
                                     // Runs last and on every creation, so minutes sent by the
                                     // client are replaced by computed ones.
                                     timeTrackingCompute(backend, record);
                                 }});
    backend.configureCollection(QStringLiteral("time-tracking-settings"), {.idKey = QStringLiteral("id")});

    for (const QString collection :
         {QStringLiteral("scheduled-work"), QStringLiteral("vacations"), QStringLiteral("tracked-times")}) {
        // The collection name is captured by value because the loop variable is gone by the time a
        // request arrives.
        backend.route("GET", u'/' + collection, [&backend, collection](const BackendRequest &request) {
            return timeTrackingList(backend, collection, request);
        });
    }
    backend.route("PUT", QStringLiteral("/tracked-times/:id"), [&backend](const BackendRequest &request) {
        const QString id = request.params.value(QStringLiteral("id"));
        std::optional<Json> existing = backend.record(QStringLiteral("tracked-times"), id);
        if (!existing)
            return BackendResponse::error(404, QStringLiteral("Record not found"));
        Json record = *existing;
        const Json changes = request.json();
        // Overwrites top-level keys only: fields not sent keep their values, while a sent pauses
        // list replaces the old one whole.
        for (const auto &[key, value] : changes.items())
            record[key] = value;
        // Must run after the merge and before storing, so that a moved start, end or pause is
        // reflected in the stored minutes.
        timeTrackingCompute(backend, record);
        backend.updateRecord(QStringLiteral("tracked-times"), id, record);
        return BackendResponse::json(timeTrackingWithUser(backend, record));
    });
    backend.route("PUT", QStringLiteral("/tracked-times/:id/review"), [&backend](const BackendRequest &request) {
        return timeTrackingReview(backend, QStringLiteral("tracked-times"), request);
    });
    backend.route("PUT", QStringLiteral("/vacations/:id/review"), [&backend](const BackendRequest &request) {
        return timeTrackingReview(backend, QStringLiteral("vacations"), request);
    });
    backend.route("GET", QStringLiteral("/tracked-times/summary"), [&backend](const BackendRequest &request) {
        const QDate from = QDate::fromString(request.queryValue(QStringLiteral("from")), Qt::ISODate);
        const QDate to = QDate::fromString(request.queryValue(QStringLiteral("to")), Qt::ISODate);
        const std::optional<Json> user =
            backend.record(QStringLiteral("users"), request.queryValue(QStringLiteral("user_email")));
        // An unknown employee gets the same 400 as a missing or malformed date.
        if (!from.isValid() || !to.isValid() || !user)
            return BackendResponse::error(400, QStringLiteral("from, to and user_email are required"));
        return BackendResponse::json(timeTrackingSummary(backend, *user, from, to));
    });
    backend.route("GET", QStringLiteral("/tracked-times/overview"), [&backend](const BackendRequest &request) {
        const QDate from = QDate::fromString(request.queryValue(QStringLiteral("from")), Qt::ISODate);
        const QDate to = QDate::fromString(request.queryValue(QStringLiteral("to")), Qt::ISODate);
        if (!from.isValid() || !to.isValid())
            return BackendResponse::error(400, QStringLiteral("from and to are required"));
        Json entities = Json::array();
        for (const Json &user : backend.records(QStringLiteral("users"))) {
            // Each row is the single employee's summary with the personal fields added, so both
            // reports agree on the hours. Employees without entries are listed too, with 0 tracked
            // hours.
            Json row = timeTrackingSummary(backend, user, from, to);
            row["user_email"] = user.value("email", std::string());
            row["first_name"] = user.value("first_name", std::string());
            row["last_name"] = user.value("last_name", std::string());
            row["branch_number"] = user.contains("branch_number") ? user["branch_number"] : Json(nullptr);
            row["hours_per_week"] = timeTrackingWeeklyHours(user);
            entities.push_back(row);
        }
        return BackendResponse::json({{"entities", entities}, {"count", qint64(entities.size())}});
    });
    backend.route("GET", QStringLiteral("/time-tracking-settings"), [&backend](const BackendRequest &) {
        Json settings = backend.record(QStringLiteral("time-tracking-settings"), QStringLiteral("shop"))
                            .value_or(Json{{"id", "shop"}});
        settings.erase("id");
        // Only a shop with nothing stored gets this default. A record holding just other settings
        // is returned without the key, which the computation also reads as off.
        if (settings.empty())
            settings["deduct_legal_breaks"] = false;
        return BackendResponse::json(settings);
    });
    backend.route("PUT", QStringLiteral("/time-tracking-settings"), [&backend](const BackendRequest &request) {
        Json settings = request.json();
        // Set after reading the body, so an id sent by the client cannot move the record away from
        // "shop", the key the other lookups use.
        settings["id"] = "shop";
        if (!backend.updateRecord(QStringLiteral("time-tracking-settings"), QStringLiteral("shop"), settings))
            backend.seed(QStringLiteral("time-tracking-settings"), settings);
        // The answer repeats the settings that were sent, without the internal id, rather than
        // reading the stored record again.
        settings.erase("id");
        return BackendResponse::json(settings);
    });
})
