#include "customer_repository/entities/customer_entity.h"

#include "core/json/wire_fields.h"

using wire::Json;

namespace {

// Names are held without surrounding blanks.
struct TrimmedName : wire::detail::FieldKind<QString> {
    static std::optional<QString> optional(const Json &json, const char *key)
    {
        return wire::stringOr(json, key).trimmed();
    }
};

// Null when none or blank after trimming, else the trimmed text.
struct TrimmedOrNull : wire::detail::FieldKind<QString> {
    static Json write(const QString &value) { return wire::toStd(value.trimmed()); }
    static bool holds(const QString &value) { return !value.trimmed().isEmpty(); }
};

// A firm is always sent, empty for none.
struct FirmText : wire::detail::FieldKind<QString> {
    static Json none() { return wire::toStd(QString()); }
};

// A customer without a version goes out as version 0.
struct VersionNumber : wire::detail::FieldKind<qint64> {
    static Json none() { return 0; }
};

// Read into one of the two categories the program knows; written in small letters.
struct Category : wire::detail::FieldKind<QString> {
    static std::optional<QString> optional(const Json &json, const char *key)
    {
        return CustomerEntity::normaliseCategory(wire::stringOr(json, key, QStringLiteral("person")));
    }
    static Json write(const QString &category) { return wire::toStd(category.toLower()); }
};

// Parents and children: absent or null is none.
struct Customers {
    static QList<Customer> require(const Json &json, const char *key) { return *optional(json, key); }
    static std::optional<QList<Customer>> optional(const Json &json, const char *key)
    {
        QList<Customer> customers;
        const auto it = json.find(key);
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
    static Json write(const QList<Customer> &customers)
    {
        return wire::listToJson(customers, [](const Customer &customer) { return customer.toEntity().toJson(); });
    }
};

using wire::field;
using wire::WhenAbsent;
using wire::Written;

// Absent or null texts read as empty. The backend takes the title under "titel" and sends it back as
// "title".
constexpr auto customerFields = std::make_tuple(
    field("customer_number", &CustomerData::customerNumber),
    field("salutation", &CustomerData::salutation, WhenAbsent::keepDefault),
    field("title", &CustomerData::title, WhenAbsent::keepDefault, Written::never),
    field("titel", &CustomerData::title, WhenAbsent::notRead),
    field<TrimmedName>("first_name", &CustomerData::firstName, WhenAbsent::keepDefault),
    field<TrimmedName>("last_name", &CustomerData::lastName, WhenAbsent::keepDefault),
    field<FirmText>("company", &CustomerData::firm), field("street", &CustomerData::street, WhenAbsent::keepDefault),
    field("plz", &CustomerData::plz, WhenAbsent::keepDefault),
    field("city", &CustomerData::city, WhenAbsent::keepDefault),
    field("email", &CustomerData::email, WhenAbsent::keepDefault),
    field("mobile", &CustomerData::mobile, WhenAbsent::keepDefault),
    field("telephone", &CustomerData::telephone, WhenAbsent::keepDefault),
    field<TrimmedOrNull>("tax_number", &CustomerData::taxNumber),
    field<Category>("category", &CustomerData::category, WhenAbsent::keepDefault),
    field("lexware_contact_id", &CustomerData::lexwareContactId),
    field<VersionNumber>("version", &CustomerData::version), field<wire::BlankAsNull>("notice", &CustomerData::notice),
    field<wire::BlankAsNull>("b2b_code", &CustomerData::b2bCode),
    field<TrimmedOrNull>("id_type", &CustomerData::idType), field<TrimmedOrNull>("id_number", &CustomerData::idNumber),
    field<Customers>("parents", &CustomerData::parentCustomers, WhenAbsent::keepDefault),
    field<Customers>("children", &CustomerData::children, WhenAbsent::keepDefault, Written::never));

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
    return wire::readRecord<CustomerEntity>(json, customerFields, "customer");
}

Json CustomerEntity::toJson() const
{
    return wire::writeRecord(*this, customerFields);
}
