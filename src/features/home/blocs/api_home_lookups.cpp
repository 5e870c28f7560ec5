#include "features/home/blocs/api_home_lookups.h"

#include "api_repository/express_api_repository.h"
#include "api_repository/record_parsing.h"
#include "job_repository/entities/job_entity.h"

ApiHomeLookups::ApiHomeLookups(std::shared_ptr<ExpressApiRepository> api)
    : m_api(std::move(api))
{
}

QString ApiHomeLookups::returnCardQuery(const QString &returnCard)
{
    return QStringLiteral("/jobs?return_card=") + encodeQueryValue(returnCard) +
           QStringLiteral("&closed_at=null&sort=-updated_at");
}

QCoro::Task<std::optional<QString>> ApiHomeLookups::jobNumberByReturnCard(const QString &returnCard)
{
    const QString path = returnCardQuery(returnCard);
    const ListResponse response = co_await m_api->authenticatedApiRequestList(path);
    if (response.entities.empty())
        co_return std::nullopt;
    // The whole job is read, as the job list reads it: a job that cannot be read is a failure, not a hit.
    const JobEntity job = parseRecord(QStringLiteral("Failed to parse job data: "),
                                      [&] { return JobEntity::fromJson(response.entities.front()); });
    co_return job.jobNumber;
}
