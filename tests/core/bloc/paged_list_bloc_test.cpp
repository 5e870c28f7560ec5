// The paged list base on a small note list whose backend answers only when the test says so: the
// loading state and the page or the failure after it, what a load keeps of the state before it, the
// offset stepped back past the end, the newest load winning, topic reloads and fetching every page.

#include <stdexcept>
#include <utility>

#include <QTest>

#include "core/bloc/paged_list_bloc.h"
#include "gate.h"
#include "support/run_until_idle.h"
#include "support/state_recorder.h"
#include "support/test_main.h"

namespace {

enum class NoteListStatus { loading, loaded, error };

// A searched list with one filter of its own beside it, which a load keeps through `ListLoadRules::keep`.
struct NoteListState : SearchedListState<QString, NoteListStatus> {
    QString folder;
    bool operator==(const NoteListState &) const = default;
};

struct LoadNotes {
    std::optional<int> offset;
    std::optional<QString> query;
};

using NotePage = std::pair<qint64, QList<QString>>;

// Records every fetch ("'ab' 25") and holds it until the test answers it with a page of `total` notes
// or a failure.
class NotePages : public QObject {
public:
    // The real backend answers every fetch sooner or later; answering the ones still held lets their
    // loads run to their end instead of staying suspended.
    ~NotePages() override
    {
        for (int index = 0; index < m_waiting.size(); ++index) {
            if (!m_answers.contains(index))
                answer(index, 0);
        }
        runUntilIdle();
    }

    QStringList calls;

    QCoro::Task<NotePage> fetch(QString search, int offset)
    {
        calls << QStringLiteral("'%1' %2").arg(search).arg(offset);
        auto *gate = new Gate;
        gate->setParent(this);
        m_waiting << gate;
        const int index = int(m_waiting.size()) - 1;
        co_await gate->wait(0);
        const Answer answer = m_answers.value(index);
        if (answer.failure)
            throw std::runtime_error("Keine Verbindung");
        QList<QString> page;
        for (int i = offset; i < qMin<qint64>(answer.total, offset + listPageSize); ++i)
            page << QStringLiteral("%1 Notiz %2").arg(search).arg(i).trimmed();
        co_return NotePage{answer.total, page};
    }

    // Answers the fetch made `index`-th (from 0) with a page of `total` notes.
    void answer(int index, qint64 total)
    {
        m_answers[index] = {total, false};
        m_waiting.at(index)->open();
    }
    void fail(int index)
    {
        m_answers[index] = {0, true};
        m_waiting.at(index)->open();
    }
    int waiting() const { return int(m_waiting.size()); }

private:
    struct Answer {
        qint64 total = 0;
        bool failure = false;
    };
    QList<Gate *> m_waiting;
    QHash<int, Answer> m_answers;
};

class NoteListBloc : public PagedListBloc<NoteListState> {
public:
    NoteListBloc(NotePages &pages, ListLoadRules<NoteListState> rules, NoteListState initial = {})
        : PagedListBloc(QStringLiteral("NoteListBloc"), std::move(initial))
        , m_pages(pages)
        , m_rules(std::move(rules))
    {
    }

    void add(const LoadNotes &event) { run(onLoad(event), QStringLiteral("LoadNotes")); }
    void follow(TopicStream *topic, bool afterReconnect)
    {
        reloadOnTopic(
            topic,
            [this] {
                return onLoad(LoadNotes{state().offset, state().query});
            },
            afterReconnect);
    }
    void unfollow() { stopTopic(); }
    QCoro::Task<QList<QString>> everyNote()
    {
        return fetchEveryPage<QString>([this](int offset) { return m_pages.fetch(QString(), offset); });
    }

    QString folder = QStringLiteral("Eingang");

private:
    QCoro::Task<void> onLoad(LoadNotes event)
    {
        ListLoadRules<NoteListState> rules = m_rules;
        rules.keep = [this](NoteListState &next) {
            next.folder = folder;
        };
        const std::function fetch = [this](QString search, int offset) {
            return m_pages.fetch(std::move(search), offset);
        };
        co_await loadPage(event.offset, event.query, fetch, std::move(rules));
    }

    NotePages &m_pages;
    ListLoadRules<NoteListState> m_rules;
};

// A list showing page two of 60 notes found by "ab".
NoteListState shownPage()
{
    NoteListState state;
    state.status = NoteListStatus::loaded;
    state.data = QList<QString>{QStringLiteral("alt")};
    state.totalDocumentCount = 60;
    state.offset = 25;
    state.query = QStringLiteral("ab");
    state.folder = QStringLiteral("Eingang");
    return state;
}

} // namespace

Q_DECLARE_METATYPE(ListLoadBase)
Q_DECLARE_METATYPE(KeptListQuery)

class PagedListBlocTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // While a page loads, the list says so with count, offset and search of the page before; an empty
    // base shows no records meanwhile, the current one keeps them until the new page replaces them.
    void aLoadShowsLoadingThenThePage_data()
    {
        QTest::addColumn<ListLoadBase>("base");
        QTest::addColumn<bool>("recordsKeptWhileLoading");
        QTest::newRow("empty base") << ListLoadBase::empty << false;
        QTest::newRow("current base") << ListLoadBase::current << true;
    }
    void aLoadShowsLoadingThenThePage()
    {
        QFETCH(ListLoadBase, base);
        QFETCH(bool, recordsKeptWhileLoading);
        NotePages pages;
        NoteListBloc list(pages, {.base = base}, shownPage());
        list.folder = QStringLiteral("Archiv");
        StateRecorder recorder(list);
        list.add(LoadNotes{50, QStringLiteral("cd")});
        runUntilIdle();
        QCOMPARE(pages.calls, QStringList{QStringLiteral("'cd' 50")});
        QCOMPARE(recorder.states.size(), 1);
        const NoteListState loading = recorder.states.first();
        QCOMPARE(loading.status, NoteListStatus::loading);
        QCOMPARE(loading.totalDocumentCount, 60);
        QCOMPARE(loading.offset, 25);
        QCOMPARE(loading.query, QStringLiteral("ab"));
        QCOMPARE(loading.folder, QStringLiteral("Archiv"));
        QCOMPARE(loading.data.has_value(), recordsKeptWhileLoading);

        pages.answer(0, 57);
        QTRY_COMPARE(list.state().status, NoteListStatus::loaded);
        QCOMPARE(recorder.states.size(), 2);
        QCOMPARE(list.state().offset, 50);
        QCOMPARE(list.state().totalDocumentCount, 57);
        QCOMPARE(list.state().query, QStringLiteral("cd"));
        QCOMPARE(list.state().folder, QStringLiteral("Archiv"));
        QCOMPARE(list.state().data->size(), 7);
        QCOMPARE(list.state().data->first(), QStringLiteral("cd Notiz 50"));
        QCOMPARE(list.state().message, std::nullopt);
    }

    // A failed load shows the error's text; an empty base forgets the page it cannot show, the current
    // one keeps the records on screen.
    void aFailedLoadShowsTheErrorsText_data()
    {
        QTest::addColumn<ListLoadBase>("base");
        QTest::newRow("empty base") << ListLoadBase::empty;
        QTest::newRow("current base") << ListLoadBase::current;
    }
    void aFailedLoadShowsTheErrorsText()
    {
        QFETCH(ListLoadBase, base);
        NotePages pages;
        NoteListBloc list(pages, {.failureSentence = QStringLiteral("Fehler beim Laden der Notizen "), .base = base},
                          shownPage());
        list.add(LoadNotes{50, std::nullopt});
        runUntilIdle();
        pages.fail(0);
        QTRY_COMPARE(list.state().status, NoteListStatus::error);
        QCOMPARE(list.state().message, QStringLiteral("Keine Verbindung"));
        QCOMPARE(list.state().folder, QStringLiteral("Eingang"));
        if (base == ListLoadBase::empty) {
            QCOMPARE(list.state().data, std::nullopt);
            QCOMPARE(list.state().totalDocumentCount, std::nullopt);
            QCOMPARE(list.state().offset, std::nullopt);
        } else {
            QCOMPARE(list.state().data, QList<QString>{QStringLiteral("alt")});
            QCOMPARE(list.state().totalDocumentCount, 60);
            QCOMPARE(list.state().offset, 25);
        }

        // The next load starts from the first page again and shows what it finds.
        list.add(LoadNotes{std::nullopt, QStringLiteral("ab")});
        runUntilIdle();
        QCOMPARE(pages.calls.last(), QStringLiteral("'ab' 0"));
        pages.answer(1, 3);
        QTRY_COMPARE(list.state().status, NoteListStatus::loaded);
        QCOMPARE(list.state().data->size(), 3);
    }

    // The search a load runs with: the event's, else the one on screen. The loaded page keeps the event's,
    // or, by the rule `searched`, the one it ran with; an event without one under the rule `asked` and an
    // empty base (a reload after an editor was left) used the search for its request only. An offset
    // past the end steps back a page.
    void theSearchAndOffsetOfALoad_data()
    {
        QTest::addColumn<KeptListQuery>("kept");
        QTest::addColumn<ListLoadBase>("base");
        QTest::addColumn<std::optional<int>>("offset");
        QTest::addColumn<QString>("query"); // "-": the event asks for none
        QTest::addColumn<QString>("fetched");
        QTest::addColumn<QString>("keptQuery"); // "-": none
        const auto row = [](const char *name, KeptListQuery kept, ListLoadBase base, std::optional<int> offset,
                            const char *query, const char *fetched, const char *keptQuery) {
            QTest::newRow(name) << kept << base << offset << QString::fromUtf8(query) << QString::fromUtf8(fetched)
                                << QString::fromUtf8(keptQuery);
        };
        row("a typed search", KeptListQuery::asked, ListLoadBase::empty, 0, "cd", "'cd' 0", "cd");
        row("a search cleared", KeptListQuery::asked, ListLoadBase::empty, 0, "", "'' 0", "");
        row("a reload searches for its request only", KeptListQuery::asked, ListLoadBase::empty, std::nullopt, "-",
            "'ab' 0", "-");
        row("paging on keeps searching", KeptListQuery::searched, ListLoadBase::empty, 50, "-", "'ab' 50", "ab");
        row("asked, current base", KeptListQuery::asked, ListLoadBase::current, 50, "-", "'ab' 50", "ab");
        row("past the end steps back a page", KeptListQuery::searched, ListLoadBase::current, 75, "-", "'ab' 50", "ab");
        row("no offset is the first page", KeptListQuery::searched, ListLoadBase::current, std::nullopt, "-", "'ab' 0",
            "ab");
    }
    void theSearchAndOffsetOfALoad()
    {
        QFETCH(KeptListQuery, kept);
        QFETCH(ListLoadBase, base);
        QFETCH(std::optional<int>, offset);
        QFETCH(QString, query);
        QFETCH(QString, fetched);
        QFETCH(QString, keptQuery);
        NotePages pages;
        NoteListBloc list(pages, {.kept = kept, .base = base}, shownPage());
        list.add(LoadNotes{offset, query == u"-" ? std::nullopt : std::optional<QString>(query)});
        runUntilIdle();
        QCOMPARE(pages.calls, QStringList{fetched});
        pages.answer(0, 60);
        QTRY_COMPARE(list.state().status, NoteListStatus::loaded);
        QCOMPARE(list.state().query, keptQuery == u"-" ? std::nullopt : std::optional<QString>(keptQuery));
        QCOMPARE(list.state().offset, fetched.section(u' ', 1).toInt());
    }

    void aHoldersOwnOffsetRuleIsAsked()
    {
        NotePages pages;
        std::optional<int> askedOffset;
        std::optional<int> askedTotal;
        NoteListBloc list(pages,
                          {.offsetFor =
                               [&](std::optional<int> requested, std::optional<int> previousTotal) {
                                   askedOffset = requested;
                                   askedTotal = previousTotal;
                                   return 5;
                               }},
                          shownPage());
        list.add(LoadNotes{80, std::nullopt});
        runUntilIdle();
        QCOMPARE(askedOffset, 80);
        QCOMPARE(askedTotal, 60);
        QCOMPARE(pages.calls, QStringList{QStringLiteral("'ab' 5")});
    }

    // Searches typed quickly: only the newest answer reaches the list, whichever arrives first, and the
    // failure of an older one is dropped too.
    void theNewestLoadWins_data()
    {
        QTest::addColumn<bool>("olderFails");
        QTest::addColumn<bool>("olderAnswersLast");
        QTest::newRow("older answer first") << false << false;
        QTest::newRow("older answer last") << false << true;
        QTest::newRow("older failure last") << true << true;
    }
    void theNewestLoadWins()
    {
        QFETCH(bool, olderFails);
        QFETCH(bool, olderAnswersLast);
        NotePages pages;
        NoteListBloc list(pages, {.kept = KeptListQuery::searched}, shownPage());
        StateRecorder recorder(list);
        list.add(LoadNotes{0, QStringLiteral("a")});
        list.add(LoadNotes{0, QStringLiteral("ab")});
        runUntilIdle();
        QCOMPARE(pages.calls, (QStringList{QStringLiteral("'a' 0"), QStringLiteral("'ab' 0")}));
        const auto older = [&] {
            if (olderFails)
                pages.fail(0);
            else
                pages.answer(0, 40);
            runUntilIdle();
        };
        if (!olderAnswersLast)
            older();
        pages.answer(1, 2);
        runUntilIdle();
        if (olderAnswersLast)
            older();
        QCOMPARE(list.state().status, NoteListStatus::loaded);
        QCOMPARE(list.state().query, QStringLiteral("ab"));
        QCOMPARE(list.state().totalDocumentCount, 2);
        QCOMPARE(list.state().data, (QList<QString>{QStringLiteral("ab Notiz 0"), QStringLiteral("ab Notiz 1")}));
        // Loading, (loading again equals it), the newest page: nothing of the older load.
        QCOMPARE(recorder.states.size(), 2);
    }

    // A burst of topic messages reloads the page on screen once and once more after it; a reconnect
    // reloads only where asked; after stopTopic nothing reloads.
    void topicMessagesReloadThePageOnScreen_data()
    {
        QTest::addColumn<bool>("afterReconnect");
        QTest::newRow("messages only") << false;
        QTest::newRow("messages and reconnects") << true;
    }
    void topicMessagesReloadThePageOnScreen()
    {
        QFETCH(bool, afterReconnect);
        NotePages pages;
        NoteListBloc list(pages, {.kept = KeptListQuery::searched}, shownPage());
        TopicStream topic;
        list.follow(&topic, afterReconnect);
        for (int i = 0; i < 5; ++i)
            topic.publish({QStringLiteral("update"), {}});
        runUntilIdle();
        QCOMPARE(pages.calls, QStringList{QStringLiteral("'ab' 25")});
        pages.answer(0, 60);
        runUntilIdle();
        QCOMPARE(pages.calls, (QStringList{QStringLiteral("'ab' 25"), QStringLiteral("'ab' 25")}));
        pages.answer(1, 60);
        runUntilIdle();
        QCOMPARE(list.state().status, NoteListStatus::loaded);

        topic.announceReconnect();
        runUntilIdle();
        QCOMPARE(pages.waiting(), afterReconnect ? 3 : 2);
        if (afterReconnect) {
            pages.answer(2, 60);
            runUntilIdle();
        }

        const int before = pages.waiting();
        list.unfollow();
        topic.publish({QStringLiteral("update"), {}});
        topic.announceReconnect();
        runUntilIdle();
        QCOMPARE(pages.waiting(), before);
    }

    // An export's records: page after page until the total is reached or a page comes back empty.
    void everyPageIsFetchedForAnExport_data()
    {
        QTest::addColumn<qint64>("total");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("none") << qint64(0) << QStringList{QStringLiteral("'' 0")};
        QTest::newRow("exactly one page") << qint64(25) << QStringList{QStringLiteral("'' 0")};
        QTest::newRow("three pages") << qint64(51)
                                     << QStringList{QStringLiteral("'' 0"), QStringLiteral("'' 25"),
                                                    QStringLiteral("'' 50")};
    }
    void everyPageIsFetchedForAnExport()
    {
        QFETCH(qint64, total);
        QFETCH(QStringList, calls);
        NotePages pages;
        NoteListBloc list(pages, {});
        std::optional<QList<QString>> notes;
        const auto collect = [&]() -> QCoro::Task<void> {
            notes = co_await list.everyNote();
        };
        QCoro::Task<void> running = collect();
        for (int index = 0; index < calls.size(); ++index) {
            QTRY_COMPARE(pages.waiting(), index + 1);
            pages.answer(index, total);
        }
        QTRY_VERIFY(notes);
        QCOMPARE(pages.calls, calls);
        QCOMPARE(notes->size(), total);
        if (total > 0)
            QCOMPARE(notes->last(), QStringLiteral("Notiz %1").arg(total - 1));
    }
};

MORVANTIS_GUILESS_TEST(PagedListBlocTest)
#include "paged_list_bloc_test.moc"
