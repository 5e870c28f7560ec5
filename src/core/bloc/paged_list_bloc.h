#pragma once

#include <exception>
#include <optional>
#include <utility>

#include <QCoro/QCoroTask>
#include <QString>

#include "core/bloc/bloc_base.h"
#include "core/bloc/paged_list.h"

// Which search text a loaded page keeps in its state: the one its load event asked for (an event
// without one keeps none) or the one actually searched with (the event's, else the previous one).
enum class KeptListQuery { asked, searched };

// A holder of one page of records whose state has `status` (with `loading`, `loaded` and `error`),
// `data`, `totalDocumentCount`, `offset`, `query` and `message`. It offers the load every such list
// does, so paging, stale answers and failures behave the same on every list page.
template <typename State> class PagedListBloc : public Bloc<State> {
public:
    using Bloc<State>::Bloc;

protected:
    // Emits the loading state (count, offset and search kept), asks `fetch(search, offset)` for the page
    // and emits it, or on failure the error state with the error's text after logging `failureSentence`.
    // The newest load wins: an older answer arriving later is dropped, and so is its failure.
    template <typename Fetch>
    QCoro::Task<void> loadPage(std::optional<int> requestedOffset, std::optional<QString> requestedQuery, Fetch fetch,
                               QString failureSentence, KeptListQuery kept)
    {
        using Status = decltype(std::declval<State>().status);
        const State before = this->state();
        const QString search = requestedQuery.value_or(before.query.value_or(QString()));
        State loading;
        loading.status = Status::loading;
        loading.totalDocumentCount = before.totalDocumentCount;
        loading.offset = before.offset;
        loading.query = before.query;
        this->emitState(loading);

        std::optional<int> previousTotal;
        if (before.totalDocumentCount)
            previousTotal = int(*before.totalDocumentCount);
        const int offset = clampListOffset(requestedOffset, previousTotal);
        const quint64 ticket = m_latestPage.start();
        try {
            const auto [count, page] = co_await this->guard(fetch(search, offset));
            if (!m_latestPage.isLatest(ticket))
                co_return;
            State loaded;
            loaded.status = Status::loaded;
            loaded.data = page;
            loaded.totalDocumentCount = static_cast<typename decltype(loaded.totalDocumentCount)::value_type>(count);
            loaded.offset = offset;
            if (kept == KeptListQuery::asked)
                loaded.query = requestedQuery;
            else
                loaded.query = search;
            this->emitState(loaded);
        } catch (const std::exception &error) {
            if (!m_latestPage.isLatest(ticket))
                co_return;
            const QString text = this->logError(failureSentence, error);
            State failed;
            failed.status = Status::error;
            failed.totalDocumentCount = std::nullopt;
            failed.offset = std::nullopt;
            failed.message = text;
            this->emitState(failed);
        }
    }

private:
    LatestRequest m_latestPage;
};
