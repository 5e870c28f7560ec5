#pragma once

#include <memory>

#include "features/home/blocs/home_lookups.h"

class ExpressApiRepository;

// The return-card look-up on the backend's job list: the newest open job that carries the card.
class ApiHomeLookups : public HomeLookups {
public:
    explicit ApiHomeLookups(std::shared_ptr<ExpressApiRepository> api);

    // Throws the client's errors unchanged, RecordParseError "Failed to parse job data: ..." for a job
    // that cannot be read.
    QCoro::Task<std::optional<QString>> jobNumberByReturnCard(const QString &returnCard) override;

    // "/jobs?return_card=<card>&closed_at=null&sort=-updated_at", the card encoded as a query value.
    static QString returnCardQuery(const QString &returnCard);

private:
    std::shared_ptr<ExpressApiRepository> m_api;
};
