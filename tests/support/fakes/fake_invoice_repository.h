#pragma once

// An in-memory invoice repository: records its calls (see CallScript) and lists what the test put in.

#include "core/topics/topic_stream.h"
#include "invoice_repository/invoice_repository.h"
#include "support/call_script.h"

class FakeInvoiceRepository : public InvoiceRepository {
public:
    CallScript script;
    TopicStream stream;
    QList<Invoice> invoices;

    QCoro::Task<std::pair<qint64, QList<Invoice>>> queryInvoices(QString searchText, std::optional<QString> jobNumber,
                                                                 int offset) override
    {
        co_await script.step(
            QStringLiteral("queryInvoices %1 %2 %3").arg(searchText, jobNumber.value_or(QString())).arg(offset));
        co_return std::pair<qint64, QList<Invoice>>{invoices.size(), invoices};
    }
    QCoro::Task<Invoice> getInvoiceByNumber(QString invoiceNumber) override
    {
        co_await script.step(QStringLiteral("getInvoiceByNumber ") + invoiceNumber);
        co_return Invoice();
    }
    QCoro::Task<Invoice> createInvoice(Invoice invoice, bool) override
    {
        co_await script.step(QStringLiteral("createInvoice"));
        co_return invoice;
    }
    QCoro::Task<Invoice> stornoInvoice(QString invoiceNumber) override
    {
        co_await script.step(QStringLiteral("stornoInvoice ") + invoiceNumber);
        co_return Invoice();
    }
    QCoro::Task<Invoice> addInvoicePayment(QString invoiceNumber, InvoicePayment, bool) override
    {
        co_await script.step(QStringLiteral("addInvoicePayment ") + invoiceNumber);
        co_return Invoice();
    }
    QCoro::Task<void> sendNotification(Invoice) override { co_await script.step(QStringLiteral("sendNotification")); }
    QCoro::Task<QString> getInvoicePdf(QString invoiceNumber, bool) override
    {
        co_await script.step(QStringLiteral("getInvoicePdf ") + invoiceNumber);
        co_return QString();
    }
    QCoro::Task<QString> getInvoicesPdf(QDateTime, QDateTime, bool) override
    {
        co_await script.step(QStringLiteral("getInvoicesPdf"));
        co_return QString();
    }
    QCoro::Task<void> downloadCsv(QDateTime, QDateTime) override
    {
        co_await script.step(QStringLiteral("downloadCsv"));
    }
    QCoro::Task<std::pair<qint64, QList<Invoice>>> listLexofficeInvoiceOverviews() override
    {
        co_await script.step(QStringLiteral("listLexofficeInvoiceOverviews"));
        co_return std::pair<qint64, QList<Invoice>>{};
    }
    QCoro::Task<void> openInvoiceInLexoffice(QString) override
    {
        co_await script.step(QStringLiteral("openInvoiceInLexoffice"));
    }
    TopicStream *invoice() override { return &stream; }
    QCoro::Task<void> cancelSubscription() override { co_await script.step(QStringLiteral("cancelSubscription")); }
};
