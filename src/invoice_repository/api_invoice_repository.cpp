/*
 * Builds the request paths and bodies for the shop's invoices and reads the JSON answers back into
 * Invoice. Lists and single invoices that need no request body go through the inherited
 * queryRecords and fetchRecord. The two calls that send JSON, createInvoice and addInvoicePayment,
 * run the request themselves and parse with readInvoice, which the constructor also hands to the
 * base. PDF, CSV and notification requests bypass that reader. Coroutine parameters are taken by
 * value, because a coroutine may resume after the caller's own variables are gone.
 */
#include "invoice_repository/api_invoice_repository.h"

#include <stdexcept>

#include "api_repository/entity_reader.h"
#include "api_repository/express_api_repository.h"
#include "api_repository/record_parsing.h"
#include "api_repository/web_socket_topic_subscription.h"
#include "core/json/wire_as_held.h"
#include "core/logging/logger.h"
#include "customer_repository/lexware_page.h"
#include "invoice_repository/entities/invoice_entity.h"

namespace {

// One reader for the base class and for the calls that post JSON, so an invoice is read by the
// same rules whichever request brought it.
constexpr auto readInvoice = &readThroughEntity<Invoice, InvoiceEntity>;

QString flag(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

// The base is initialised before the members and takes `api` by move, so the parameter must not be
// used after that; the methods reach the client through m_api.
ApiInvoiceRepository::ApiInvoiceRepository(std::shared_ptr<ExpressApiRepository> api,
                                           std::optional<QString> lexwareAppHost, UrlOpener openUrl)
    : ApiRecordRepository(std::move(api), {QStringLiteral("/invoices"), QStringLiteral("invoices"),
                                           QStringLiteral("invoice"), dataText, readInvoice})
    , m_lexwareAppHost(std::move(lexwareAppHost))
    , m_openUrl(std::move(openUrl))
{
}

QString ApiInvoiceRepository::queryPath(const QString &searchText, const std::optional<QString> &jobNumber, int offset)
{
    // The part appended below starts with "&", so it relies on recordSearchPath having opened the
    // query already. Job "4711" adds "&jobNumber=4711"; none or an empty text adds nothing.
    QString path = recordSearchPath(QStringLiteral("/invoices"), offset, searchText);
    // Camel case, unlike the record keys.
    if (jobNumber && !jobNumber->isEmpty())
        path += QStringLiteral("&jobNumber=") + encodeQueryValue(*jobNumber);
    return path;
}

QCoro::Task<std::pair<qint64, QList<Invoice>>>
ApiInvoiceRepository::queryInvoices(QString searchText, std::optional<QString> jobNumber, int offset)
{
    // No coroutine itself: the path is built during the call, and the task of queryRecords is
    // passed on as it is.
    return queryRecords(queryPath(searchText, jobNumber, offset));
}

QCoro::Task<Invoice> ApiInvoiceRepository::getInvoiceByNumber(QString invoiceNumber)
{
    return fetchRecord(recordPath(invoiceNumber));
}

QCoro::Task<Invoice> ApiInvoiceRepository::createInvoice(Invoice invoice, bool draft)
{
    // Changes only the by-value copy, so the caller's invoice keeps its status. The none in front
    // leaves the invoice number as it was.
    if (draft)
        invoice = invoice.copyWith(std::nullopt, Invoice::draftStatus);
    const auto json = co_await m_api->authenticatedApiRequestSingle(RequestType::post, QStringLiteral("/invoices"),
                                                                    withBody(invoice.toEntity().toJson()));
    Invoice stored = parseRecord(dataText, [&] { return readInvoice(json); });
    // An answer that echoes the invoice as written names its customer by number only; that number is
    // the customer sent, whose whole record the program still holds.
    const auto answered = json.find("customer");
    // A null "customer" counts like a missing one. With a whole customer record in the answer,
    // that record stays, even where it differs from the one sent.
    const bool byNumberOnly = answered == json.end() || answered->is_null();
    // The numbers must agree before the sent record is put in. If 10023 was sent and the answer
    // names 10024, the customer holding just 10024 stays, so no name or address of the wrong
    // customer gets attached.
    if (byNumberOnly && stored.customer && invoice.customer &&
        stored.customer->customerNumber == invoice.customer->customerNumber)
        stored.customer = invoice.customer;
    co_return stored;
}

QCoro::Task<Invoice> ApiInvoiceRepository::stornoInvoice(QString invoiceNumber)
{
    // Posts without a body; the answer is read as an invoice like any other.
    return fetchRecord(QStringLiteral("/invoices/storno/") + encodeQueryValue(invoiceNumber), RequestType::post);
}

QCoro::Task<Invoice> ApiInvoiceRepository::addInvoicePayment(QString invoiceNumber, InvoicePayment payment, bool close)
{
    // `close` travels in the query and the payment in the body. The result is the whole invoice as
    // answered; the paid amount is not computed here.
    const auto json = co_await m_api->authenticatedApiRequestSingle(RequestType::post,
                                                                    QStringLiteral("/invoices/add-payment/") +
                                                                        encodeQueryValue(invoiceNumber) +
                                                                        QStringLiteral("?close=") + flag(close),
                                                                    withBody(payment.toJson()));
    co_return parseRecord(dataText, [&] { return readInvoice(json); });
}

// Only the number of `invoice` is used, so the backend must have numbered it before; unsaved
// changes to other fields are not sent.
QCoro::Task<void> ApiInvoiceRepository::sendNotification(Invoice invoice)
{
    // The answer is not read: whatever the backend says besides its status does not matter.
    co_await m_api->authenticatedApiRequestRaw(RequestType::post, QStringLiteral("/invoices/notification/") +
                                                                      encodeQueryValue(invoice.invoiceNumber));
}

QCoro::Task<QString> ApiInvoiceRepository::getInvoicePdf(QString invoiceNumber, bool letterhead)
{
    // Named values, not temporaries inside `co_return co_await`: GCC 12 destroys those twice.
    const QString path = QStringLiteral("/invoices/invoice-pdf/") + encodeQueryValue(invoiceNumber) +
                         QStringLiteral("?bg=") + flag(letterhead);
    const QString file = co_await m_api->getPdf(path);
    co_return file;
}

QCoro::Task<QString> ApiInvoiceRepository::getInvoicesPdf(QDateTime start, QDateTime end, bool letterhead)
{
    // The range is called "after" and "before" here but "start" and "end" in downloadCsv. The
    // times are encoded here because they become part of the path text, while downloadCsv hands
    // them over as separate pairs.
    const QString path = QStringLiteral("/invoices/invoice-pdf/date-range?after=") +
                         encodeQueryValue(wire::formatDateTimeAsHeld(start)) + QStringLiteral("&before=") +
                         encodeQueryValue(wire::formatDateTimeAsHeld(end)) + QStringLiteral("&bg=") + flag(letterhead);
    const QString file = co_await m_api->getPdf(path);
    co_return file;
}

QCoro::Task<void> ApiInvoiceRepository::downloadCsv(QDateTime start, QDateTime end)
{
    QList<QPair<QString, QString>> query;
    query.append({QStringLiteral("start"), wire::formatDateTimeAsHeld(start)});
    query.append({QStringLiteral("end"), wire::formatDateTimeAsHeld(end)});
    co_await m_api->downloadAuthenticatedCsv(QStringLiteral("invoice"), std::move(query));
}

QCoro::Task<std::pair<qint64, QList<Invoice>>> ApiInvoiceRepository::listLexofficeInvoiceOverviews()
{
    return queryRecords(QStringLiteral("/invoices/lexware-office"));
}

QCoro::Task<void> ApiInvoiceRepository::openInvoiceInLexoffice(QString lexwareInvoiceId)
{
    // Anything thrown as a std::exception, by building the path or by opening the page, ends in
    // the log, so the awaiting caller goes on normally.
    try {
        openLexwarePage(m_lexwareAppHost,
                        QStringLiteral("/permalink/invoices/view/") + encodeQueryValue(lexwareInvoiceId), m_openUrl);
    } catch (const std::exception &error) {
        logger().error(QStringLiteral("error opening the invoice in lexoffice ") + QString::fromUtf8(error.what()),
                       QString::fromUtf8(error.what()), currentStackTrace());
    }
    // Nothing above awaits, so this statement is what makes the function a coroutine; without it
    // the function would have to return a task itself.
    co_return;
}

TopicStream *ApiInvoiceRepository::invoice()
{
    return recordStream();
}
