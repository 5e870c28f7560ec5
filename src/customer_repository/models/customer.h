#pragma once

#include <optional>

#include <QList>
#include <QMetaType>
#include <QString>

#include "core/utils/data_backed.h"

class Customer;
class CustomerEntity;
struct CsvImportAttribute;

// The fields that the wire entity and the model share, in wire order. Nested customers are models in
// both forms, so converting between the two copies field by field.
struct CustomerData {
    std::optional<QString> customerNumber;
    QString salutation;
    QString title;
    QString firstName;
    QString lastName;
    std::optional<QString> firm;
    QString street;
    QString plz;
    QString city;
    QString email;
    QString mobile;
    QString telephone;
    std::optional<QString> taxNumber;
    // "Kunde" or "Lieferant" as read; the customer editor sets "supplier", "person" or "company".
    QString category;
    std::optional<QString> lexwareContactId;
    std::optional<qint64> version;
    std::optional<QString> notice;
    // A customer with an access code is a business customer.
    std::optional<QString> b2bCode;
    std::optional<QString> idType;
    std::optional<QString> idNumber;
    QList<Customer> parentCustomers;
    // Filled by the backend, never written.
    QList<Customer> children;

    // Defined where Customer is complete: the lists compare customers.
    bool operator==(const CustomerData &) const;
};

// A customer or supplier of the shop.
class Customer : public EntityBacked<Customer, CustomerData, CustomerEntity> {
public:
    using EntityBacked::EntityBacked;

    static inline const QString customerCategory = QStringLiteral("Kunde");
    static inline const QString supplierCategory = QStringLiteral("Lieferant");

    // Values that are given replace the field; none of these fields can be cleared through it.
    struct Changes {
        std::optional<QString> b2bCode;
        std::optional<QString> city;
        std::optional<QString> customerNumber;
        std::optional<QString> email;
        std::optional<QString> firstName;
        std::optional<QString> lastName;
        std::optional<QString> lexwareContactId;
        std::optional<QString> mobile;
        std::optional<QString> notice;
        std::optional<QString> plz;
        std::optional<QString> salutation;
        std::optional<QString> street;
        std::optional<QString> telephone;
    };
    Customer copyWith(const Changes &changes) const;

    // The 17 columns of a customer import, each assigned to the file column of its own position.
    static QList<CsvImportAttribute> csvFields();

    bool isB2b() const { return b2bCode.has_value(); }

    // One line for pickers, suggestions and the job list.
    QString toString() const;
    // Number, name, firm and e-mail address: the invoice and bought-device lists.
    QString toShortString() const;

    bool operator==(const Customer &) const = default;
};

Q_DECLARE_METATYPE(Customer)
