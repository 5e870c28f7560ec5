#pragma once

#include <optional>
#include <utility>

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>

#include "invoice_repository/models/invoice.h"

class TopicStream;

// The shop's invoices. Failures are thrown: the client's ApiError classes pass unchanged; answers that
// cannot be read raise RecordParseError "Failed to parse invoice data: ...".
class InvoiceRepository {
public:
    virtual ~InvoiceRepository() = default;

    // (total count, one page of 25). An empty job number filters nothing.
    virtual QCoro::Task<std::pair<qint64, QList<Invoice>>>
    queryInvoices(QString searchText, std::optional<QString> jobNumber = std::nullopt, int offset = 0) = 0;
    virtual QCoro::Task<Invoice> getInvoiceByNumber(QString invoiceNumber) = 0;
    // With `draft` the invoice is sent with the status "draft" whatever it held.
    virtual QCoro::Task<Invoice> createInvoice(Invoice invoice, bool draft) = 0;
    virtual QCoro::Task<Invoice> stornoInvoice(QString invoiceNumber) = 0;
    // `close`: this payment settles the invoice.
    virtual QCoro::Task<Invoice> addInvoicePayment(QString invoiceNumber, InvoicePayment payment, bool close) = 0;
    // The backend mails the invoice to its customer.
    virtual QCoro::Task<void> sendNotification(Invoice invoice) = 0;
    // `letterhead` prints the shop's letterhead behind the document. Both return the saved file.
    virtual QCoro::Task<QString> getInvoicePdf(QString invoiceNumber, bool letterhead) = 0;
    virtual QCoro::Task<QString> getInvoicesPdf(QDateTime start, QDateTime end, bool letterhead) = 0;
    virtual QCoro::Task<void> downloadCsv(QDateTime start, QDateTime end) = 0;
    // The invoices as the accounting service holds them, for the first synchronisation.
    virtual QCoro::Task<std::pair<qint64, QList<Invoice>>> listLexofficeInvoiceOverviews() = 0;
    // Never fails towards the caller: a failure is logged and nothing is opened.
    virtual QCoro::Task<void> openInvoiceInLexoffice(QString lexwareInvoiceId) = 0;

    // Messages of the topic "invoices"; `data` holds an Invoice. Connects on first call.
    virtual TopicStream *invoice() = 0;
    virtual QCoro::Task<void> cancelSubscription() = 0;
};
