#pragma once

#include <memory>

#include "navigation/home/home_lookups.h"

class JobRepository;

namespace home {

// The return-card look-up on the job repository: the newest open job that carries the card.
class JobRepositoryLookups : public HomeLookups {
public:
    explicit JobRepositoryLookups(std::shared_ptr<JobRepository> jobs);

    // The repository's failures pass through unchanged.
    QCoro::Task<std::optional<QString>> jobNumberByReturnCard(const QString &returnCard) override;

private:
    std::shared_ptr<JobRepository> m_jobs;
};

} // namespace home
