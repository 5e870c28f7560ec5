#include <stdexcept>

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include "core/local_cache.h"
#include "core/logging/logger.h"
#include "navigation/home/cache_version_memory.h"
#include "navigation/home/home_bloc.h"
#include "support/release_gate.h"
#include "support/test_main.h"

using namespace home;

using namespace Qt::StringLiterals;

char *toString(const HomeState &state)
{
    auto text = [](const std::optional<QString> &value) {
        return value ? u'"' + *value + u'"' : u"none"_s;
    };
    const QString description =
        u"{%1 settings=%2 job=%3 part=%4 invoice=%5 maintenance=%6 note=%7 loading=%8 overlay=%9 date=%10 highlight=%11}"_s
            .arg(homeStatusText(state.status))
            .arg(state.settings)
            .arg(text(state.jobId), text(state.individualPartId), text(state.invoiceId), text(state.maintenanceId),
                 text(state.deliveryNoteNumber))
            .arg(state.loading)
            .arg(state.overlay ? u"reducedColor=%1"_s.arg(state.overlay->reducedColor) : u"none"_s)
            .arg(state.calendarNavigationDate ? state.calendarNavigationDate->toString(Qt::ISODate) : u"none"_s)
            .arg(text(state.calendarHighlightEventId));
    return qstrdup(description.toUtf8().constData());
}

namespace {

// Answers the return-card look-up from a script; can hold the answer back until released.
class FakeHomeLookups : public QObject, public HomeLookups {
    Q_OBJECT
public:
    QStringList calls;
    std::optional<QString> answer;
    bool fail = false;
    bool stall = false;

    QCoro::Task<std::optional<QString>> jobNumberByReturnCard(const QString &returnCard) override
    {
        calls << returnCard;
        if (stall) {
            ReleaseGate::Wait held = m_gate.wait();
            co_await held;
        }
        if (fail)
            throw std::runtime_error("404 Not Found");
        co_return answer;
    }
    void release() { m_gate.release(); }

private:
    ReleaseGate m_gate;
};

class FakeVersionMemory : public QObject, public VersionMemory {
    Q_OBJECT
public:
    explicit FakeVersionMemory(QString remembered)
        : stored(std::move(remembered))
    {
    }
    QString stored;
    QStringList calls;
    bool stallSave = false;

    QCoro::Task<QString> lastVersionNumber() override
    {
        calls << u"load"_s;
        co_return stored;
    }
    QCoro::Task<void> rememberVersionNumber(const QString &version) override
    {
        calls << u"save "_s + version;
        if (stallSave) {
            ReleaseGate::Wait held = m_gate.wait();
            co_await held;
        }
        stored = version;
    }
    void release() { m_gate.release(); }

private:
    ReleaseGate m_gate;
};

// Every state the holder emits, in order.
class StateRecorder {
public:
    explicit StateRecorder(HomeBloc &bloc)
    {
        QObject::connect(&bloc, &BlocBase::stateChanged, &bloc, [this, &bloc] { states << bloc.state(); });
    }
    QList<HomeState> states;
};

HomeState loadingState(HomeState state)
{
    state.loading = true;
    return state;
}

HomeState page(HomeStatus status)
{
    HomeState state;
    state.status = status;
    state.settings = isSettingsPage(status);
    return state;
}

HomeState withJob(HomeState state, const QString &jobId)
{
    state.jobId = jobId;
    return state;
}

} // namespace

Q_DECLARE_METATYPE(HomeChangeMenu)

class HomeBlocTest : public QObject {
    Q_OBJECT

private:
    void compareStates(const QList<HomeState> &actual, const QList<HomeState> &expected)
    {
        for (qsizetype i = 0; i < std::min(actual.size(), expected.size()); ++i)
            QCOMPARE(actual[i], expected[i]);
        QCOMPARE(actual.size(), expected.size());
    }

    QString logText() const
    {
        logger().flush();
        QFile file(logger().filePath());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll());
    }

    QTemporaryDir m_logDir;
    std::shared_ptr<FakeHomeLookups> m_lookups;
    std::shared_ptr<FakeVersionMemory> m_memory;

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_logDir.isValid());
        QFile::remove(m_logDir.filePath(u"log.txt"_s));
        logger().setFilePath(m_logDir.filePath(u"log.txt"_s));
        m_lookups = std::make_shared<FakeHomeLookups>();
        m_memory = std::make_shared<FakeVersionMemory>(u"3.12.0"_s);
    }

    void startsOnTheDashboardWithNothingPending()
    {
        HomeBloc bloc(m_lookups, m_memory);
        QCOMPARE(bloc.state(), HomeState{});
        QCOMPARE(bloc.state().status, HomeStatus::dashboard);
    }

    void pagesKeepTheirIndexAndSettingsFlag()
    {
        for (int index = 0; index < homeStatusCount; ++index) {
            HomeBloc bloc(m_lookups, m_memory);
            const auto status = static_cast<HomeStatus>(index);
            bloc.add(HomeChangeMenu{.status = status});
            QCOMPARE(bloc.state().status, status);
            QCOMPARE(bloc.state().settings, index >= 10);
        }
        QCOMPARE(homeStatusText(HomeStatus::dashboard), u"HomeStatus.dashboard"_s);
        QCOMPARE(homeStatusText(HomeStatus::maintenance), u"HomeStatus.maintenance"_s);
        QCOMPARE(homeStatusText(HomeStatus::settings), u"HomeStatus.settings"_s);
        QCOMPARE(homeStatusText(HomeStatus::cashRegisterClients), u"HomeStatus.cashRegisterClients"_s);
        QCOMPARE(homeStatusText(HomeStatus::support), u"HomeStatus.support"_s);
    }

    void scannedCodesWithAPrefixSwitchPages_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<HomeState>("target");
        HomeState part = page(HomeStatus::inventory);
        part.individualPartId = u"X7"_s;
        HomeState invoice = page(HomeStatus::invoices);
        invoice.invoiceId = u"6650f1a2"_s;
        HomeState maintenance = page(HomeStatus::maintenance);
        maintenance.maintenanceId = u"42"_s;
        QTest::newRow("job") << u"jb-1234"_s << withJob(page(HomeStatus::jobs), u"1234"_s);
        QTest::newRow("individual part") << u"pt-X7"_s << part;
        QTest::newRow("invoice") << u"iv-6650f1a2"_s << invoice;
        QTest::newRow("maintenance contract") << u"wt-42"_s << maintenance;
        QTest::newRow("prefix alone hands over no id") << u"jb-"_s << page(HomeStatus::jobs);
        QTest::newRow("id is handed over unchanged") << u"jb- 12/3"_s << withJob(page(HomeStatus::jobs), u" 12/3"_s);
    }
    void scannedCodesWithAPrefixSwitchPages()
    {
        QFETCH(QString, code);
        QFETCH(HomeState, target);
        HomeBloc bloc(m_lookups, m_memory);
        StateRecorder recorder(bloc);
        bloc.add(HomeOpenJob{code});
        compareStates(recorder.states, {loadingState(HomeState{}), target});
        QVERIFY(m_lookups->calls.isEmpty());
    }

    void emptyCodeDoesNothing()
    {
        HomeBloc bloc(m_lookups, m_memory);
        StateRecorder recorder(bloc);
        bloc.add(HomeOpenJob{QString()});
        QVERIFY(recorder.states.isEmpty());
        QVERIFY(m_lookups->calls.isEmpty());
    }

    void otherCodesAreLookedUpAsReturnCards_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<std::optional<QString>>("answer");
        QTest::addColumn<bool>("fail");
        QTest::addColumn<HomeState>("result");
        QTest::newRow("upper-case prefix is a return card") << u"JB-1234"_s << std::optional<QString>(u"20250017"_s)
                                                            << false << withJob(page(HomeStatus::jobs), u"20250017"_s);
        QTest::newRow("plain number") << u"RK-889"_s << std::optional<QString>(u"77"_s) << false
                                      << withJob(page(HomeStatus::jobs), u"77"_s);
        QTest::newRow("no open job keeps the page") << u"RK-000"_s << std::optional<QString>() << false << HomeState{};
        QTest::newRow("failure keeps the page") << u"RK-500"_s << std::optional<QString>() << true << HomeState{};
    }
    void otherCodesAreLookedUpAsReturnCards()
    {
        QFETCH(QString, code);
        QFETCH(std::optional<QString>, answer);
        QFETCH(bool, fail);
        QFETCH(HomeState, result);
        m_lookups->answer = answer;
        m_lookups->fail = fail;
        HomeBloc bloc(m_lookups, m_memory);
        StateRecorder recorder(bloc);
        bloc.add(HomeOpenJob{code});
        QTRY_COMPARE(recorder.states.size(), 2);
        compareStates(recorder.states, {loadingState(HomeState{}), result});
        QCOMPARE(m_lookups->calls, QStringList{code});
        QCOMPARE(logText().contains(u"[ERROR] Fehler beim Laden eines Kunden durch Code 404 Not Found"_s), fail);
    }

    void pageSwitchesAreHandledWhileALookupWaits()
    {
        m_lookups->stall = true;
        m_lookups->answer = u"55"_s;
        HomeBloc bloc(m_lookups, m_memory);
        StateRecorder recorder(bloc);
        bloc.add(HomeOpenJob{u"RK-1"_s});
        bloc.add(HomeChangeMenu{.status = HomeStatus::customers});
        m_lookups->release();
        QTRY_COMPARE(recorder.states.size(), 3);
        compareStates(recorder.states, {loadingState(HomeState{}), page(HomeStatus::customers),
                                        withJob(page(HomeStatus::jobs), u"55"_s)});
    }

    void aClosedHolderIgnoresALateLookupAnswer()
    {
        m_lookups->stall = true;
        m_lookups->answer = u"55"_s;
        HomeBloc bloc(m_lookups, m_memory);
        StateRecorder recorder(bloc);
        bloc.add(HomeOpenJob{u"RK-1"_s});
        bloc.close();
        m_lookups->release();
        QCoreApplication::processEvents();
        compareStates(recorder.states, {loadingState(HomeState{})});
    }

    void changeMenuKeepsIdsOnlyForTheirPage_data()
    {
        QTest::addColumn<QList<HomeChangeMenu>>("before");
        QTest::addColumn<HomeChangeMenu>("event");
        QTest::addColumn<HomeState>("expected");
        const QDateTime date(QDate(2026, 3, 30), QTime(9, 0));
        const HomeChangeMenu toJob{.status = HomeStatus::jobs, .jobId = u"1234"_s};
        const HomeChangeMenu toCalendar{
            .status = HomeStatus::calendar, .calendarNavigationDate = date, .calendarHighlightEventId = u"ev-1"_s};
        HomeState calendar = page(HomeStatus::calendar);
        calendar.calendarNavigationDate = date;
        calendar.calendarHighlightEventId = u"ev-1"_s;
        HomeState invoice = page(HomeStatus::invoices);
        invoice.invoiceId = u"R-9"_s;
        HomeState part = page(HomeStatus::inventory);
        part.individualPartId = u"P1"_s;

        QTest::newRow("jobs without id keeps the pending job")
            << QList{toJob} << HomeChangeMenu{.status = HomeStatus::jobs} << withJob(page(HomeStatus::jobs), u"1234"_s);
        QTest::newRow("an empty id counts as not given")
            << QList{toJob} << HomeChangeMenu{.status = HomeStatus::jobs, .jobId = QString()}
            << withJob(page(HomeStatus::jobs), u"1234"_s);
        QTest::newRow("a new id replaces the pending one")
            << QList{toJob} << HomeChangeMenu{.status = HomeStatus::jobs, .jobId = u"99"_s}
            << withJob(page(HomeStatus::jobs), u"99"_s);
        QTest::newRow("another page clears the job")
            << QList{toJob} << HomeChangeMenu{.status = HomeStatus::customers} << page(HomeStatus::customers);
        QTest::newRow("an id for another page is not kept")
            << QList<HomeChangeMenu>{}
            << HomeChangeMenu{.status = HomeStatus::customers, .jobId = u"1"_s, .invoiceId = u"2"_s}
            << page(HomeStatus::customers);
        QTest::newRow("invoice page takes its id and drops the job")
            << QList{toJob} << HomeChangeMenu{.status = HomeStatus::invoices, .jobId = u"5"_s, .invoiceId = u"R-9"_s}
            << invoice;
        QTest::newRow("inventory keeps its pending part")
            << QList{HomeChangeMenu{.status = HomeStatus::inventory, .individualPartId = u"P1"_s}}
            << HomeChangeMenu{.status = HomeStatus::inventory} << part;
        QTest::newRow("calendar takes date and entry") << QList<HomeChangeMenu>{} << toCalendar << calendar;
        QTest::newRow("calendar without date clears the earlier target")
            << QList{toCalendar} << HomeChangeMenu{.status = HomeStatus::calendar} << page(HomeStatus::calendar);
        QTest::newRow("another page clears the calendar target")
            << QList{toCalendar} << HomeChangeMenu{.status = HomeStatus::customers} << page(HomeStatus::customers);
        QTest::newRow("settings sub-page sets the flag")
            << QList<HomeChangeMenu>{} << HomeChangeMenu{.status = HomeStatus::errors} << page(HomeStatus::errors);
    }
    void changeMenuKeepsIdsOnlyForTheirPage()
    {
        QFETCH(QList<HomeChangeMenu>, before);
        QFETCH(HomeChangeMenu, event);
        QFETCH(HomeState, expected);
        HomeBloc bloc(m_lookups, m_memory);
        for (const HomeChangeMenu &earlier : before)
            bloc.add(earlier);
        bloc.add(event);
        QCOMPARE(bloc.state(), expected);
    }

    void pageSwitchesKeepTheOverlayAndEndTheBusyState()
    {
        m_lookups->stall = true;
        HomeBloc bloc(m_lookups, m_memory);
        bloc.add(HomeShowOverlay{VersionOverlayData{true}});
        bloc.add(HomeOpenJob{u"RK-1"_s});
        QVERIFY(bloc.state().loading);
        bloc.add(HomeChangeMenu{.status = HomeStatus::pos});
        HomeState expected = page(HomeStatus::pos);
        expected.overlay = VersionOverlayData{true};
        QCOMPARE(bloc.state(), expected);
        bloc.add(HomeRemoveOverlay{});
        QCOMPARE(bloc.state(), page(HomeStatus::pos));
        bloc.close();
        m_lookups->release();
    }

    void openedTargetAndResetIds_data()
    {
        QTest::addColumn<HomeChangeMenu>("handOver");
        QTest::addColumn<bool>("keptAfterOpenedTarget");
        QTest::newRow("job") << HomeChangeMenu{.status = HomeStatus::jobs, .jobId = u"1"_s} << false;
        QTest::newRow("individual part") << HomeChangeMenu{.status = HomeStatus::inventory, .individualPartId = u"P"_s}
                                         << false;
        QTest::newRow("invoice") << HomeChangeMenu{.status = HomeStatus::invoices, .invoiceId = u"R"_s} << true;
        QTest::newRow("maintenance") << HomeChangeMenu{.status = HomeStatus::maintenance, .maintenanceId = u"W"_s}
                                     << true;
    }
    void openedTargetAndResetIds()
    {
        QFETCH(HomeChangeMenu, handOver);
        QFETCH(bool, keptAfterOpenedTarget);
        const HomeState page = [&] {
            HomeBloc bloc(m_lookups, m_memory);
            bloc.add(HomeChangeMenu{.status = handOver.status});
            return bloc.state();
        }();

        HomeBloc opened(m_lookups, m_memory);
        opened.add(handOver);
        const HomeState handedOver = opened.state();
        QVERIFY(handedOver != page);
        opened.add(OpenedTarget{});
        QCOMPARE(opened.state(), keptAfterOpenedTarget ? handedOver : page);

        HomeBloc reset(m_lookups, m_memory);
        reset.add(handOver);
        reset.add(ResetIds{});
        QCOMPARE(reset.state(), page);
    }

    void copyWithKeepsClearsAndEndsLoading()
    {
        HomeState state;
        state.status = HomeStatus::inventory;
        state.deliveryNoteNumber = u"LS-1"_s;
        state.individualPartId = u"P"_s;
        state.overlay = VersionOverlayData{};
        state.loading = true;

        const HomeState kept = state.copyWith({});
        QCOMPARE(kept.deliveryNoteNumber, state.deliveryNoteNumber);
        QCOMPARE(kept.individualPartId, state.individualPartId);
        QCOMPARE(kept.overlay, state.overlay);
        QCOMPARE(kept.status, HomeStatus::inventory);
        QVERIFY(!kept.loading);

        const HomeState changed =
            state.copyWith({.individualPartId = u"Q"_s, .deliveryNoteNumber = cleared, .loading = true});
        QCOMPARE(changed.individualPartId, std::optional<QString>(u"Q"_s));
        QCOMPARE(changed.deliveryNoteNumber, std::nullopt);
        QVERIFY(changed.loading);
    }

    void whatsNewShowsOncePerVersion_data()
    {
        QTest::addColumn<QString>("remembered");
        QTest::addColumn<bool>("reducedColor");
        QTest::addColumn<bool>("shown");
        QTest::newRow("running version") << u"3.12.0"_s << false << false;
        QTest::newRow("new workstation") << QString() << false << true;
        QTest::newRow("older version") << u"3.11.0"_s << true << true;
        QTest::newRow("newer version") << u"3.13.0"_s << false << true;
    }
    void whatsNewShowsOncePerVersion()
    {
        QFETCH(QString, remembered);
        QFETCH(bool, reducedColor);
        QFETCH(bool, shown);
        m_memory->stored = remembered;
        HomeBloc bloc(m_lookups, m_memory);
        StateRecorder recorder(bloc);
        bloc.add(HomeLoadVersionComparison{reducedColor});
        QCoreApplication::processEvents();

        if (!shown) {
            QCOMPARE(m_memory->calls, QStringList{u"load"_s});
            QVERIFY(recorder.states.isEmpty());
            return;
        }
        QCOMPARE(m_memory->calls, (QStringList{u"load"_s, u"save 3.12.0"_s}));
        HomeState expected;
        expected.overlay = VersionOverlayData{reducedColor};
        compareStates(recorder.states, {expected});

        // The next start on this workstation shows nothing.
        HomeBloc next(m_lookups, m_memory);
        next.add(HomeLoadVersionComparison{reducedColor});
        QCoreApplication::processEvents();
        QVERIFY(!next.state().overlay);
    }

    void whatsNewRemembersTheVersionInTheWorkstationPreferences()
    {
        const QString store = m_logDir.filePath(u"preferences.ini"_s);
        {
            QSettings settings(store, QSettings::IniFormat);
            settings.setValue(u"lastVersionNumber"_s, u"3.11.0"_s);
        }
        setPreferenceStorePath(store);
        auto memory = std::make_shared<CacheVersionMemory>();

        HomeBloc first(m_lookups, memory);
        first.add(HomeLoadVersionComparison{false});
        QTRY_VERIFY(first.state().overlay.has_value());
        QCOMPARE(cache().value(CacheKey::lastVersionNumber).toString(), u"3.12.0"_s);

        cache().insert(CacheKey::lastVersionNumber, u"stale"_s); // the next check reloads the store
        HomeBloc second(m_lookups, memory);
        second.add(HomeLoadVersionComparison{false});
        QTRY_COMPARE(cache().value(CacheKey::lastVersionNumber).toString(), u"3.12.0"_s);
        QCoreApplication::processEvents();
        QVERIFY(!second.state().overlay);
        setPreferenceStorePath(QString());
    }

    void whatsNewIsStoredBeforeItShows()
    {
        m_memory->stored = u"3.11.0"_s;
        m_memory->stallSave = true;
        HomeBloc bloc(m_lookups, m_memory);
        bloc.add(HomeLoadVersionComparison{false});
        QCOMPARE(m_memory->calls, (QStringList{u"load"_s, u"save 3.12.0"_s}));
        QVERIFY(!bloc.state().overlay);
        m_memory->release();
        QTRY_VERIFY(bloc.state().overlay.has_value());
    }
};

MORVANTIS_GUILESS_TEST(HomeBlocTest)
#include "home_bloc_test.moc"
