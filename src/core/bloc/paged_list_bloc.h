#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include <QCoro/QCoroTask>
#include <QList>
#include <QMetaObject>
#include <QString>

#include "core/bloc/bloc_base.h"
#include "core/bloc/coalesced_reload.h"
#include "core/bloc/paged_list.h"
#include "core/topics/topic_stream.h"

// Which search text a loaded page keeps in its state: the one its load event asked for (an event
// without one keeps what the state it starts from has) or the one actually searched with (the event's,
// else the previous one).
enum class KeptListQuery { asked, searched };

// What a load's states start from: an empty state that keeps only count, offset and search text, so
// the records go while a page loads and after a failure; or the holder's state as it is, so records,
// message and everything else stay until the new page replaces them.
enum class ListLoadBase { empty, current };

// How one holder's load builds its states beside the page itself.
template <typename State> struct ListLoadRules {
    // Logged before the error's text when a load fails.
    QString failureSentence{};
    KeptListQuery kept = KeptListQuery::asked;
    ListLoadBase base = ListLoadBase::empty;
    // Sets what the holder keeps beside the list (its filters) on every state the load emits; the
    // state's status tells which of them it is.
    std::function<void(State &)> keep{};
    // The offset to load from the one asked for and the previous total (none counts as 0).
    std::function<int(std::optional<int> requested, std::optional<int> previousTotal)> offsetFor = clampListOffset;
};

// The state of a searched list kept by a PagedListBloc: the members its load reads and writes, the
// holder's status (from `loading` on) and its last message. A holder's state adds its own filters and
// results to it.
template <typename Record, typename Status> struct SearchedListState {
    Status status = Status::loading;
    std::optional<QList<Record>> data;
    std::optional<qint64> totalDocumentCount = 0;
    std::optional<int> offset = 0;
    std::optional<QString> query;
    std::optional<QString> message;

    bool operator==(const SearchedListState &) const = default;
};

namespace paged_list_detail {

template <typename T> void forget(std::optional<T> &value)
{
    value = std::nullopt;
}
template <typename T> void forget(T &value)
{
    value = T();
}

} // namespace paged_list_detail

// A holder of one page of records whose state has `status` (with `loading`, `loaded` and `error`),
// `data`, `totalDocumentCount`, `offset`, `message` and, where the list is searched, `query`. It offers the load every
// such list does, so paging, stale answers and failures behave the same on every list page, and the reload of the page
// on screen whenever the records' topic reports a change.
template <typename State> class PagedListBloc : public Bloc<State> {
public:
    using Bloc<State>::Bloc;
    ~PagedListBloc() override { stopTopic(); }

protected:
    // Emits the loading state (count, offset and search kept), asks `fetch(search, offset)` for the page
    // and emits it, or on failure the error state with the error's text after logging `failureSentence`.
    // The newest load wins: an older answer arriving later is dropped, and so is its failure.
    template <typename Fetch>
    QCoro::Task<void> loadPage(std::optional<int> requestedOffset, std::optional<QString> requestedQuery, Fetch fetch,
                               QString failureSentence, KeptListQuery kept)
    {
        ListLoadRules<State> rules{.failureSentence = std::move(failureSentence), .kept = kept};
        co_await loadPage(requestedOffset, std::move(requestedQuery), std::move(fetch), std::move(rules));
    }

    // The load as `rules` shape it. `fetch` is asked only once the loading state was emitted, so it may
    // read the filters that state holds.
    template <typename Fetch>
    QCoro::Task<void> loadPage(std::optional<int> requestedOffset, std::optional<QString> requestedQuery, Fetch fetch,
                               ListLoadRules<State> rules)
    {
        using Status = decltype(std::declval<State>().status);
        const State before = this->state();
        QString search;
        if constexpr (searched)
            search = requestedQuery.value_or(before.query.value_or(QString()));
        State loading = startOf(rules.base);
        loading.status = Status::loading;
        if (rules.base == ListLoadBase::empty) {
            loading.totalDocumentCount = before.totalDocumentCount;
            loading.offset = before.offset;
            if constexpr (searched)
                loading.query = before.query;
        }
        emitShaped(std::move(loading), rules);

        std::optional<int> previousTotal;
        if (before.totalDocumentCount)
            previousTotal = int(*before.totalDocumentCount);
        const int offset = rules.offsetFor(requestedOffset, previousTotal);
        const quint64 ticket = m_latestPage.start();
        try {
            const auto [count, page] = co_await this->guard(fetch(search, offset));
            if (!m_latestPage.isLatest(ticket))
                co_return;
            State loaded = startOf(rules.base);
            loaded.status = Status::loaded;
            loaded.data = page;
            loaded.totalDocumentCount = static_cast<typename decltype(loaded.totalDocumentCount)::value_type>(count);
            loaded.offset = offset;
            if constexpr (searched) {
                if (rules.kept == KeptListQuery::searched)
                    loaded.query = search;
                else if (requestedQuery)
                    loaded.query = requestedQuery;
            }
            emitShaped(std::move(loaded), rules);
        } catch (const std::exception &error) {
            if (!m_latestPage.isLatest(ticket))
                co_return;
            const QString text = this->logError(rules.failureSentence, error);
            State failed = startOf(rules.base);
            failed.status = Status::error;
            if (rules.base == ListLoadBase::empty) {
                paged_list_detail::forget(failed.totalDocumentCount);
                paged_list_detail::forget(failed.offset);
            }
            failed.message = text;
            emitShaped(std::move(failed), rules);
        }
    }

    // Every message of `topic` (and, with `afterReconnect`, every reconnect, whose missed changes
    // never arrive as messages) runs the load `reload` returns, read from the state at that moment. A
    // burst of messages runs one load and at most one more after it. A second call replaces the first.
    template <typename Reload> void reloadOnTopic(TopicStream *topic, Reload reload, bool afterReconnect = false)
    {
        stopTopic();
        const auto again = [this, reload] {
            if (this->isClosed() || !m_topicReloads.request())
                return;
            const auto guarded = [this, reload] {
                return this->guard(reload());
            };
            this->run(m_topicReloads.drain(guarded), QStringLiteral("TopicReload"));
        };
        m_topicMessages =
            QObject::connect(topic, &TopicStream::message, this, [again](const TopicMessage &) { again(); });
        if (afterReconnect)
            m_topicReconnects = QObject::connect(topic, &TopicStream::reconnected, this, again);
    }
    bool followsTopic() const { return bool(m_topicMessages); }

    // Ends the topic's reloads; with a repository, also its subscription at the backend.
    void stopTopic()
    {
        QObject::disconnect(m_topicMessages);
        QObject::disconnect(m_topicReconnects);
    }
    template <typename Repository> void stopTopic(std::shared_ptr<Repository> repository)
    {
        stopTopic();
        this->run(cancelTopic(std::move(repository)), QStringLiteral("cancelSubscription"));
    }

    // Every record of the list, not only the page on screen, as an export wants them: `fetchPage(offset)`
    // answers (total, page) and is asked page after page until a page is empty or the total is reached.
    template <typename Record, typename FetchPage> QCoro::Task<QList<Record>> fetchEveryPage(FetchPage fetchPage)
    {
        QList<Record> all;
        int offset = 0;
        for (;;) {
            const auto [count, page] = co_await this->guard(fetchPage(offset));
            all.append(page);
            offset += listPageSize;
            if (page.isEmpty() || offset >= count)
                break;
        }
        co_return all;
    }

    // The newest load wins also over loads a holder runs by hand.
    LatestRequest &latestPage() { return m_latestPage; }

private:
    static constexpr bool searched = requires(State state) { state.query; };

    State startOf(ListLoadBase base) const { return base == ListLoadBase::current ? this->state() : State(); }
    void emitShaped(State next, const ListLoadRules<State> &rules)
    {
        if (rules.keep)
            rules.keep(next);
        this->emitState(std::move(next));
    }
    template <typename Repository> static QCoro::Task<void> cancelTopic(std::shared_ptr<Repository> repository)
    {
        co_await repository->cancelSubscription();
    }

    LatestRequest m_latestPage;
    QMetaObject::Connection m_topicMessages;
    QMetaObject::Connection m_topicReconnects;
    CoalescedReload m_topicReloads;
};
