#pragma once

#include <QList>

#include "branch_repository/branch_repository.h"
#include "support/call_script.h"

// The shop's branches in memory; only the query is meant to be used.
class FakeBranchRepository : public BranchRepository {
public:
    CallScript script;
    QList<Branch> branches;
    QList<std::optional<int>> counts; // the page size of every query

    QCoro::Task<std::pair<qint64, QList<Branch>>> queryBranchs(QString searchText, std::optional<int> count = 25,
                                                               int offset = 0) override
    {
        counts.append(count);
        QList<Branch> answer;
        for (const Branch &branch : branches) {
            if (searchText.isEmpty() || branch.name.contains(searchText, Qt::CaseInsensitive))
                answer.append(branch);
        }
        const qint64 total = answer.size();
        if (count)
            answer = answer.mid(offset, *count);
        co_await script.step(QStringLiteral("queryBranchs ") + searchText);
        co_return std::pair<qint64, QList<Branch>>{total, answer};
    }
    QCoro::Task<Branch> createBranch(Branch branch) override { co_return branch; }
    QCoro::Task<Branch> updateBranch(Branch, Branch edited) override { co_return edited; }
    QCoro::Task<void> deleteBranch(Branch) override { co_return; }
    QCoro::Task<GeocodeResult> geocodeAddress(QString, QString, QString) override { co_return GeocodeResult{}; }
    QCoro::Task<QString> uploadBranchPdf(QByteArray) override { co_return QString(); }
    TopicStream *branch() override { return nullptr; }
    QCoro::Task<void> cancelSubscription() override { co_return; }
};

inline Branch fakeBranch(int number, const QString &name)
{
    Branch branch;
    branch.branchNumber = number;
    branch.name = name;
    return branch;
}
