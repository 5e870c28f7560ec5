#pragma once

#include <memory>

#include "kva_repository/kva_repository.h"

class ExpressApiRepository;

// Holds only the client: the backend publishes no topic for estimates.
class ApiKvaRepository : public KvaRepository {
public:
    explicit ApiKvaRepository(std::shared_ptr<ExpressApiRepository> api);

    static inline const QString dataText = QStringLiteral("Failed to parse kva data: ");

    QCoro::Task<std::pair<qint64, QList<Kva>>> queryKvas(QString jobNumber) override;
    QCoro::Task<QString> getKvaPdf(QString kvaId, bool letterhead) override;

private:
    std::shared_ptr<ExpressApiRepository> m_api;
};
