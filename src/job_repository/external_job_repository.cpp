#include "job_repository/external_job_repository.h"

#include <QUrl>

#include "api_repository/entity_writer.h"
#include "api_repository/express_api_repository.h"
#include "api_repository/record_parsing.h"
#include "core/json/wire.h"
#include "job_repository/entities/job_entity.h"
#include "status_repository/entities/status_entity.h"

namespace {

const QString externalJobDataText = QStringLiteral("Failed to parse workshop job data: ");

ExternalJob readExternalJob(const nlohmann::ordered_json &json)
{
    return parseRecord(externalJobDataText, [&] {
        ExternalJob view;
        if (!json.contains("job") || !json["job"].is_object())
            throw wire::ReadError("job missing");
        view.job = Job::fromEntity(JobEntity::fromJson(json["job"]));
        if (json.contains("statuses") && json["statuses"].is_array()) {
            for (const auto &status : json["statuses"])
                view.statuses.append(Status::fromEntity(StatusEntity::fromJson(status)));
        }
        return view;
    });
}

} // namespace

ApiExternalJobRepository::ApiExternalJobRepository(std::shared_ptr<ExpressApiRepository> api)
    : m_api(std::move(api))
{
}

QString ApiExternalJobRepository::path(const QString &store, const QString &jobNumber)
{
    // Each a path segment of its own: a "/" in a job number is encoded too.
    const auto segment = [](const QString &text) {
        return QString::fromLatin1(QUrl::toPercentEncoding(text));
    };
    return QStringLiteral("/jobs/public/external/") + segment(store) + u'/' + segment(jobNumber);
}

QCoro::Task<ExternalJob> ApiExternalJobRepository::loadJob(QString store, QString jobNumber, QString pin)
{
    nlohmann::ordered_json body = nlohmann::ordered_json::object();
    body["pin"] = pin.toStdString();
    const auto json = co_await m_api->apiRequestSingle(RequestType::post, path(store, jobNumber), withBody(body));
    co_return readExternalJob(json);
}

QCoro::Task<ExternalJob> ApiExternalJobRepository::saveJob(QString store, QString jobNumber, QString pin,
                                                           std::optional<Status> status, QList<JobHistory> history)
{
    nlohmann::ordered_json body = nlohmann::ordered_json::object();
    body["pin"] = pin.toStdString();
    body["status"] = writeThroughEntityOrNull(status);
    nlohmann::ordered_json entries = nlohmann::ordered_json::array();
    for (const JobHistory &entry : history)
        entries.push_back(entry.toJson());
    body["history"] = std::move(entries);
    const auto json = co_await m_api->apiRequestSingle(RequestType::put, path(store, jobNumber), withBody(body));
    co_return readExternalJob(json);
}
