#pragma once

#include <memory>

#include "branch_repository/branch_repository.h"

class ExpressApiRepository;
class WebSocketTopicSubscription;

class ApiBranchRepository : public BranchRepository {
public:
    explicit ApiBranchRepository(std::shared_ptr<ExpressApiRepository> api);
    ~ApiBranchRepository() override;

    static inline const QString dataText = QStringLiteral("Failed to parse branch data: ");
    static inline const QString geocodeDataText = QStringLiteral("Failed to parse geocode data: ");

    // The exact path of a list query: without a count it goes on straight with "&skip=".
    static QString queryPath(const QString &searchText, std::optional<int> count, int offset);

    QCoro::Task<std::pair<qint64, QList<Branch>>> queryBranchs(QString searchText, std::optional<int> count = 25,
                                                               int offset = 0) override;
    QCoro::Task<Branch> createBranch(Branch branch) override;
    QCoro::Task<Branch> updateBranch(Branch loaded, Branch edited) override;
    QCoro::Task<void> deleteBranch(Branch branch) override;
    QCoro::Task<GeocodeResult> geocodeAddress(QString street, QString plz, QString city) override;
    QCoro::Task<QString> uploadBranchPdf(QByteArray bytes) override;

    TopicStream *branch() override;
    QCoro::Task<void> cancelSubscription() override;

private:
    std::shared_ptr<ExpressApiRepository> m_api;
    std::unique_ptr<WebSocketTopicSubscription> m_subscription;
};
