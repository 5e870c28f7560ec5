#pragma once

#include <optional>
#include <utility>

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include "branch_repository/models/branch.h"
#include "branch_repository/models/geocode_result.h"

class TopicStream;

// The shop's branches. Failures are thrown: the client's ApiError classes pass unchanged; answers
// that cannot be read raise RecordParseError "Failed to parse branch data: ..." or "Failed to parse
// geocode data: ...".
class BranchRepository {
public:
    virtual ~BranchRepository() = default;

    // (total count, branches). No count asks for every branch at once.
    virtual QCoro::Task<std::pair<qint64, QList<Branch>>>
    queryBranchs(QString searchText, std::optional<int> count = 25, int offset = 0) = 0;
    virtual QCoro::Task<Branch> createBranch(Branch branch) = 0;
    // Sent to the loaded branch's number; the body is the edited branch.
    virtual QCoro::Task<Branch> updateBranch(Branch loaded, Branch edited) = 0;
    virtual QCoro::Task<void> deleteBranch(Branch branch) = 0;
    // A NotFoundError means the address was not found.
    virtual QCoro::Task<GeocodeResult> geocodeAddress(QString street, QString plz, QString city) = 0;
    // Stores the letterhead file; returns the file name the branch then carries.
    virtual QCoro::Task<QString> uploadBranchPdf(QByteArray bytes) = 0;

    // Messages of the topic "branches"; `data` holds a Branch. Connects on first call.
    virtual TopicStream *branch() = 0;
    virtual QCoro::Task<void> cancelSubscription() = 0;
};
