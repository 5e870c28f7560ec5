/*
 * Checks StoreBloc on fake shop, statistics and user repositories by comparing the states it emits
 * and the calls it makes. init() builds a bloc on new fakes for each test; the test then sets the
 * fakes' fields or scripts a failure or stall, adds events and polls for the expected state.
 * Stalling and releasing calls fixes the order in which answers arrive, and running the event loop
 * until idle gives unwanted late changes the chance to show. Cache and logger are shared between
 * tests, so init() empties the one and points the other at a new file.
 */
#include <memory>

#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include "../authentication/fake_user_repository.h"
#include "api_repository/api_error.h"
#include "core/local_cache.h"
#include "core/logging/logger.h"
#include "fake_shop_repository.h"
#include "fake_statistics_repository.h"
#include "features/store/blocs/store_bloc.h"
#include "support/run_until_idle.h"
#include "support/state_recorder.h"
#include "support/test_main.h"

using namespace store;

namespace {

Shop shop(int number, const QString &name, quint32 primaryColor = 0xff1e88e5)
{
    // Inside this body the local hides the function of the same name.
    Shop shop;
    shop.shopNumber = number;
    shop.name = name;
    shop.primaryColor = primaryColor;
    return shop;
}

User worker(const QString &email, const QString &firstName)
{
    User user;
    user.email = email;
    user.firstName = firstName;
    user.lastName = QStringLiteral("Berg");
    return user;
}

AvailableVersion version(const QString &number)
{
    AvailableVersion version;
    version.version = number;
    // A fixed time keeps the record the same on each run.
    version.createdAt = QDateTime(QDate(2026, 10, 1), QTime(8, 0), Qt::UTC);
    version.availableWindows = true;
    return version;
}

// What the log keeps of a failure; the worker reads shownErrorText.
QString errorText(const std::exception &error)
{
    return QString::fromUtf8(error.what());
}

const char *statusName(StoreStatus status)
{
    // No default branch, so a compiler can warn when a status is added to the enum but not named
    // here. The return after the switch covers values outside the enumerators.
    switch (status) {
    case StoreStatus::loading:
        return "loading";
    case StoreStatus::success:
        return "success";
    case StoreStatus::failure:
        return "failure";
    }
    return "?";
}

} // namespace

// Readable states in failure messages.
char *toString(const StoreState &state)
{
    // The ten texts go into one arg() call, which fills the places in a single pass. With chained
    // calls, a percent sign and digit inside a message could be taken for a place still to be
    // filled. Statistics print as invoices/parts, so the first load for 2023 reads 2023/1.
    const QString text =
        QStringLiteral("{%1, store %2, previous %3, version %4, users %5, year %6, statistics %7, dark %8, mobile %9, "
                       "message %10}")
            .arg(QLatin1String(statusName(state.status)),
                 state.store ? QString::number(state.store->shopNumber) : QStringLiteral("none"),
                 state.previousStore ? QString::number(state.previousStore->shopNumber) : QStringLiteral("none"),
                 state.availableVersion ? state.availableVersion->version : QStringLiteral("none"),
                 state.users ? QString::number(state.users->size()) : QStringLiteral("none"),
                 state.statisticsYear ? QString::number(*state.statisticsYear) : QStringLiteral("none"),
                 state.statisticDocument ? QStringLiteral("%1/%2")
                                               .arg(state.statisticDocument->openInvoicesCount)
                                               .arg(state.statisticDocument->warningPartsCount)
                                         : QStringLiteral("none"),
                 state.darkMode ? QStringLiteral("on") : QStringLiteral("off"),
                 state.mobileMode ? QStringLiteral("on") : QStringLiteral("off"),
                 state.message.value_or(QStringLiteral("none")));
    // The caller owns the copy and frees it with delete[], the counterpart of qstrdup.
    return qstrdup(text.toUtf8().constData());
}

class StoreBlocTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_logDir.isValid());
        // The number grows before use, so the first test writes log-1.txt and the next log-2.txt.
        // logText() thus cannot find an error that an earlier test logged.
        logger().setFilePath(m_logDir.filePath(QStringLiteral("log-%1.txt").arg(++m_logNumber)));
        cache().clear();
        m_shops = std::make_shared<FakeShopRepository>();
        m_shops->currentStore = shop(7, QStringLiteral("Handy Klinik"));
        m_shops->version = version(QStringLiteral("3.13.0"));
        m_shops->users = {worker(QStringLiteral("anna@example.de"), QStringLiteral("Anna")),
                          worker(QStringLiteral("ben@example.de"), QStringLiteral("Ben"))};
        m_statistics = std::make_shared<FakeStatisticsRepository>();
        m_users = std::make_shared<FakeUserRepository>();
        m_bloc = std::make_unique<StoreBloc>(m_statistics, m_shops, m_users);
    }

    void cleanup()
    {
        // Every waiting call finishes before its fake goes away.
        m_shops->script.release();
        m_statistics->script.release();
        m_users->release();
        // The bloc goes before the fakes whose calls and topics it uses.
        m_bloc.reset();
        m_users.reset();
        m_statistics.reset();
        m_shops.reset();
        cache().clear();
    }

    void firstGetStoreLoadsShopVersionAndWorkersOnce()
    {
        cache().insert(CacheKey::darkMode, true);
        StateRecorder recorder(*m_bloc);
        m_bloc->add(GetStore{});
        QTRY_VERIFY(m_bloc->state().users.has_value());

        // The initial status is loading already, so the first visible change is the version; the
        // workers' list leaves the status to the shop and its answer comes last.
        const StoreState withVersion = StoreState{}.copyWith({.availableVersion = m_shops->version});
        // Shop and dark mode arrive in one state; success follows in a state of its own.
        const StoreState withShop = withVersion.copyWith({.store = m_shops->currentStore, .darkMode = true});
        const StoreState loaded = withShop.copyWith({.status = StoreStatus::success});
        const StoreState withWorkers = loaded.copyWith({.users = m_shops->users});
        QCOMPARE(recorder.states, (QList<StoreState>{withVersion, withShop, loaded, withWorkers}));
        // Calls are noted in the order they start: the shop is asked for before the version,
        // although the version reaches the state first. The shop topic and the workers follow once
        // both have answered.
        QCOMPARE(m_shops->script.calls,
                 (QStringList{QStringLiteral("getCurrentStore"), QStringLiteral("getMostCurrentVersion"),
                              QStringLiteral("store"), QStringLiteral("listUsers")}));
        QCOMPARE(m_users->calls, QStringList{QStringLiteral("user")});
    }

    void secondGetStoreAsksForNeitherVersionNorWorkersNorTopics()
    {
        loadStore();
        m_shops->script.calls.clear();
        m_users->calls.clear();
        // A copy, since the expected states are derived from it after the bloc has moved on.
        const StoreState before = m_bloc->state();
        StateRecorder recorder(*m_bloc);

        m_bloc->add(GetStore{});
        // The status is success before the event as well, so the wait counts states: loading, shop
        // taken over, success.
        QTRY_COMPARE(recorder.states.size(), 3);
        const StoreState loading = before.copyWith({.status = StoreStatus::loading});
        const StoreState reloaded = loading.copyWith({.store = m_shops->currentStore});
        QCOMPARE(recorder.states,
                 (QList<StoreState>{loading, reloaded, reloaded.copyWith({.status = StoreStatus::success})}));
        // Giving a store moves the one before it to previousStore, even when both are equal. The
        // expected states get theirs the same way, through copyWith.
        QCOMPARE(recorder.states.last().previousStore, m_shops->currentStore);
        // Gives a surplus state or request time to appear before the counts are checked again.
        runUntilIdle();
        QCOMPARE(recorder.states.size(), 3);
        QCOMPARE(m_shops->script.calls, QStringList{QStringLiteral("getCurrentStore")});
        QVERIFY(m_users->calls.isEmpty());
    }

    void failingVersionRequestFailsTheWholeFirstGetStore()
    {
        const UnknownError failure(503, QStringLiteral("Wartung"));
        m_shops->script.failWith(QStringLiteral("getMostCurrentVersion"), failure);
        StateRecorder recorder(*m_bloc);
        m_bloc->add(GetStore{});
        QTRY_COMPARE(m_bloc->state().status, StoreStatus::failure);

        // A single state, because the initial status is already loading. The shop's own request
        // succeeded, yet the shop does not enter the state when the version fails.
        QCOMPARE(recorder.states, (QList<StoreState>{StoreState{}.copyWith(
                                      {.status = StoreStatus::failure, .message = shownErrorText(failure)})}));
        // Neither the topic nor the workers were asked for: both wait until shop and version have
        // answered.
        QCOMPARE(m_shops->script.calls,
                 (QStringList{QStringLiteral("getCurrentStore"), QStringLiteral("getMostCurrentVersion")}));
        QVERIFY(m_users->calls.isEmpty());
        QVERIFY(logText().contains(QStringLiteral("[ERROR] Fehler beim Laden des Stores ") + errorText(failure)));

        // The next GetStore does everything the failed one left undone.
        m_shops->script.succeed(QStringLiteral("getMostCurrentVersion"));
        m_bloc->add(GetStore{});
        QTRY_VERIFY(m_bloc->state().users.has_value());
        // One subscription over both attempts, as the failed one stopped before it.
        QCOMPARE(m_shops->script.calls.count(QStringLiteral("store")), 1);
        QCOMPARE(m_bloc->state().message, shownErrorText(failure)); // the last failure's text stays
    }

    void failingShopRequestKeepsTheLoadedShop()
    {
        loadStore();
        const Shop loaded = *m_bloc->state().store;
        // The fake now holds another name, so a shop taken over by mistake would differ from the
        // loaded one.
        m_shops->currentStore = shop(7, QStringLiteral("Neuer Name"));
        m_shops->script.failWith(QStringLiteral("getCurrentStore"), NetworkError("Connection refused"));
        m_bloc->add(GetStore{});
        QTRY_COMPARE(m_bloc->state().status, StoreStatus::failure);
        QCOMPARE(m_bloc->state().store, loaded);
        QCOMPARE(m_bloc->state().message,
                 QStringLiteral(
                     "Der Server ist nicht erreichbar. Bitte prüfen Sie die Verbindung und versuchen Sie es erneut."));
    }

    // The shop alone decides start-up: whenever the workers' answer comes, before or after the shop's,
    // it leaves the status to the shop and keeps its message for the home screen.
    void workerLoadFailuresLeaveTheStartUpToTheShop_data()
    {
        QTest::addColumn<bool>("emptyAnswer");
        QTest::addColumn<bool>("workersFirst");
        QTest::addColumn<QString>("message");
        const QString empty = QStringLiteral("Es ist ein unerwarteter Fehler aufgetreten.\n"
                                             "Versuchen Sie es in 5 Minuten erneut");
        const QString serverError = QStringLiteral("Der Server meldet einen Fehler (Status 500): kaputt");
        // The four rows cross the kind of failure with the side of the shop's answer on which it
        // falls.
        QTest::newRow("empty answer before the shop") << true << true << empty;
        QTest::newRow("empty answer after the shop") << true << false << empty;
        QTest::newRow("server error before the shop") << false << true << serverError;
        QTest::newRow("server error after the shop") << false << false << serverError;
    }
    void workerLoadFailuresLeaveTheStartUpToTheShop()
    {
        QFETCH(bool, emptyAnswer);
        QFETCH(bool, workersFirst);
        QFETCH(QString, message);
        if (emptyAnswer)
            m_shops->script.failWith(QStringLiteral("listUsers"), EmptyAnswerError("empty body"));
        else
            m_shops->script.failWith(QStringLiteral("listUsers"), UnknownError(500, QStringLiteral("kaputt")));
        cache().insert(CacheKey::darkMode, true);
        StateRecorder recorder(*m_bloc);

        if (workersFirst) {
            // GetStore asks for the workers after the shop has answered. With the shop held back,
            // LoadWorkers has to be added by hand for the workers' failure to come first.
            m_shops->script.stall(QStringLiteral("getCurrentStore"));
            m_bloc->add(GetStore{});
            m_bloc->add(LoadWorkers{});
            QTRY_COMPARE(m_bloc->state().workersMessage, message);
            QCOMPARE(m_bloc->state().status, StoreStatus::loading);
            QVERIFY(!m_bloc->state().store);
            m_shops->script.release(QStringLiteral("getCurrentStore"));
            QTRY_COMPARE(m_bloc->state().status, StoreStatus::success);
        } else {
            // Holding the workers back proves that the shop reaches success without them, and that
            // no message stands before their answer.
            m_shops->script.stall(QStringLiteral("listUsers"));
            m_bloc->add(GetStore{});
            QTRY_COMPARE(m_bloc->state().status, StoreStatus::success);
            QCOMPARE(m_bloc->state().workersMessage, std::nullopt);
            m_shops->script.release(QStringLiteral("listUsers"));
            QTRY_COMPARE(m_bloc->state().workersMessage, message);
        }
        runUntilIdle();
        // Looks at each recorded state, so a failure that was shown briefly and then replaced is
        // caught as well.
        for (const StoreState &state : recorder.states) {
            // QVERIFY2 does not free a message from toString(), as QCOMPARE does.
            const std::unique_ptr<char[]> text(toString(state));
            QVERIFY2(state.status != StoreStatus::failure, text.get());
        }
        const StoreState &state = m_bloc->state();
        QCOMPARE(state.status, StoreStatus::success);
        QCOMPARE(state.store, m_shops->currentStore);
        QCOMPARE(state.workersMessage, message);
        // A workers' failure fills workersMessage alone; message belongs to the shop and the
        // statistics.
        QCOMPARE(state.message, std::nullopt);
        QVERIFY(state.darkMode); // taken from the workstation's preference
        QVERIFY(!state.users);
        QVERIFY(logText().contains(QStringLiteral("[ERROR] error loading users ")));

        // Loaded at last, the workers clear the message.
        m_shops->script.succeed(QStringLiteral("listUsers"));
        m_bloc->add(LoadWorkers{});
        QTRY_COMPARE(m_bloc->state().users, m_shops->users);
        QCOMPARE(m_bloc->state().workersMessage, std::nullopt);
    }

    void statisticsKeepTheChosenYear()
    {
        loadStore();
        StateRecorder recorder(*m_bloc);
        const StoreState before = m_bloc->state();

        m_bloc->add(LoadStoreStatistics{2023});
        QTRY_VERIFY(m_bloc->state().statisticDocument.has_value());
        // The chosen year gets a state of its own before loading begins, so the new year shows
        // while the figures are still on their way.
        const StoreState withYear = before.copyWith({.statisticsYear = 2023});
        const StoreState loading = withYear.copyWith({.status = StoreStatus::loading});
        QCOMPARE(
            recorder.states,
            (QList<StoreState>{withYear, loading,
                               loading.copyWith({.status = StoreStatus::success,
                                                 .statisticDocument = FakeStatisticsRepository::documentOf(2023, 1),
                                                 .statisticDocumentYear = 2023})}));

        // The side bar asks without a year: the dashboard's earlier choice stays.
        m_bloc->add(LoadStoreStatistics{});
        // Load 2 proves that a new request was made. Its year, 2023, came from the state, because
        // the event named none.
        QTRY_COMPARE(m_bloc->state().statisticDocument, FakeStatisticsRepository::documentOf(2023, 2));
        QCOMPARE(m_statistics->script.calls, (QStringList{QStringLiteral("loadStatisticDocument 2023"),
                                                          QStringLiteral("loadStatisticDocument 2023")}));
    }

    void workerChangesRefreshTheStatisticsSilently()
    {
        loadStore();
        m_bloc->add(LoadStoreStatistics{2024});
        QTRY_VERIFY(m_bloc->state().statisticDocument.has_value());
        // Emptied after the first load, so that a repeated listUsers would stand out below.
        m_shops->script.calls.clear();
        StateRecorder recorder(*m_bloc);
        const StoreState before = m_bloc->state();

        m_users->publishUser(worker(QStringLiteral("ben@example.de"), QStringLiteral("Benjamin")));
        // The new figures arrive in one state with no loading before it, which is what keeps the
        // refresh silent. The topic event names no year; 2024 is the one chosen above.
        QTRY_COMPARE(recorder.states.size(), 1);
        QCOMPARE(recorder.states.first(),
                 before.copyWith({.statisticDocument = FakeStatisticsRepository::documentOf(2024, 2)}));
        QCOMPARE(m_statistics->script.calls.last(), QStringLiteral("loadStatisticDocument 2024"));
        QVERIFY(m_shops->script.calls.isEmpty()); // the workers are not loaded again
    }

    void newestStatisticsRequestWins()
    {
        loadStore();
        // Load 1, for 2022, is held back. resume() then lets later calls through without freeing
        // the held one, so load 2, for 2023, overtakes it.
        m_statistics->script.stall(QStringLiteral("loadStatisticDocument"));
        m_bloc->add(LoadStoreStatistics{2022});
        // The first call must be waiting before resume(), or it would pass like the second.
        QTRY_COMPARE(m_statistics->script.waitingCount(), 1);
        m_statistics->script.resume(QStringLiteral("loadStatisticDocument"));
        m_bloc->add(LoadStoreStatistics{2023});
        QTRY_COMPARE(m_bloc->state().status, StoreStatus::success);

        m_statistics->script.release(QStringLiteral("loadStatisticDocument"));
        // The overtaken answer is delivered in full before the check. If it were taken, the
        // document would read (2022, 1) instead of (2023, 2).
        QTRY_COMPARE(m_statistics->script.waitingCount(), 0);
        runUntilIdle();
        QCOMPARE(m_bloc->state().statisticDocument, FakeStatisticsRepository::documentOf(2023, 2));
        QCOMPARE(m_bloc->state().statisticsYear, 2023);
    }

    void failingStatisticsGiveTheirMessage()
    {
        loadStore();
        const ForbiddenError failure(QStringLiteral("Keine Berechtigung"));
        m_statistics->script.failWith(QStringLiteral("loadStatisticDocument"), failure);
        m_bloc->add(LoadStoreStatistics{2023});
        QTRY_COMPARE(m_bloc->state().status, StoreStatus::failure);
        QCOMPARE(m_bloc->state().message,
                 QStringLiteral("Fehler beim Laden der Statistiken (") + shownErrorText(failure) + u')');
        // No earlier load succeeded here, so there are no figures to keep.
        QVERIFY(!m_bloc->state().statisticDocument);
        QVERIFY(logText().contains(QStringLiteral("[ERROR] Fehler beim Laden der Statistiken ") + errorText(failure)));
    }

    // The year of the figures shown stays known while another year loads; a failed change of year
    // goes back to it, so that the picker and a later reload name the year actually shown.
    void failedYearChangeKeepsTheYearOfTheShownFigures_data()
    {
        QTest::addColumn<int>("year"); // 0: none chosen
        QTest::newRow("the backend's default year") << 0;
        QTest::newRow("a chosen year") << 2025;
    }
    void failedYearChangeKeepsTheYearOfTheShownFigures()
    {
        QFETCH(int, year);
        const std::optional<int> shownYear = year ? std::optional<int>(year) : std::nullopt;
        loadStore();
        m_bloc->add(LoadStoreStatistics{shownYear});
        QTRY_COMPARE(m_bloc->state().status, StoreStatus::success);
        const StatisticDocument shown = m_bloc->state().statisticDocument.value();
        QCOMPARE(m_bloc->state().statisticDocumentYear, shownYear);

        // Stall and failure work together: the call first waits, which leaves time to inspect the
        // loading state, and fails once released.
        m_statistics->script.stall(QStringLiteral("loadStatisticDocument"));
        m_statistics->script.failWith(QStringLiteral("loadStatisticDocument"), NetworkError("Connection refused"));
        m_bloc->add(LoadStoreStatistics{2024});
        QTRY_COMPARE(m_statistics->script.waitingCount(), 1);
        // Loading: the chosen year is asked for, the figures are still the shown year's.
        QCOMPARE(m_bloc->state().statisticsYear, 2024);
        QCOMPARE(m_bloc->state().statisticDocumentYear, shownYear);
        m_statistics->script.release();

        QTRY_COMPARE(m_bloc->state().status, StoreStatus::failure);
        QCOMPARE(m_bloc->state().message,
                 QStringLiteral("Fehler beim Laden der Statistiken (Der Server ist nicht erreichbar. Bitte prüfen Sie "
                                "die Verbindung und versuchen Sie es erneut.)"));
        QCOMPARE(m_bloc->state().statisticDocument, shown);
        QCOMPARE(m_bloc->state().statisticDocumentYear, shownYear);
        // The picker's year goes from 2024 back to 2025, or back to none in the row without a
        // chosen year.
        QCOMPARE(m_bloc->state().statisticsYear, shownYear);

        // The side bar's reload asks for the shown year again.
        m_statistics->script.succeed(QStringLiteral("loadStatisticDocument"));
        m_bloc->add(LoadStoreStatistics{});
        QTRY_COMPARE(m_bloc->state().status, StoreStatus::success);
        // The last recorded call shows which year the reload used: it must not be 2024, whose
        // request failed.
        QCOMPARE(m_statistics->script.calls.last(), shownYear ? QStringLiteral("loadStatisticDocument 2025")
                                                              : QStringLiteral("loadStatisticDocument none"));
    }

    // A sign-in through the form empties the cache before the shop is loaded: the shop's theme then
    // follows what the workstation stored, not the emptied cache. A dark mode still in the cache is the
    // current one and wins over the store.
    void theDarkModeFollowsTheStoredPreferenceAfterTheCacheWasEmptied_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<std::optional<bool>>("cached");
        QTest::addColumn<bool>("dark");
        // The stored key speaks of light and the state of dark, so the value is turned round:
        // false gives dark mode on.
        QTest::newRow("stored dark") << QByteArray("morvantisLight=false\n") << std::optional<bool>() << true;
        QTest::newRow("stored light") << QByteArray("morvantisLight=true\n") << std::optional<bool>() << false;
        QTest::newRow("nothing stored") << QByteArray() << std::optional<bool>() << false;
        // A value that is neither true nor false counts like a missing one and gives the light
        // theme.
        QTest::newRow("stored value unreadable")
            << QByteArray("morvantisLight=vielleicht\n") << std::optional<bool>() << false;
        // Store and cache disagree here on purpose, as agreeing values would not show which one
        // was used.
        QTest::newRow("cache holds dark") << QByteArray("morvantisLight=true\n") << std::optional<bool>(true) << true;
    }
    void theDarkModeFollowsTheStoredPreferenceAfterTheCacheWasEmptied()
    {
        QFETCH(QByteArray, stored);
        QFETCH(std::optional<bool>, cached);
        QFETCH(bool, dark);
        QTemporaryDir folder;
        QFile file(folder.filePath(QStringLiteral("preferences.ini")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("[General]\n") + stored);
        // Closed before the path is handed over, so the text is in the file when the preferences
        // are read.
        file.close();
        setPreferenceStorePath(file.fileName());
        // Runs on an early return from a failed check too. Being declared after the folder, it
        // gives up the path before the folder is deleted.
        const auto restore = qScopeGuard([] { setPreferenceStorePath(QString()); });
        // In the other rows the key stays absent, which is the state an emptied cache leaves
        // behind.
        if (cached)
            cache().insert(CacheKey::darkMode, *cached);

        m_bloc->add(GetStore{});
        QTRY_COMPARE(m_bloc->state().status, StoreStatus::success);
        QCOMPARE(m_bloc->state().store, m_shops->currentStore);
        QCOMPARE(m_bloc->state().darkMode, dark);
    }

    void publicShopAlwaysTurnsDarkModeOff()
    {
        m_shops->publicStores.insert(9, shop(9, QStringLiteral("Reparatur Eck")));
        // The cached preference and the bloc's current mode are both dark beforehand, so the
        // public shop has to overrule each of them.
        cache().insert(CacheKey::darkMode, true);
        m_bloc->add(ChangeLightness{true});

        m_bloc->add(GetStoreExternalUser{9});
        QTRY_COMPARE(m_bloc->state().status, StoreStatus::success);
        QCOMPARE(m_bloc->state().store, m_shops->publicStores.value(9));
        QVERIFY(!m_bloc->state().darkMode);
        // One request is all a public shop needs: no version, no workers and no topic.
        QCOMPARE(m_shops->script.calls, QStringList{QStringLiteral("getPublicStore 9")});
    }

    void publicShopFailureKeepsTheShopAndNamesTheCause()
    {
        m_shops->publicStores.insert(9, shop(9, QStringLiteral("Reparatur Eck")));
        // The first load succeeds so that there is a shop to keep when the second one fails.
        m_bloc->add(GetStoreExternalUser{9});
        QTRY_COMPARE(m_bloc->state().status, StoreStatus::success);
        const ForbiddenError failure(QStringLiteral("Kiosk not enabled"));
        m_shops->script.failWith(QStringLiteral("getPublicStore"), failure);

        m_bloc->add(GetStoreExternalUser{9});
        QTRY_COMPARE(m_bloc->state().status, StoreStatus::failure);
        QVERIFY(m_bloc->state().message->contains(QStringLiteral("not enabled")));
        QCOMPARE(m_bloc->state().store, m_shops->publicStores.value(9));
    }

    void shopTopicUpdatesOnlyTheLoadedShop()
    {
        loadStore();
        m_shops->script.calls.clear();
        const Shop recoloured = m_shops->currentStore.copyWith({.primaryColor = 0xff43a047});

        m_shops->publishShop(recoloured);
        // Checked without polling: a published event reaches the bloc before publishShop returns.
        QCOMPARE(m_bloc->state().store, recoloured);
        QCOMPARE(m_bloc->state().status, StoreStatus::success);

        // Another shop's number and an event without a shop are both to be ignored. Had either
        // been taken, shop 7 with its new colour would be gone.
        m_shops->publishShop(shop(8, QStringLiteral("Fremder Laden")));
        m_shops->publishShop(std::nullopt);
        runUntilIdle();
        QCOMPARE(m_bloc->state().store, recoloured);
        QVERIFY(m_shops->script.calls.isEmpty()); // no request for any of it
    }

    void logOutDropsEverythingOfTheSession()
    {
        loadStore();
        m_bloc->add(LoadStoreStatistics{2023});
        QTRY_VERIFY(m_bloc->state().statisticDocument.has_value());
        // Set so that the check after LogOut can tell a kept mode from a reset one.
        m_bloc->add(SetMobileMode{true});
        // The two logo entries are put in by hand, to see that LogOut removes them both.
        cache().insert(ShopCacheKey::logoBytes, QByteArray("logo of shop 7"));
        cache().insert(ShopCacheKey::logoSource, QStringLiteral("https://cdn.example/7.png"));
        const StoreState before = m_bloc->state();

        m_bloc->add(LogOut{});
        QTRY_COMPARE(m_users->calls.count(QStringLiteral("cancelSubscription")), 1);
        QTRY_COMPARE(m_shops->script.calls.count(QStringLiteral("cancelSubscription")), 1);
        const StoreState &after = m_bloc->state();
        QCOMPARE(after.status, StoreStatus::success);
        QCOMPARE(after.store, std::nullopt);
        // Clearing the store moves the shop just left to previousStore.
        QCOMPARE(after.previousStore, before.store);
        QCOMPARE(after.users, std::nullopt);
        QCOMPARE(after.statisticDocument, std::nullopt);
        QCOMPARE(after.statisticsYear, std::nullopt);
        QCOMPARE(after.availableVersion, before.availableVersion); // the program's, not the shop's
        QVERIFY(after.mobileMode);
        QVERIFY(!cache().contains(ShopCacheKey::logoBytes));
        QVERIFY(!cache().contains(ShopCacheKey::logoSource));

        // The first shop's topics no longer reach the holder.
        m_shops->publishShop(m_shops->currentStore);
        m_users->publishUser(worker(QStringLiteral("anna@example.de"), QStringLiteral("Anna")));
        runUntilIdle();
        QCOMPARE(m_bloc->state().store, std::nullopt);
        // Still the one load for 2023: while signed in, a worker event would have set off a
        // second.
        QCOMPARE(m_statistics->script.calls.size(), 1);

        // Signing in to another shop loads its workers and follows its topics.
        m_shops->currentStore = shop(8, QStringLiteral("Zweiter Laden"));
        m_shops->users = {worker(QStringLiteral("carl@example.de"), QStringLiteral("Carl"))};
        m_shops->script.calls.clear();
        m_bloc->add(GetStore{});
        QTRY_COMPARE(m_bloc->state().users, m_shops->users);
        QCOMPARE(m_bloc->state().store, m_shops->currentStore);
        // The version is missing from the calls because it outlived the logout and is not asked
        // for again.
        QCOMPARE(m_shops->script.calls, (QStringList{QStringLiteral("getCurrentStore"), QStringLiteral("store"),
                                                     QStringLiteral("listUsers")}));
        // One subscription to the users topic for each of the two sessions.
        QCOMPARE(m_users->calls.count(QStringLiteral("user")), 2);
        const Shop renamed = m_shops->currentStore.copyWith({.name = QStringLiteral("Zweiter Laden GmbH")});
        m_shops->publishShop(renamed);
        QCOMPARE(m_bloc->state().store, renamed);
    }

    void answersStartedBeforeLogOutAreDropped()
    {
        // With the first load done, a further GetStore no longer asks for the workers. LoadWorkers
        // is therefore added separately, so that one request of each kind is under way.
        loadStore();
        m_shops->script.stall(QStringLiteral("getCurrentStore"));
        m_shops->script.stall(QStringLiteral("listUsers"));
        m_statistics->script.stall(QStringLiteral("loadStatisticDocument"));
        m_bloc->add(GetStore{});
        m_bloc->add(LoadWorkers{});
        m_bloc->add(LoadStoreStatistics{2023});
        // Two calls wait in the shop script and one in the statistics script. Logging out earlier
        // could come before a request had started.
        QTRY_COMPARE(m_shops->script.waitingCount() + m_statistics->script.waitingCount(), 3);

        m_bloc->add(LogOut{});
        QTRY_COMPARE(m_bloc->state().store, std::nullopt);
        // Taken while the three answers are outstanding, so whatever they changed later would
        // differ from it.
        const StoreState signedOut = m_bloc->state();
        m_shops->script.release();
        m_statistics->script.release();
        // No call waits any longer, but the code after each await may still have to run;
        // runUntilIdle() lets it finish.
        QTRY_COMPARE(m_shops->script.waitingCount() + m_statistics->script.waitingCount(), 0);
        runUntilIdle();
        QCOMPARE(m_bloc->state(), signedOut);
    }

    void closingStopsFollowingBothTopics()
    {
        loadStore();
        m_shops->script.calls.clear();
        m_users->calls.clear();
        m_bloc->close();
        // The recorded calls were emptied before, so equality means one cancellation and nothing
        // else. The shop's is checked without polling and must have been made by the time the
        // users' one is seen.
        QTRY_COMPARE(m_users->calls, QStringList{QStringLiteral("cancelSubscription")});
        QCOMPARE(m_shops->script.calls, QStringList{QStringLiteral("cancelSubscription")});

        const StoreState closed = m_bloc->state();
        m_shops->publishShop(m_shops->currentStore.copyWith({.name = QStringLiteral("Nach dem Schließen")}));
        runUntilIdle();
        QCOMPARE(m_bloc->state(), closed);
    }

    void copyWithKeepsClearsAndRemembers()
    {
        const Shop first = shop(7, QStringLiteral("Erster"));
        const Shop second = shop(7, QStringLiteral("Zweiter"));
        StatisticDocument document;
        document.openInvoicesCount = 4;
        const StoreState start = StoreState{}.copyWith(
            {.store = first, .statisticDocument = document, .message = QStringLiteral("alter Fehler")});
        // The store given first has no predecessor, so previousStore stays empty.
        QCOMPARE(start.previousStore, std::nullopt);

        const StoreState replaced = start.copyWith({.store = second});
        QCOMPARE(replaced.store, second);
        QCOMPARE(replaced.previousStore, first);

        const StoreState kept = replaced.copyWith({.status = StoreStatus::success});
        QCOMPARE(kept.previousStore, first); // only a given store moves the previous one
        QCOMPARE(kept.statisticDocument, document);
        QCOMPARE(kept.message, QStringLiteral("alter Fehler"));

        // A field given as an empty optional is cleared, while a field left out keeps its value.
        // This is why message survives here although store and document go.
        const StoreState cleared =
            kept.copyWith({.store = std::optional<Shop>{}, .statisticDocument = std::optional<StatisticDocument>{}});
        QCOMPARE(cleared.store, std::nullopt);
        // Clearing counts as giving a store, so the second shop takes the place of the first.
        QCOMPARE(cleared.previousStore, second);
        QCOMPARE(cleared.statisticDocument, std::nullopt);
        QCOMPARE(cleared.message, QStringLiteral("alter Fehler"));
    }

private:
    // In a first load the workers' list comes last, so waiting for it as well as for success
    // leaves no request of that load open. Tests can count calls and states from here on.
    void loadStore()
    {
        m_bloc->add(GetStore{});
        QTRY_VERIFY(m_bloc->state().users.has_value());
        QTRY_COMPARE(m_bloc->state().status, StoreStatus::success);
    }

    QString logText() const
    {
        // Lines the logger still holds have to reach the file before it is read. A file that
        // cannot be opened gives an empty text, on which the callers' contains() checks fail.
        logger().flush();
        QFile file(logger().filePath());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // One folder serves the whole class and is deleted together with the test object.
    QTemporaryDir m_logDir;
    int m_logNumber = 0;
    std::shared_ptr<FakeShopRepository> m_shops;
    std::shared_ptr<FakeStatisticsRepository> m_statistics;
    std::shared_ptr<FakeUserRepository> m_users;
    // Declared last and so destroyed first, ahead of the pointers to the fakes.
    std::unique_ptr<StoreBloc> m_bloc;
};

MORVANTIS_GUILESS_TEST(StoreBlocTest)
#include "store_bloc_test.moc"
