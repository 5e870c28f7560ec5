// The customer list's filters (business customers, suppliers or everybody else) and the look-up of a
// Lexware Office contact, which the generic collections cannot answer.

#include <algorithm>

#include "support/test_backend.h"

namespace {

QString customerRouteText(const Json &value)
{
    if (value.is_null())
        return {};
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString::fromStdString(value.dump());
}

bool customerRouteMentions(const Json &value, const QString &needle)
{
    if (needle.isEmpty())
        return true;
    if (value.is_object() || value.is_array())
        return std::any_of(value.begin(), value.end(),
                           [&](const Json &item) { return customerRouteMentions(item, needle); });
    return customerRouteText(value).contains(needle, Qt::CaseInsensitive);
}

bool isSupplierRecord(const Json &customer)
{
    const QString category = customerRouteText(customer.value("category", Json())).toLower();
    return category == u"supplier" || category == u"lieferant" || category == u"vendor";
}

qint64 customerRouteNumber(const BackendRequest &request, const QString &key, qint64 fallback)
{
    bool ok = false;
    const qint64 value = request.queryValue(key).toLongLong(&ok);
    return ok && value >= 0 ? value : fallback;
}

} // namespace

MORVANTIS_TEST_BACKEND_EXTENSION(customer_filters, [](TestBackend &backend) {
    CollectionConfig contacts;
    contacts.idKey = QStringLiteral("lexware_contact_id");
    backend.configureCollection(QStringLiteral("lexware-office-contacts"), contacts);

    backend.route("GET", QStringLiteral("/customers"), [&backend](const BackendRequest &request) {
        const QString search = request.queryValue(QStringLiteral("all"));
        const bool onlyB2b = request.queryValue(QStringLiteral("b2b")) == u"notnull";
        const QString category = request.queryValue(QStringLiteral("category"));
        const QString notCategory = request.queryValue(QStringLiteral("category_inverted"));
        std::vector<const Json *> matching;
        for (const Json &customer : backend.recordsInPlace(QStringLiteral("customers"))) {
            if (!customerRouteMentions(customer, search))
                continue;
            if (onlyB2b && (!customer.contains("b2b_code") || customer["b2b_code"].is_null()))
                continue;
            if (category == u"supplier" && !isSupplierRecord(customer))
                continue;
            if (notCategory == u"supplier" && isSupplierRecord(customer))
                continue;
            matching.push_back(&customer);
        }
        const qint64 total = qint64(matching.size());
        const qint64 skip = std::min(customerRouteNumber(request, QStringLiteral("skip"), 0), total);
        const qint64 take = std::min(customerRouteNumber(request, QStringLiteral("take"), total), total - skip);
        Json entities = Json::array();
        for (qint64 i = skip; i < skip + take; ++i)
            entities.push_back(*matching[size_t(i)]);
        return BackendResponse::json({{"entities", entities}, {"count", total}});
    });

    backend.route("GET", QStringLiteral("/customers/lexware-office/:id"), [&backend](const BackendRequest &request) {
        const auto contact =
            backend.record(QStringLiteral("lexware-office-contacts"), request.params.value(QStringLiteral("id")));
        if (!contact)
            return BackendResponse::error(404, QStringLiteral("Kontakt nicht gefunden"));
        return BackendResponse::json(*contact);
    });
})
