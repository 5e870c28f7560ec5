// Customers, cost estimates and calendar entries: their collections and the routes the generic
// collections do not answer (business sign-in, welcome mail, public bookings and time slots).

#include <QDate>
#include <QDateTime>

#include "support/route_helpers.h"
#include "support/test_backend.h"

namespace {

bool sameText(const Json &record, const char *key, const Json &value)
{
    return record.contains(key) && record[key] == value;
}

QDateTime publicBookingTime(const Json &record, const char *key)
{
    if (!record.contains(key) || !record[key].is_string())
        return {};
    return QDateTime::fromString(QString::fromStdString(record[key].get<std::string>()), Qt::ISODateWithMs)
        .toLocalTime();
}

// Whether an entry of the branch's calendar overlaps the period.
bool publicBookingTaken(const TestBackend &backend, const Json &branch, const QDateTime &start, const QDateTime &end)
{
    for (const Json &entry : backend.records(QStringLiteral("calendar-events"))) {
        if (!branch.is_null() && entry.contains("branch_number") && entry["branch_number"] != branch)
            continue;
        const QDateTime entryStart = publicBookingTime(entry, "start_time");
        const QDateTime entryEnd = publicBookingTime(entry, "end_time");
        if (entryStart.isValid() && entryEnd.isValid() && entryStart < end && start < entryEnd)
            return true;
    }
    return false;
}

// The free appointments of a bare ISO week number: the next such week from today (this ISO year's
// while it has not passed, else next year's; none in a year without that week), each weekly period of
// the branch cut into appointments of its length, without those already begun or overlapping an entry.
Json publicFreeSlots(const TestBackend &backend, const Json &shop, int week, const QString &branch)
{
    Json free = Json::array();
    const QDate today = QDate::currentDate();
    int isoYear = 0;
    const int currentWeek = today.weekNumber(&isoYear);
    const int year = week >= currentWeek ? isoYear : isoYear + 1;
    const QDate fourthOfJanuary(year, 1, 4);
    const QDate monday = fourthOfJanuary.addDays(-(fourthOfJanuary.dayOfWeek() - 1) + 7 * (week - 1));
    if (week < 1 || monday.weekNumber() != week)
        return free;
    const QDateTime now = QDateTime::currentDateTime();
    const Json periods = shop.value("public_calendar_time_slots", Json::array());
    if (!periods.is_array())
        return free;
    for (const Json &period : periods) {
        const Json branchNumber = period.value("branch_number", Json());
        if (!branch.isEmpty() && (!branchNumber.is_number() || QString::number(branchNumber.get<qint64>()) != branch))
            continue;
        const int minutes = period.value("duration_minutes", 0);
        const QTime from = publicBookingTime(period, "start_time").time();
        const QTime to = publicBookingTime(period, "end_time").time();
        if (minutes <= 0 || !from.isValid() || !to.isValid())
            continue;
        const int weekday = period.value("weekday", 0);
        const QDate day = monday.addDays(weekday);
        for (QDateTime start(day, from); start.addSecs(minutes * 60) <= QDateTime(day, to);
             start = start.addSecs(minutes * 60)) {
            const QDateTime end = start.addSecs(minutes * 60);
            if (start <= now || publicBookingTaken(backend, branchNumber, start, end))
                continue;
            free.push_back({{"public_calendar_time_slot_id",
                             period.value("public_calendar_time_slot_id", std::string("slot")) + "-" +
                                 start.toString(QStringLiteral("yyyyMMddHHmm")).toStdString()},
                            {"branch_number", branchNumber},
                            {"weekday", weekday},
                            {"start_time", start.toUTC().toString(Qt::ISODateWithMs).toStdString()},
                            {"end_time", end.toUTC().toString(Qt::ISODateWithMs).toStdString()},
                            {"duration_minutes", minutes}});
        }
    }
    return free;
}

} // namespace

MORVANTIS_TEST_BACKEND_EXTENSION(customers_kvas_calendar, [](TestBackend &backend) {
    backend.configureCollection(QStringLiteral("customers"), keyedBy("customer_number"));
    backend.configureCollection(QStringLiteral("kvas"), keyedBy("kva_id"));
    backend.configureCollection(QStringLiteral("calendar-events"), keyedBy("calendar_event_id"));
    backend.configureCollection(QStringLiteral("public-calendar-timeslots"), keyedBy("public_calendar_time_slot_id"));

    RouteOptions open;
    open.requiresAuth = false;

    // The business sign-in of the self check-in: the customer whose address and access code match.
    backend.route(
        "POST", QStringLiteral("/customers/public/:shop"),
        [&backend](const BackendRequest &request) {
            const Json body = request.json();
            for (const Json &customer : backend.records(QStringLiteral("customers"))) {
                if (sameText(customer, "email", body.value("email", Json())) &&
                    sameText(customer, "b2b_code", body.value("b2b_code", Json())))
                    return BackendResponse::json(customer);
            }
            return BackendResponse::error(404, QStringLiteral("Customer not found"));
        },
        open);

    backend.route("POST", QStringLiteral("/customers/b2b-welcome/:number"), [&backend](const BackendRequest &request) {
        const auto customer =
            backend.record(QStringLiteral("customers"), request.params.value(QStringLiteral("number")));
        if (!customer)
            return BackendResponse::error(404, QStringLiteral("Customer not found"));
        return BackendResponse::json(*customer);
    });

    backend.route(
        "POST", QStringLiteral("/calendar-events/public/:shop"),
        [&backend](const BackendRequest &request) {
            Json event = request.json();
            // A slot someone else booked meanwhile (or the shop filled) is a conflict.
            const QDateTime start = publicBookingTime(event, "start_time");
            const QDateTime end = publicBookingTime(event, "end_time");
            if (start.isValid() && end.isValid() &&
                publicBookingTaken(backend, event.value("branch_number", Json()), start, end))
                return BackendResponse::error(409, QStringLiteral("Slot taken"));
            event["category"] = "PUBLIC";
            return BackendResponse::json(backend.createRecord(QStringLiteral("calendar-events"), event));
        },
        open);

    backend.route(
        "GET", QStringLiteral("/public-calendar-timeslots/public/:shop"),
        [&backend](const BackendRequest &request) {
            Json slots = Json::array();
            const QString branch = request.queryValue(QStringLiteral("branch_number"));
            for (const Json &slot : backend.records(QStringLiteral("public-calendar-timeslots"))) {
                if (branch.isEmpty() || QString::number(slot.value("branch_number", -1)) == branch)
                    slots.push_back(slot);
            }
            // Slots a test seeded are the answer as they stand; otherwise the free appointments of the
            // asked week, cut from the shop's weekly periods.
            if (slots.empty()) {
                const auto shop = backend.record(QStringLiteral("shops"), request.params.value(QStringLiteral("shop")));
                if (!shop)
                    return BackendResponse::error(404, QStringLiteral("Shop not found"));
                bool ok = false;
                const int week = request.queryValue(QStringLiteral("week")).toInt(&ok);
                if (!ok)
                    return BackendResponse::error(400, QStringLiteral("week must be a number"));
                slots = publicFreeSlots(backend, *shop, week, branch);
            }
            return BackendResponse::json({{"entities", slots}, {"count", slots.size()}});
        },
        open);
})
