#include "navigation/home/job_repository_lookups.h"

#include "job_repository/job_repository.h"

namespace home {

JobRepositoryLookups::JobRepositoryLookups(std::shared_ptr<JobRepository> jobs)
    : m_jobs(std::move(jobs))
{
}

QCoro::Task<std::optional<QString>> JobRepositoryLookups::jobNumberByReturnCard(const QString &returnCard)
{
    const std::optional<Job> job = co_await m_jobs->getJobByReturnCard(returnCard);
    if (!job)
        co_return std::nullopt;
    co_return QString(job->jobNumber);
}

} // namespace home
