#include "customer_repository/entities/customer_entity.h"

#include "api_repository/entity_writer.h"
#include "core/json/wire_lists.h"

using wire::Json;

namespace {

// Reading rules: absent or null is the empty text.
QString text(const Json &json, std::string_view key)
{
    return wire::stringOr(json, key);
}

// Null when none or blank after trimming, else the untrimmed text.
Json untrimmedOrNull(const std::optional<QString> &value)
{
    if (!value || value->trimmed().isEmpty())
        return nullptr;
    return wire::toStd(*value);
}

// Null when none or blank, else the trimmed text.
Json trimmedOrNull(const std::optional<QString> &value)
{
    if (!value || value->trimmed().isEmpty())
        return nullptr;
    return wire::toStd(value->trimmed());
}

QList<Customer> customerList(const Json &json, std::string_view key)
{
    QList<Customer> customers;
    const auto it = json.find(std::string(key));
    if (it == json.end() || it->is_null())
        return customers;
    if (!it->is_array())
        throw wire::ReadError("key \"" + std::string(key) + "\": expected a list, got " + it->type_name());
    for (const Json &item : *it) {
        if (!item.is_object())
            throw wire::ReadError("key \"" + std::string(key) + "\": expected a list of objects, got " +
                                  item.type_name());
        customers.append(Customer::fromEntity(CustomerEntity::fromJson(item)));
    }
    return customers;
}

} // namespace

QString CustomerEntity::normaliseCategory(const QString &category)
{
    const QString lower = category.toLower();
    static const QStringList suppliers = {QStringLiteral("lieferant"), QStringLiteral("vendor"),
                                          QStringLiteral("supplier")};
    return suppliers.contains(lower) ? Customer::supplierCategory : Customer::customerCategory;
}

CustomerEntity CustomerEntity::fromJson(const Json &json)
{
    if (!json.is_object())
        throw wire::ReadError(std::string("customer: expected an object, got ") + json.type_name());
    CustomerEntity entity;
    entity.customerNumber = wire::optionalString(json, "customer_number");
    entity.salutation = text(json, "salutation");
    entity.title = text(json, "title");
    entity.firstName = text(json, "first_name").trimmed();
    entity.lastName = text(json, "last_name").trimmed();
    entity.firm = wire::optionalString(json, "company");
    entity.street = text(json, "street");
    entity.plz = text(json, "plz");
    entity.city = text(json, "city");
    entity.email = text(json, "email");
    entity.mobile = text(json, "mobile");
    entity.telephone = text(json, "telephone");
    entity.taxNumber = wire::optionalString(json, "tax_number");
    entity.category = normaliseCategory(wire::stringOr(json, "category", QStringLiteral("person")));
    entity.lexwareContactId = wire::optionalString(json, "lexware_contact_id");
    entity.version = wire::optionalInt(json, "version");
    entity.notice = wire::optionalString(json, "notice");
    entity.b2bCode = wire::optionalString(json, "b2b_code");
    entity.idType = wire::optionalString(json, "id_type");
    entity.idNumber = wire::optionalString(json, "id_number");
    entity.parentCustomers = customerList(json, "parents");
    entity.children = customerList(json, "children");
    return entity;
}

Json CustomerEntity::toJson() const
{
    Json parents = wire::listToJson(parentCustomers, &writeThroughEntity<Customer>);

    Json json = Json::object();
    json["customer_number"] = wire::toJson(customerNumber);
    json["salutation"] = wire::toStd(salutation);
    // The backend reads the title under this spelling; it sends it back as "title".
    json["titel"] = wire::toStd(title);
    json["first_name"] = wire::toStd(firstName);
    json["last_name"] = wire::toStd(lastName);
    json["company"] = wire::toStd(firm.value_or(QString()));
    json["street"] = wire::toStd(street);
    json["plz"] = wire::toStd(plz);
    json["city"] = wire::toStd(city);
    json["email"] = wire::toStd(email);
    json["mobile"] = wire::toStd(mobile);
    json["telephone"] = wire::toStd(telephone);
    json["tax_number"] = trimmedOrNull(taxNumber);
    json["category"] = wire::toStd(category.toLower());
    json["lexware_contact_id"] = wire::toJson(lexwareContactId);
    json["version"] = version.value_or(0);
    json["notice"] = untrimmedOrNull(notice);
    json["b2b_code"] = untrimmedOrNull(b2bCode);
    json["id_type"] = trimmedOrNull(idType);
    json["id_number"] = trimmedOrNull(idNumber);
    json["parents"] = std::move(parents);
    return json;
}
