/*
 * Builds changed copies of a customer, renders one as a line of text and describes the columns of
 * a customer import. The methods change neither the customer nor any shared state: copyWith()
 * returns a new value, and the two text methods assemble a fresh string. Both text methods use the
 * same helper, so an absent part and an empty one leave the same result.
 */
#include "customer_repository/models/customer.h"

#include "csv_import/csv_import_attribute.h"
#include "customer_repository/entities/customer_entity.h"

namespace {

// Adds the blank together with the value, so a skipped value leaves no double blank behind.
void appendWhenFilled(QString &line, const std::optional<QString> &value)
{
    if (value && !value->isEmpty())
        line += u' ' + *value;
}

} // namespace

// Compares member by member; through parentCustomers and children the comparison descends into the
// nested customers as well.
bool CustomerData::operator==(const CustomerData &) const = default;

// Starts from a full copy, so fields that Changes does not offer, such as title, firm, taxNumber
// and category, carry over unchanged.
Customer Customer::copyWith(const Changes &changes) const
{
    Customer copy = *this;
    // An empty text counts as given and overwrites the field; only an absent value leaves it as it
    // was.
    auto take = [](QString &field, const std::optional<QString> &value) {
        if (value)
            field = *value;
    };
    // The same rule for optional fields: an absent value means "keep", so it never resets the
    // field to absent.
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

// The address is added without a check, unlike the contact data before it. Without a customer
// number the line starts with a blank, as in " Eva Muster".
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

// The order of the entries is part of the meaning, since position decides the file column: "PLZ"
// stands eighth and so belongs to the eighth column. An entry inserted in the middle shifts those
// after it.
QList<CsvImportAttribute> Customer::csvFields()
{
    return positionalCsvFields({
        requiredCsvColumn("Kundennummer", "customer_number", CsvImportAttributeType::generic),
        requiredCsvColumn("Anrede", "salutation", CsvImportAttributeType::generic),
        optionalCsvColumn("Titel", "titel", CsvImportAttributeType::generic),
        requiredCsvColumn("Vorname", "first_name", CsvImportAttributeType::generic),
        requiredCsvColumn("Nachname", "last_name", CsvImportAttributeType::generic),
        requiredCsvColumn("Firma", "company", CsvImportAttributeType::generic),
        requiredCsvColumn("Straße", "street", CsvImportAttributeType::generic),
        requiredCsvColumn("PLZ", "plz", CsvImportAttributeType::generic),
        requiredCsvColumn("Stadt", "city", CsvImportAttributeType::generic),
        optionalCsvColumn("Email", "email", CsvImportAttributeType::generic),
        optionalCsvColumn("Mobil", "mobile", CsvImportAttributeType::generic),
        optionalCsvColumn("Telefon", "telephone", CsvImportAttributeType::generic),
        optionalCsvColumn("Steuernummer", "tax_number", CsvImportAttributeType::generic),
        optionalCsvColumn("Kategorie", "category", CsvImportAttributeType::generic),
        optionalCsvColumn("Hinweise", "notice", CsvImportAttributeType::genericOptional),
        optionalCsvColumn("B2B Code", "b2b_code", CsvImportAttributeType::genericOptional),
        optionalCsvColumn("Lexware Office ID", "lecContactId", CsvImportAttributeType::genericOptional),
    });
}
