/*
 * Stands in for the invoice and part servers with data kept in memory. The coroutine methods first
 * note their arguments where a test needs them, then wait on the script with a text that names the
 * call, and only then work out the answer from the public fields. A call that the script fails
 * therefore leaves its trace but changes no stored data. The free functions at the end build
 * pieces, customers, lines and invoices with fixed values, so that tests only spell out what they
 * are about.
 */
#pragma once

// In-memory repositories for the invoice pages: they record their calls (see CallScript), can fail or
// stall them, and answer from what the test put in.

#include <QMap>

#include "core/topics/topic_stream.h"
#include "invoice_repository/invoice_repository.h"
#include "part_repository/part_repository.h"
#include "support/call_script.h"
#include "support/fakes/fake_record_repositories.h"
#include "support/fakes/recording_file_opener.h"

// Tests fill the public fields before the call and read the recording lists after it. Search
// results come from invoices and single records from stored; the two are independent, so an
// invoice needed in both has to be put in both.
class InvoiceTestInvoiceRepository : public InvoiceRepository {
public:
    CallScript script;
    TopicStream stream;
    QList<Invoice> invoices; // what queries list, 25 from the offset
    qint64 total = -1;       // the reported total; -1: the number of `invoices`
    // Keyed by invoice number. Lookups use value(), so an unknown number yields a
    // default-constructed Invoice and no error.
    QMap<QString, Invoice> stored;
    std::optional<Invoice> created; // answered by createInvoice; the sent invoice when none
    // Grows together with sentDrafts, one entry each per createInvoice() call, so the same
    // position in both lists belongs to the same call.
    QList<Invoice> sentInvoices;
    QList<bool> sentDrafts;
    QList<std::pair<InvoicePayment, bool>> payments;
    QList<int> queriedOffsets;
    QString pdfFile;

    QCoro::Task<std::pair<qint64, QList<Invoice>>> queryInvoices(QString searchText, std::optional<QString> jobNumber,
                                                                 int offset) override
    {
        queriedOffsets << offset;
        // A missing job number becomes an empty text, which leaves two blanks in a row: searching
        // RE from offset 0 gives "queryInvoices RE  0".
        co_await script.step(
            QStringLiteral("queryInvoices %1 %2 %3").arg(searchText, jobNumber.value_or(QString())).arg(offset));
        // Search text and job number do not filter the answer. With 30 invoices, offset 25 returns
        // the last 5 with a total of 30, and an offset past the end returns an empty list.
        co_return std::pair<qint64, QList<Invoice>>{total >= 0 ? total : invoices.size(), invoices.mid(offset, 25)};
    }
    QCoro::Task<Invoice> getInvoiceByNumber(QString invoiceNumber) override
    {
        co_await script.step(QStringLiteral("getInvoiceByNumber ") + invoiceNumber);
        co_return stored.value(invoiceNumber);
    }
    // The answer is not put into stored, so a later getInvoiceByNumber() finds it only if the test
    // inserts it.
    QCoro::Task<Invoice> createInvoice(Invoice invoice, bool draft) override
    {
        sentInvoices << invoice;
        sentDrafts << draft;
        // Read before the wait: a coroutine's by-value record is not to be trusted after a failed call
        // under GCC 12.
        const Invoice answer = created.value_or(invoice);
        co_await script.step(QStringLiteral("createInvoice"));
        co_return answer;
    }
    QCoro::Task<Invoice> stornoInvoice(QString invoiceNumber) override
    {
        co_await script.step(QStringLiteral("stornoInvoice ") + invoiceNumber);
        // Works on a copy: the caller gets the storno status, while the record in stored keeps its
        // old one. No storno date is set.
        Invoice invoice = stored.value(invoiceNumber);
        invoice.status = Invoice::stornoStatus;
        co_return invoice;
    }
    QCoro::Task<Invoice> addInvoicePayment(QString invoiceNumber, InvoicePayment payment, bool close) override
    {
        // Noted before the wait, so the payment is listed even when the script makes the call
        // fail.
        payments << std::pair{payment, close};
        co_await script.step(QStringLiteral("addInvoicePayment %1 %2 %3")
                                 .arg(invoiceNumber, payment.paymentMethod.value_or(QString()),
                                      close ? QStringLiteral("close") : QStringLiteral("open")));
        // Unlike stornoInvoice(), this writes the changed invoice back, so payments add up over
        // several calls. An unknown number starts from a default Invoice and gets an entry of its
        // own.
        Invoice invoice = stored.value(invoiceNumber);
        invoice.payments << payment;
        // A missing claimed amount counts as 0; 19 already claimed plus a payment of 100 gives
        // 119.
        invoice.claimed = invoice.claimed.value_or(0) + payment.amount;
        // Only the flag decides about the paid status. The sum is not compared, so a full payment
        // without close leaves the status as it was.
        if (close)
            invoice.status = Invoice::paidStatus;
        stored.insert(invoiceNumber, invoice);
        co_return invoice;
    }
    QCoro::Task<void> sendNotification(Invoice invoice) override
    {
        co_await script.step(QStringLiteral("sendNotification ") + invoice.invoiceNumber);
    }
    QCoro::Task<QString> getInvoicePdf(QString invoiceNumber, bool letterhead) override
    {
        // arg() writes the bool as 1 or 0, so a script has to look for "getInvoicePdf RE-1 1" and
        // not for true.
        co_await script.step(QStringLiteral("getInvoicePdf %1 %2").arg(invoiceNumber).arg(letterhead));
        co_return pdfFile;
    }
    QCoro::Task<QString> getInvoicesPdf(QDateTime start, QDateTime end, bool letterhead) override
    {
        co_await script.step(QStringLiteral("getInvoicesPdf %1 %2 %3")
                                 .arg(start.toString(Qt::ISODate), end.toString(Qt::ISODate))
                                 .arg(letterhead));
        co_return pdfFile;
    }
    QCoro::Task<void> downloadCsv(QDateTime start, QDateTime end) override
    {
        co_await script.step(
            QStringLiteral("downloadCsv %1 %2").arg(start.toString(Qt::ISODate), end.toString(Qt::ISODate)));
    }
    QCoro::Task<std::pair<qint64, QList<Invoice>>> listLexofficeInvoiceOverviews() override
    {
        co_await script.step(QStringLiteral("listLexofficeInvoiceOverviews"));
        co_return std::pair<qint64, QList<Invoice>>{};
    }
    QCoro::Task<void> openInvoiceInLexoffice(QString id) override
    {
        co_await script.step(QStringLiteral("openInvoiceInLexoffice ") + id);
    }
    // The stream stays a member of the repository, so the repository has to outlive whoever uses
    // the pointer.
    TopicStream *invoice() override { return &stream; }
    QCoro::Task<void> cancelSubscription() override { co_await script.step(QStringLiteral("cancelSubscription")); }
};

// Parts and their pieces: queries list `parts`; pieces are filtered by part number and used flag, and
// a short id is valid when a free piece of that part carries it.
class InvoiceTestPartRepository : public FakePartRepository {
public:
    QList<IndividualPart> pieces;
    QList<IndividualPartQuery> pieceQueries;

    QCoro::Task<std::pair<qint64, QList<IndividualPart>>>
    listIndividualParts(std::optional<QString> partNumber, std::optional<bool> used, IndividualPartQuery query) override
    {
        // The used filter appears neither in this list nor in the script text; a test can see it
        // only by its effect on the answer.
        pieceQueries << query;
        co_await script.step(QStringLiteral("listIndividualParts %1 %2 %3")
                                 .arg(partNumber.value_or(QString()))
                                 .arg(query.count)
                                 .arg(query.offset));
        QList<IndividualPart> matching;
        for (const IndividualPart &piece : pieces) {
            // An absent filter lets each piece through. The filters run before the page is cut, so
            // the total counts the matches and not the page: 3 matches with count 2 and offset 2
            // give a total of 3 and one piece.
            if ((!partNumber || piece.part.partNumber == *partNumber) && (!used || piece.used == *used))
                matching << piece;
        }
        co_return std::pair<qint64, QList<IndividualPart>>{matching.size(), matching.mid(query.offset, query.count)};
    }
    QCoro::Task<std::optional<IndividualPart>> validateIndividualPartId(QString partNumber, QString shortId) override
    {
        // Only the short id is in the script text. The part number still decides the result, as
        // the same short id on another part does not match.
        co_await script.step(QStringLiteral("validateIndividualPartId ") + shortId);
        for (const IndividualPart &piece : pieces) {
            if (piece.shortId == shortId && piece.part.partNumber == partNumber && !piece.used)
                co_return piece;
        }
        co_return std::nullopt;
    }
};

inline IndividualPart invoiceTestPiece(const Part &part, const QString &shortId, bool used = false)
{
    IndividualPart piece;
    piece.part = part;
    piece.shortId = shortId;
    // Derived from the short id, A becoming ip-A, so two pieces with the same short id would share
    // this id as well.
    piece.individualPartId = QStringLiteral("ip-") + shortId;
    piece.used = used;
    return piece;
}

inline Customer invoiceTestCustomer(const QString &number, const QString &email = {}, bool b2b = false)
{
    Customer customer;
    customer.customerNumber = number;
    customer.firstName = QStringLiteral("Hanna");
    customer.lastName = QStringLiteral("Wolff");
    customer.email = email;
    // The flag only fills the business code. The firm stays unset, and a caller that wants one
    // sets it afterwards.
    if (b2b)
        customer.b2bCode = QStringLiteral("45127836");
    return customer;
}

inline InvoicePosition invoiceTestLine(int index, double count, double b2cGross, std::optional<double> rate = 19.0)
{
    InvoicePosition line;
    line.name = QStringLiteral("Zeile %1").arg(index);
    line.description = QString();
    line.count = count;
    line.priceB2cGross = b2cGross;
    // Always worked out at 19 %, whatever rate is passed: 119 gives 100 even for a 7 % line.
    // Callers testing another rate set the net price themselves.
    line.priceB2bNet = b2cGross / 1.19;
    // Passing std::nullopt leaves the line without tax. Otherwise the rate becomes part of the
    // second value, 19.0 giving tax-19.
    if (rate)
        line.tax = Tax{*rate, QStringLiteral("tax-%1").arg(*rate)};
    line.invoicePositionIndex = index;
    return line;
}

inline Invoice invoiceTestInvoice(const QString &number, double gross, double claimed, const QString &status)
{
    InvoiceData data;
    data.invoiceNumber = number;
    data.date = QDateTime(QDate(2025, 3, 5), QTime(10, 0));
    data.customer = invoiceTestCustomer(QStringLiteral("10014"), QStringLiteral("hanna.wolff@example.de"));
    // One line carrying the whole gross keeps lines and sum in agreement. A caller that replaces
    // the positions has to keep sumGross matching itself.
    data.positions = {invoiceTestLine(10, 1, gross)};
    data.sumGross = gross;
    data.sumNet = gross / 1.19;
    data.status = status;
    // Taken as given: it adds no entry to payments and does not influence the status, so the
    // caller passes amounts and status that fit together.
    data.claimed = claimed;
    return Invoice(data);
}
