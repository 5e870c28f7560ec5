#pragma once

#include <optional>

#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include "core/utils/data_backed.h"
#include "customer_repository/models/customer.h"
#include "invoice_repository/models/invoice_payment.h"
#include "invoice_repository/models/invoice_position.h"

class InvoiceEntity;

// The nineteen fields that the model and its wire entity share, in wire order. Dates are kept as the
// backend sent them: a text with "Z" stays a UTC value.
struct InvoiceData {
    QString invoiceNumber; // empty until the backend numbered the invoice
    QDateTime date;
    std::optional<QDateTime> deliveryDate;
    std::optional<Customer> customer;
    // The tax identification number printed on the invoice ("Steuer-ID").
    std::optional<QString> vatId;
    QList<InvoicePosition> positions;
    // Computed by the backend.
    double sumGross = 0;
    double sumNet = 0;
    std::optional<QString> header;
    std::optional<QString> footer;
    // Business invoice: line prices are net.
    bool b2b = false;
    // "open", "draft", "paid", "storno", "voided"; other texts are carried unchanged.
    QString status;
    // Paid so far as the backend reports it; the open amount is sumGross minus this.
    std::optional<double> claimed;
    QList<InvoicePayment> payments;
    // Discount and its flag are only carried through. Read as 0 and false when the backend sent
    // none; a model built without them writes "discount" null.
    std::optional<double> discount;
    std::optional<bool> absolute;
    std::optional<QDateTime> stornoDate;
    // Numbers of the billed jobs.
    QStringList jobs;
    std::optional<QString> lexwareInvoiceId;

    bool operator==(const InvoiceData &) const = default;
};

// An invoice of the shop.
class Invoice : public EntityBacked<Invoice, InvoiceData, InvoiceEntity> {
public:
    using EntityBacked::EntityBacked;

    static inline const QString openStatus = QStringLiteral("open");
    static inline const QString draftStatus = QStringLiteral("draft");
    static inline const QString paidStatus = QStringLiteral("paid");
    static inline const QString stornoStatus = QStringLiteral("storno");
    static inline const QString voidedStatus = QStringLiteral("voided");

    // Given values replace their fields; every other field is copied.
    Invoice copyWith(std::optional<QString> invoiceNumber = std::nullopt,
                     std::optional<QString> status = std::nullopt) const;

    // The comparison of the first accounting sync: number, gross sum (exactly), customer, accounting
    // id and status agree; lines, payments and texts are ignored. False without another invoice.
    bool equals(const std::optional<Invoice> &other) const;

    bool operator==(const Invoice &) const = default;
};

Q_DECLARE_METATYPE(Invoice)
