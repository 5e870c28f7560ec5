#include "customer_repository/models/customer.h"

#include "csv_import/csv_import_attribute.h"
#include "customer_repository/entities/customer_entity.h"

namespace {

void appendWhenFilled(QString &line, const std::optional<QString> &value)
{
    if (value && !value->isEmpty())
        line += u' ' + *value;
}

} // namespace

bool CustomerData::operator==(const CustomerData &) const = default;

Customer Customer::fromEntity(const CustomerEntity &entity)
{
    return Customer(static_cast<const CustomerData &>(entity));
}

CustomerEntity Customer::toEntity() const
{
    return CustomerEntity(static_cast<const CustomerData &>(*this));
}

Customer Customer::copyWith(const Changes &changes) const
{
    Customer copy = *this;
    auto take = [](QString &field, const std::optional<QString> &value) {
        if (value)
            field = *value;
    };
    auto takeOptional = [](std::optional<QString> &field, const std::optional<QString> &value) {
        if (value)
            field = *value;
    };
    takeOptional(copy.b2bCode, changes.b2bCode);
    take(copy.city, changes.city);
    takeOptional(copy.customerNumber, changes.customerNumber);
    take(copy.email, changes.email);
    take(copy.firstName, changes.firstName);
    take(copy.lastName, changes.lastName);
    takeOptional(copy.lexwareContactId, changes.lexwareContactId);
    take(copy.mobile, changes.mobile);
    takeOptional(copy.notice, changes.notice);
    take(copy.plz, changes.plz);
    take(copy.salutation, changes.salutation);
    take(copy.street, changes.street);
    take(copy.telephone, changes.telephone);
    return copy;
}

QString Customer::toString() const
{
    QString line = customerNumber.value_or(QString()) + u' ' + firstName + u' ' + lastName;
    appendWhenFilled(line, firm);
    appendWhenFilled(line, email);
    appendWhenFilled(line, mobile);
    appendWhenFilled(line, telephone);
    line += u' ' + street + u' ' + plz + u' ' + city;
    return line;
}

QString Customer::toShortString() const
{
    QString line = customerNumber.value_or(QString()) + u' ' + firstName + u' ' + lastName;
    appendWhenFilled(line, firm);
    appendWhenFilled(line, email);
    return line;
}

QList<CsvImportAttribute> Customer::csvFields()
{
    return positionalCsvFields({
        {.label = QStringLiteral("Kundennummer"),
         .key = QStringLiteral("customer_number"),
         .required = true,
         .type = CsvImportAttributeType::generic},
        {.label = QStringLiteral("Anrede"),
         .key = QStringLiteral("salutation"),
         .required = true,
         .type = CsvImportAttributeType::generic},
        {.label = QStringLiteral("Titel"),
         .key = QStringLiteral("titel"),
         .required = false,
         .type = CsvImportAttributeType::generic},
        {.label = QStringLiteral("Vorname"),
         .key = QStringLiteral("first_name"),
         .required = true,
         .type = CsvImportAttributeType::generic},
        {.label = QStringLiteral("Nachname"),
         .key = QStringLiteral("last_name"),
         .required = true,
         .type = CsvImportAttributeType::generic},
        {.label = QStringLiteral("Firma"),
         .key = QStringLiteral("company"),
         .required = true,
         .type = CsvImportAttributeType::generic},
        {.label = QStringLiteral("Straße"),
         .key = QStringLiteral("street"),
         .required = true,
         .type = CsvImportAttributeType::generic},
        {.label = QStringLiteral("PLZ"),
         .key = QStringLiteral("plz"),
         .required = true,
         .type = CsvImportAttributeType::generic},
        {.label = QStringLiteral("Stadt"),
         .key = QStringLiteral("city"),
         .required = true,
         .type = CsvImportAttributeType::generic},
        {.label = QStringLiteral("Email"),
         .key = QStringLiteral("email"),
         .required = false,
         .type = CsvImportAttributeType::generic},
        {.label = QStringLiteral("Mobil"),
         .key = QStringLiteral("mobile"),
         .required = false,
         .type = CsvImportAttributeType::generic},
        {.label = QStringLiteral("Telefon"),
         .key = QStringLiteral("telephone"),
         .required = false,
         .type = CsvImportAttributeType::generic},
        {.label = QStringLiteral("Steuernummer"),
         .key = QStringLiteral("tax_number"),
         .required = false,
         .type = CsvImportAttributeType::generic},
        {.label = QStringLiteral("Kategorie"),
         .key = QStringLiteral("category"),
         .required = false,
         .type = CsvImportAttributeType::generic},
        {.label = QStringLiteral("Hinweise"),
         .key = QStringLiteral("notice"),
         .required = false,
         .type = CsvImportAttributeType::genericOptional},
        {.label = QStringLiteral("B2B Code"),
         .key = QStringLiteral("b2b_code"),
         .required = false,
         .type = CsvImportAttributeType::genericOptional},
        {.label = QStringLiteral("Lexware Office ID"),
         .key = QStringLiteral("lecContactId"),
         .required = false,
         .type = CsvImportAttributeType::genericOptional},
    });
}
