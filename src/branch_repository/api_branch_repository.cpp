/*
 * Carries out the branch operations against the backend. Listing, creating, updating and deleting
 * build a path here and leave the request to the record base class, which received the reader and
 * the error text in the constructor. Geocoding and the letterhead upload make requests of their
 * own through the shared client. Branch answers are read into a BranchEntity first and then become
 * a Branch.
 */
#include "branch_repository/api_branch_repository.h"

#include "api_repository/entity_reader.h"
#include "api_repository/express_api_repository.h"
#include "api_repository/presigned_upload.h"
#include "api_repository/record_parsing.h"
#include "api_repository/web_socket_topic_subscription.h"
#include "branch_repository/entities/branch_entity.h"
#include "core/json/wire.h"

namespace {

constexpr auto readBranch = &readThroughEntity<Branch, BranchEntity>;

} // namespace

ApiBranchRepository::ApiBranchRepository(std::shared_ptr<ExpressApiRepository> api)
    : ApiRecordRepository(std::move(api), {QStringLiteral("/branches"), QStringLiteral("branches"),
                                           QStringLiteral("branch"), dataText, readBranch})
{
}

// Static and free of requests, so the path can be built without a repository; recordSearchPath
// takes the offset before the search text, unlike this method.
QString ApiBranchRepository::queryPath(const QString &searchText, std::optional<int> count, int offset)
{
    return recordSearchPath(QStringLiteral("/branches"), offset, searchText, count);
}

QCoro::Task<std::pair<qint64, QList<Branch>>> ApiBranchRepository::queryBranchs(QString searchText,
                                                                                std::optional<int> count, int offset)
{
    return queryRecords(queryPath(searchText, count, offset));
}

QCoro::Task<Branch> ApiBranchRepository::createBranch(Branch branch)
{
    return createRecord(std::move(branch));
}

// The path comes from the loaded branch because the number itself can be edited: changing 2 to 5
// still addresses branch 2, and the 5 travels in the body.
QCoro::Task<Branch> ApiBranchRepository::updateBranch(Branch loaded, Branch edited)
{
    return updateRecord(recordPath(loaded.branchNumber), std::move(edited));
}

QCoro::Task<void> ApiBranchRepository::deleteBranch(Branch branch)
{
    return deleteRecord(recordPath(branch.branchNumber));
}

QCoro::Task<GeocodeResult> ApiBranchRepository::geocodeAddress(QString street, QString plz, QString city)
{
    nlohmann::ordered_json body = nlohmann::ordered_json::object();
    body["street"] = wire::toStd(street);
    body["plz"] = wire::toStd(plz);
    body["city"] = wire::toStd(city);
    // Awaited outside parseRecord, so a failed request keeps its own error class and only an
    // unreadable answer gets the geocode text.
    const auto json = co_await m_api->authenticatedApiRequestSingle(
        RequestType::post, QStringLiteral("/branches/geocode"), withBody(std::move(body)));
    co_return parseRecord(geocodeDataText, [&] { return GeocodeResult::fromJson(json); });
}

QCoro::Task<QString> ApiBranchRepository::uploadBranchPdf(QByteArray bytes)
{
    const QString urlPath = QStringLiteral("/branches/file-upload-url");
    // The letterhead is a PDF; a picture is accepted as well and keeps its own type.
    QString contentType = ExpressApiRepository::imageMimeType(bytes);
    // An empty type means the bytes were not recognised as a picture. The type has to be settled
    // before the next statement moves the bytes away.
    if (contentType.isEmpty())
        contentType = QStringLiteral("application/pdf");
    co_return co_await uploadThroughPresignedUrl(m_api, urlPath, std::move(bytes), contentType);
}

TopicStream *ApiBranchRepository::branch()
{
    return recordStream();
}
