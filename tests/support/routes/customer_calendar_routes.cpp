// Customers, cost estimates and calendar entries: their collections and the routes the generic
// collections do not answer (business sign-in, welcome mail, public bookings and time slots).

#include "support/test_backend.h"

namespace {

CollectionConfig keyedBy(const char *idKey)
{
    CollectionConfig config;
    config.idKey = QString::fromLatin1(idKey);
    return config;
}

bool sameText(const Json &record, const char *key, const Json &value)
{
    return record.contains(key) && record[key] == value;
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
            return BackendResponse::json({{"entities", slots}, {"count", slots.size()}});
        },
        open);
})
