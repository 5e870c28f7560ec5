/*
 * Turns calls for parts, serial-numbered pieces, labels and goods-in into requests to the backend.
 * Plain part records go through the inherited ApiRecordRepository helpers and pieces through
 * m_individualParts, which has its own path, error text and reader; the remaining calls use m_api
 * directly. resolvePartNumber and createDelivery await the answer first and parse it inside
 * parseRecord afterwards, so client errors keep their type. createDelivery may run uploadNotePdf
 * beforehand, since the delivery it posts must already name the stored PDF.
 */
#include "part_repository/api_part_repository.h"

#include <stdexcept>

#include <QUrl>

#include "api_repository/api_error.h"
#include "api_repository/entity_reader.h"
#include "api_repository/express_api_repository.h"
#include "api_repository/record_parsing.h"
#include "api_repository/web_socket_topic_subscription.h"
#include "core/json/wire.h"
#include "core/logging/logger.h"
#include "part_repository/entities/individual_part_entity.h"
#include "part_repository/entities/part_entity.h"

namespace {

// PartRepository promises these four prefixes to its callers, so a change here changes the
// interface.
const QString dataText = QStringLiteral("Failed to parse part data: ");
const QString individualDataText = QStringLiteral("Failed to parse individual part data: ");
const QString resolvedDataText = QStringLiteral("Failed to parse resolved part data: ");
const QString deliveryDataText = QStringLiteral("Failed to parse delivery data: ");

// The readers are plain function pointers: the constructor hands them to the record helpers, and
// resolvePartNumber calls them directly.
constexpr auto readPart = &readThroughEntity<Part, PartEntity>;

constexpr auto readIndividualPart = &readThroughEntity<IndividualPart, IndividualPartEntity>;

} // namespace

// The base is built before the member and takes over api by move, so m_individualParts has to use
// m_api; the parameter is empty by then.
ApiPartRepository::ApiPartRepository(std::shared_ptr<ExpressApiRepository> api)
    : ApiRecordRepository(std::move(api), {QStringLiteral("/parts"), QStringLiteral("parts"), QStringLiteral("part"),
                                           dataText, readPart})
    , m_individualParts(m_api, QStringLiteral("/individual-parts"), individualDataText, readIndividualPart)
{
}

TopicStream *ApiPartRepository::parts()
{
    return recordStream();
}

QCoro::Task<std::pair<qint64, QList<Part>>> ApiPartRepository::queryParts(QString search, PartQuery query)
{
    // Each filter is appended with "&", which relies on recordSearchPath having opened the query
    // string already. With onlyAvailable and favoritesFirst set, the path ends in
    // "&available_count_inverted=0&sort=-is_favorite".
    QString path = recordSearchPath(QStringLiteral("/parts"), query.offset, search);
    if (query.onlyAvailable)
        path += QStringLiteral("&available_count_inverted=0");
    if (query.noService)
        path += QStringLiteral("&service=false");
    // "hide_empty" is the wire name of Part::hidden, so this asks for parts that are not hidden.
    // The default showHidden = true adds no filter.
    if (!query.showHidden)
        path += QStringLiteral("&hide_empty=false");
    if (query.favoritesFirst)
        path += QStringLiteral("&sort=-is_favorite");
    return queryRecords(path);
}

QCoro::Task<Part> ApiPartRepository::updatePart(Part stored, Part changed)
{
    // The path must come from the stored part: when A-100 becomes A-200, the request goes to A-100
    // and the body carries A-200.
    return updateRecord(recordPath(stored.partNumber), std::move(changed));
}

QCoro::Task<void> ApiPartRepository::deletePart(Part part)
{
    return deleteRecord(recordPath(part.partNumber));
}

QCoro::Task<void> ApiPartRepository::downloadInventoryCsv()
{
    co_await m_api->downloadAuthenticatedCsv(QStringLiteral("inventory"));
}

QCoro::Task<IndividualPart> ApiPartRepository::resolveShort(QString shortId)
{
    // Going through m_individualParts gives read failures the text for individual parts, not the
    // one for resolved parts.
    return m_individualParts.fetchRecord(QStringLiteral("/individual-parts/short/") + encodeQueryValue(shortId));
}

QCoro::Task<ResolvedPart> ApiPartRepository::resolvePartNumber(QString code)
{
    const nlohmann::ordered_json json = co_await m_api->authenticatedApiRequestSingle(
        RequestType::get, QStringLiteral("/parts/resolve/") + encodeQueryValue(code));
    co_return parseRecord(resolvedDataText, [&] {
        ResolvedPart resolved;
        // Any other type, or none, is read as a part, so exactly one member of the result is set.
        if (wire::optionalString(json, "type") == QStringLiteral("individual_part"))
            resolved.individualPart = readIndividualPart(json);
        else
            resolved.part = readPart(json);
        return resolved;
    });
}

QCoro::Task<std::pair<qint64, QList<IndividualPart>>>
ApiPartRepository::listIndividualParts(std::optional<QString> partNumber, std::optional<bool> used,
                                       IndividualPartQuery query)
{
    // Part number "A-100", used = false and a default query give
    // "/individual-parts?take=25&skip=0&part_number=A-100&all=&used=false". The "all" key is sent
    // even when the search text is empty.
    QString path = QStringLiteral("/individual-parts?take=") + QString::number(query.count) + QStringLiteral("&skip=") +
                   QString::number(query.offset);
    if (partNumber && !partNumber->isEmpty())
        path += QStringLiteral("&part_number=") + encodeQueryValue(*partNumber);
    path += QStringLiteral("&all=") + encodeQueryValue(query.query);
    // Three cases: no value asks for used and unused pieces alike, true and false each for one
    // kind.
    if (used)
        path += *used ? QStringLiteral("&used=true") : QStringLiteral("&used=false");
    if (query.deliveryNoteNumber && !query.deliveryNoteNumber->isEmpty())
        path += QStringLiteral("&delivery_note_number=") + encodeQueryValue(*query.deliveryNoteNumber);
    return m_individualParts.queryRecords(path);
}

QCoro::Task<IndividualPart> ApiPartRepository::getIndividualPartByPart(Part part)
{
    // One unused piece is enough, hence take=1. The second argument is the text for the case that
    // the list comes back empty.
    return m_individualParts.firstRecord(QStringLiteral("/individual-parts?part_number=") +
                                             encodeQueryValue(part.partNumber) + QStringLiteral("&take=1&used=false"),
                                         QStringLiteral("No unused individual part found for part ") + part.partNumber);
}

QCoro::Task<IndividualPart> ApiPartRepository::getIndividualPartByShort(QString shortId)
{
    return m_individualParts.firstRecord(QStringLiteral("/individual-parts?short=") + encodeQueryValue(shortId) +
                                             QStringLiteral("&take=1&used=false"),
                                         QStringLiteral("No individual part found with short_id ") + shortId);
}

// Builds on getIndividualPartByShort and turns its exceptions into "none", so callers need only
// test the optional.
QCoro::Task<std::optional<IndividualPart>> ApiPartRepository::validateIndividualPartId(QString partNumber,
                                                                                       QString shortId)
{
    std::optional<IndividualPart> piece;
    try {
        // The handlers are tried in order, so NotFoundError has to stand before std::exception;
        // otherwise an ordinary unknown id would be logged as an error.
        piece = co_await getIndividualPartByShort(shortId);
    } catch (const NotFoundError &) {
        co_return std::nullopt;
    } catch (const std::exception &error) {
        logger().error(QStringLiteral("Fehler beim Validieren der Individuellen Teile ID ") + wire::what(error),
                       wire::what(error), currentStackTrace());
        co_return std::nullopt;
    }
    // Both handlers return, so piece is set here. A piece of another part counts as no match, and
    // used is tested on the answer itself although the request already filters by it.
    if (piece->part.partNumber != partNumber || piece->used)
        co_return std::nullopt;
    co_return piece;
}

QCoro::Task<void> ApiPartRepository::deleteIndividualPart(IndividualPart individualPart)
{
    // Deletion goes by the backend's individualPartId, not by the short id printed on the label.
    co_await m_individualParts.deleteRecord(m_individualParts.recordPath(individualPart.individualPartId));
}

QCoro::Task<QString> ApiPartRepository::getLabelPdf(std::optional<QStringList> shortIds,
                                                    std::optional<QString> deliveryNoteNumber)
{
    // The body goes out even when empty: it is what makes the download a POST.
    std::optional<wire::Json> body = wire::Json::object();
    // The two keys are independent: either, both or neither may be in the body. An empty list of
    // ids still sends "shorts", while an absent one leaves the key out.
    if (shortIds)
        (*body)["shorts"] = wire::toJson(*shortIds);
    if (deliveryNoteNumber)
        (*body)["delivery_note_number"] = wire::toJson(*deliveryNoteNumber);
    // Named values, not temporaries inside `co_return co_await`: GCC 12 destroys those twice.
    const QString path = QStringLiteral("/individual-parts/part-labels-pdf");
    const QString file = co_await m_api->getPdf(path, std::move(body));
    co_return file;
}

// Asks the backend for a file name and an upload address, puts the bytes there and returns the
// name for the delivery note's pdfFile.
QCoro::Task<QString> ApiPartRepository::uploadNotePdf(QByteArray bytes)
{
    const nlohmann::ordered_json answer = co_await m_api->authenticatedApiRequestSingle(
        RequestType::get, QStringLiteral("/part-delivery-notes/file-upload-url"));
    // The type is tested before reading, so a missing, null or non-string value ends up in the one
    // NoResponseError below.
    const std::optional<QString> fileName = answer.contains("fileName") && answer["fileName"].is_string()
                                                ? wire::optionalString(answer, "fileName")
                                                : std::nullopt;
    const std::optional<QString> uploadUrl = answer.contains("uploadUrl") && answer["uploadUrl"].is_string()
                                                 ? wire::optionalString(answer, "uploadUrl")
                                                 : std::nullopt;
    if (!fileName || !uploadUrl)
        throw NoResponseError(QStringLiteral("Upload address answer without fileName or uploadUrl"));
    // The presigned address is used exactly as given: re-encoding it would break its signature.
    co_await m_api->uploadFile(QUrl::fromEncoded(uploadUrl->toUtf8(), QUrl::StrictMode), bytes,
                               QStringLiteral("application/pdf"));
    // Reached only after the upload finished without throwing, so a failed upload never yields a
    // name.
    co_return *fileName;
}

QCoro::Task<std::optional<PartDeliveryNote>>
ApiPartRepository::createDelivery(QList<Part> parts, QList<int> quantities, QList<double> purchasePrices,
                                  std::optional<PartDeliveryNote> deliveryNote, std::optional<QByteArray> notePdf)
{
    // Positions pair the lists by index; a short list would silently drop or misprice stock.
    if (parts.size() != quantities.size() || parts.size() != purchasePrices.size())
        throw std::invalid_argument("createDelivery: parts, quantities and purchase prices differ in length");

    // Must come before the body is built, because the note's JSON carries the file name. A PDF
    // without a note is not uploaded.
    if (deliveryNote && notePdf)
        deliveryNote = deliveryNote->copyWith(co_await uploadNotePdf(*notePdf));

    // One object per index: three pieces bought at 12.5 become the part's record with "quantity" 3
    // and "purchase_price" 12.5.
    wire::Json positions = wire::Json::array();
    for (qsizetype i = 0; i < parts.size(); ++i) {
        wire::Json position = wire::Json::object();
        position["part"] = parts[i].toEntity().toJson();
        position["quantity"] = quantities[i];
        position["purchase_price"] = purchasePrices[i];
        positions.push_back(std::move(position));
    }
    wire::Json body = wire::Json::object();
    body["positions"] = std::move(positions);
    // The key is present in every request; without a note its value is null.
    body["deliveryNote"] = deliveryNote ? deliveryNote->toJson() : wire::Json(nullptr);

    const nlohmann::ordered_json answer = co_await m_api->authenticatedApiRequestSingle(
        RequestType::post, QStringLiteral("/part-delivery-notes"), withBody(std::move(body)));
    // The lambda names its return type because its two returns, nullopt and a PartDeliveryNote,
    // differ in type.
    co_return parseRecord(deliveryDataText, [&]() -> std::optional<PartDeliveryNote> {
        // No number means that no note was stored, which is a valid result. Once there is a
        // number, the other required fields must be there too, or the answer counts as unreadable.
        if (!wire::optionalString(answer, "part_delivery_note_number"))
            return std::nullopt;
        return PartDeliveryNote::fromJson(answer);
    });
}
