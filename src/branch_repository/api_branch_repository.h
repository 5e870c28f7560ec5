/*
 * Binds the branch interface to the backend by way of a record base class template, which derives
 * the shared list, create, update and delete requests from the few values the constructor hands
 * it. The overrides here add the branch paths, geocoding and the upload.
 */
#pragma once

#include <memory>

#include "api_repository/api_record_repository.h"
#include "branch_repository/branch_repository.h"

class ApiBranchRepository : public ApiRecordRepository<BranchRepository, Branch> {
public:
    explicit ApiBranchRepository(std::shared_ptr<ExpressApiRepository> api);

    // Both texts end in a colon and a blank because the detail of the reading error follows them.
    static inline const QString dataText = QStringLiteral("Failed to parse branch data: ");
    static inline const QString geocodeDataText = QStringLiteral("Failed to parse geocode data: ");

    // The exact path of a list query: without a count it goes on straight with "&skip=".
    static QString queryPath(const QString &searchText, std::optional<int> count, int offset);

    // Default arguments follow the static type of the call, so 25 and 0 must match those in
    // BranchRepository; otherwise the same call would fetch a different page depending on the
    // pointer's type.
    QCoro::Task<std::pair<qint64, QList<Branch>>> queryBranchs(QString searchText, std::optional<int> count = 25,
                                                               int offset = 0) override;
    QCoro::Task<Branch> createBranch(Branch branch) override;
    QCoro::Task<Branch> updateBranch(Branch loaded, Branch edited) override;
    QCoro::Task<void> deleteBranch(Branch branch) override;
    QCoro::Task<GeocodeResult> geocodeAddress(QString street, QString plz, QString city) override;
    QCoro::Task<QString> uploadBranchPdf(QByteArray bytes) override;

    TopicStream *branch() override;
};
