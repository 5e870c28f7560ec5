/*
 * Declares the invoice repository that talks to the backend over ExpressApiRepository. The
 * requests and the live topic share the client held by the base class, while the two members here
 * serve only the opening of an invoice in the Lexware web app.
 */
#pragma once

#include <memory>
#include <optional>

#include "api_repository/api_record_repository.h"
#include "customer_repository/api_customer_repository.h"
#include "invoice_repository/invoice_repository.h"

// The base template is given the interface to implement, so callers can hold this class as an
// InvoiceRepository. cancelSubscription is not overridden here and has to come from that base.
class ApiInvoiceRepository : public ApiRecordRepository<InvoiceRepository, Invoice> {
public:
    // `lexwareAppHost`: the web-app host of the shop's Lexware Office connection (host name without
    // scheme), none when the shop has not connected it.
    explicit ApiInvoiceRepository(std::shared_ptr<ExpressApiRepository> api,
                                  std::optional<QString> lexwareAppHost = std::nullopt, UrlOpener openUrl = {});

    // Start of the error text for unreadable answers, shared by the base class and the methods
    // that parse for themselves.
    static inline const QString dataText = QStringLiteral("Failed to parse invoice data: ");

    // The exact path of a list query; see queryInvoices.
    static QString queryPath(const QString &searchText, const std::optional<QString> &jobNumber, int offset);

    // Default arguments follow the static type of the call, so these must stay equal to the ones
    // in InvoiceRepository.
    QCoro::Task<std::pair<qint64, QList<Invoice>>>
    queryInvoices(QString searchText, std::optional<QString> jobNumber = std::nullopt, int offset = 0) override;
    QCoro::Task<Invoice> getInvoiceByNumber(QString invoiceNumber) override;
    QCoro::Task<Invoice> createInvoice(Invoice invoice, bool draft) override;
    QCoro::Task<Invoice> stornoInvoice(QString invoiceNumber) override;
    QCoro::Task<Invoice> addInvoicePayment(QString invoiceNumber, InvoicePayment payment, bool close) override;
    QCoro::Task<void> sendNotification(Invoice invoice) override;
    QCoro::Task<QString> getInvoicePdf(QString invoiceNumber, bool letterhead) override;
    QCoro::Task<QString> getInvoicesPdf(QDateTime start, QDateTime end, bool letterhead) override;
    QCoro::Task<void> downloadCsv(QDateTime start, QDateTime end) override;
    QCoro::Task<std::pair<qint64, QList<Invoice>>> listLexofficeInvoiceOverviews() override;
    QCoro::Task<void> openInvoiceInLexoffice(QString lexwareInvoiceId) override;

    TopicStream *invoice() override;

private:
    std::optional<QString> m_lexwareAppHost;
    UrlOpener m_openUrl;
};
