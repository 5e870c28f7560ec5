/*
 * Holds the state of one page of offers and turns events into loads and deletions. An event that
 * arrives after closing is dropped; otherwise a coroutine works on the repository and emits new
 * states. Plain loads, topic messages and finished deletions all go through the same load, so the
 * offset is limited in one place.
 */
#include "features/offers/blocs/offer_bloc.h"

#include <algorithm>
#include <functional>

#include "core/bloc/state_with_status.h"
#include "offer_repository/offer_repository.h"

namespace offers {

int OfferState::pageNumber() const
{
    // Rounds up, so an offset between two page starts counts as the later page: with 25 a page,
    // offset 25 gives 49 / 25 + 1 = 2 and offset 30 gives 54 / 25 + 1 = 3.
    return (offset + listPageSize - 1) / listPageSize + 1;
}

int OfferState::pageCount() const
{
    const qint64 total = totalDocumentCount.value_or(0);
    // Rounds up in whole numbers: 51 offers give 75 / 25 = 3 pages, 50 give 74 / 25 = 2.
    return int((total + listPageSize - 1) / listPageSize);
}

OfferBloc::OfferBloc(std::shared_ptr<OfferRepository> repository, QObject *parent)
    : PagedListBloc<OfferState>(QStringLiteral("OfferBloc"), OfferState{}, parent)
    , m_repository(std::move(repository))
{
}

void OfferBloc::onClose()
{
    if (followsTopic())
        stopTopic(m_repository);
}

void OfferBloc::add(const OfferSubscribe &)
{
    if (isClosed() || followsTopic())
        return;
    // Changes made while the connection was down never arrive as messages.
    reloadOnTopic(
        m_repository->offer(), [this] { return onLoad(std::nullopt); }, true);
}

void OfferBloc::add(const LoadOffers &event)
{
    if (isClosed())
        return;
    run(onLoad(event.offset), QStringLiteral("LoadOffers"));
}

int OfferBloc::offsetToLoad(std::optional<int> requested, std::optional<qint64> total)
{
    if (!requested || *requested < 0)
        return 0;
    const qint64 count = total.value_or(0);
    // The `- 1` keeps a full last page from counting as one more: 50 offers give (49 / 25) * 25 =
    // 25, so a request for 50 loads 25. With no known total the result is 0, whatever was asked.
    const int lastPage = count > 0 ? int((count - 1) / listPageSize) * listPageSize : 0;
    return std::min(*requested, lastPage);
}

QCoro::Task<void> OfferBloc::onLoad(std::optional<int> requested)
{
    const std::function fetch = [repository = m_repository](const QString &, int offset) {
        return repository->listOffers(offset, false);
    };
    // The page's offers stay while the next one loads and after a failure; paging never passes the
    // last page.
    ListLoadRules<OfferState> rules{.base = ListLoadBase::current,
                                    .offsetFor = [](std::optional<int> asked, std::optional<int> previousTotal) {
                                        std::optional<qint64> total;
                                        if (previousTotal)
                                            total = *previousTotal;
                                        return offsetToLoad(asked, total);
                                    }};
    co_await loadPage(requested, std::nullopt, fetch, std::move(rules));
}

void OfferBloc::add(const DeleteOfferOverview &event)
{
    if (isClosed())
        return;
    run(onDelete(event.offer), QStringLiteral("DeleteOfferOverview"));
}

// The first page is loaded only once the backend has deleted the offer, so it never shows it again.
QCoro::Task<void> OfferBloc::onDelete(Offer offer)
{
    // `offer` is a copy in the coroutine's frame, since the event it came from may be gone after
    // the first suspension.
    emitState(stateWithStatus(state(), OfferStatus::loading));
    try {
        co_await guard(m_repository->deleteOffer(offer));
    } catch (const std::exception &error) {
        const QString text = logError(QString(), error);
        emitState(stateWithStatus(state(), OfferStatus::error, text));
        co_return;
    }
    co_await onLoad(std::nullopt);
}

} // namespace offers
