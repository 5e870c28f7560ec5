#include "features/branches/blocs/branch_bloc.h"

#include "branch_repository/branch_repository.h"
#include "core/bloc/paged_list.h"
#include "core/topics/topic_stream.h"

namespace branches {

BranchBloc::BranchBloc(std::shared_ptr<BranchRepository> repository, QObject *parent)
    : Bloc<BranchState>(QStringLiteral("BranchBloc"), BranchState{}, parent)
    , m_repository(std::move(repository))
{
}

void BranchBloc::onClose()
{
    QObject::disconnect(m_subscription);
    run(
        [](std::shared_ptr<BranchRepository> repository) -> QCoro::Task<void> {
            co_await repository->cancelSubscription();
        }(m_repository),
        QStringLiteral("cancelSubscription"));
}

void BranchBloc::add(const BranchSubscribe &)
{
    if (m_subscription)
        return;
    m_subscription = connect(m_repository->branch(), &TopicStream::message, this, [this](const TopicMessage &) {
        add(LoadBranch{state().offset, state().query});
    });
}

void BranchBloc::add(const LoadBranch &event)
{
    run(onLoad(event), QStringLiteral("LoadBranch"));
}

QCoro::Task<void> BranchBloc::onLoad(LoadBranch event)
{
    BranchState loading;
    loading.status = BranchStatus::loading;
    loading.totalDocumentCount = state().totalDocumentCount;
    loading.offset = state().offset;
    loading.query = state().query;
    emitState(loading);
    const std::optional<int> previousTotal =
        state().totalDocumentCount ? std::optional<int>(int(*state().totalDocumentCount)) : std::nullopt;
    const int offset = clampListOffset(event.offset, previousTotal);
    const QString search = event.query.value_or(state().query.value_or(QString()));
    const quint64 ticket = ++m_latestLoad;
    try {
        const auto [count, page] = co_await guard(m_repository->queryBranchs(search, listPageSize, offset));
        if (ticket != m_latestLoad)
            co_return;
        BranchState loaded;
        loaded.status = BranchStatus::loaded;
        loaded.data = page;
        loaded.totalDocumentCount = count;
        loaded.offset = offset;
        loaded.query = event.query;
        emitState(loaded);
    } catch (const BlocClosed &) {
        throw;
    } catch (const std::exception &error) {
        if (ticket != m_latestLoad)
            co_return;
        const QString text = logError(QStringLiteral("Fehler beim Laden der Filialen "), error);
        BranchState failed;
        failed.status = BranchStatus::error;
        failed.totalDocumentCount = std::nullopt;
        failed.offset = std::nullopt;
        failed.message = text;
        emitState(failed);
    }
}

} // namespace branches
