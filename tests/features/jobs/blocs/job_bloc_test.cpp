// The job list's holder on in-memory repositories: paging, filters, sort mode and its preference,
// the multi-selection and the invoice over it, row colours, and which answers win.

#include <QTest>
#include <QTimeZone>

#include "api_repository/api_error.h"
#include "core/local_cache.h"
#include "features/jobs/blocs/job_bloc.h"
#include "features/jobs/job_list_fakes.h"
#include "features/jobs/job_list_fixtures.h"
#include "support/run_until_idle.h"
#include "support/state_recorder.h"
#include "support/test_main.h"

using namespace jobs;

using namespace jobListFixtures;
using namespace Qt::StringLiterals;

class JobBlocTest : public QObject {
    Q_OBJECT

private:
    std::shared_ptr<JobListFakeJobRepository> m_jobs;
    std::shared_ptr<JobListFakeBranchRepository> m_branches;
    std::shared_ptr<JobListFakeStatusRepository> m_statuses;
    std::shared_ptr<JobListFakeDeviceRepository> m_devices;
    std::unique_ptr<JobBloc> m_bloc;
    int m_saves = 0;
    bool m_saveFails = false;

    std::unique_ptr<JobBloc> makeBloc()
    {
        JobListRepositories repositories{
            .branches = m_branches, .devices = m_devices, .jobs = m_jobs, .statuses = m_statuses};
        return std::make_unique<JobBloc>(repositories, [this]() -> QCoro::Task<void> {
            ++m_saves;
            if (m_saveFails)
                throw PreferenceError("store is read-only");
            co_return;
        });
    }

    // Loads a page so that the holder knows `total` as the previous count.
    void loadWithTotal(int total)
    {
        m_jobs->count = total;
        const int before = m_jobs->queries.size();
        m_bloc->add(LoadJob{});
        QTRY_COMPARE(m_bloc->state().status, JobStatus::loaded);
        QCOMPARE(m_jobs->queries.size(), before + 1);
    }

private Q_SLOTS:
    void init()
    {
        cache().clear();
        m_saves = 0;
        m_saveFails = false;
        m_jobs = std::make_shared<JobListFakeJobRepository>();
        m_branches = std::make_shared<JobListFakeBranchRepository>();
        m_statuses = std::make_shared<JobListFakeStatusRepository>();
        m_devices = std::make_shared<JobListFakeDeviceRepository>();
        m_bloc = makeBloc();
    }

    void cleanup()
    {
        m_bloc->close();
        runUntilIdle();
        m_bloc.reset();
        cache().clear();
    }

    void theOffsetStepsBackOnlyBeyondTheLastCount_data()
    {
        QTest::addColumn<int>("previousTotal");
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("asked");
        QTest::newRow("50 after 30 asks 25") << 30 << 50 << 25;
        QTest::newRow("20 after 10 asks 20") << 10 << 20 << 20;
        QTest::newRow("25 after 25 asks 25") << 25 << 25 << 25;
        QTest::newRow("negative asks 0") << 30 << -5 << 0;
        QTest::newRow("next page inside the count") << 60 << 25 << 25;
    }
    void theOffsetStepsBackOnlyBeyondTheLastCount()
    {
        QFETCH(int, previousTotal);
        QFETCH(int, offset);
        QFETCH(int, asked);
        loadWithTotal(previousTotal);
        m_bloc->add(LoadJob{.offset = offset});
        QTRY_COMPARE(m_jobs->queries.size(), 2);
        QCOMPARE(m_jobs->queries.last().offset, asked);
        QTRY_COMPARE(m_bloc->state().status, JobStatus::loaded);
        QCOMPARE(m_bloc->state().offset, std::optional(asked));
    }

    void aPageLoadPassesLoadingThenTheRows()
    {
        m_jobs->count = 2;
        m_jobs->page = {job(QStringLiteral("1")), job(QStringLiteral("2"))};
        StateRecorder<JobBloc> recorder(*m_bloc);
        m_bloc->add(LoadJob{.query = QStringLiteral("iPhone"), .showArchived = true});
        QTRY_COMPARE(m_bloc->state().status, JobStatus::loaded);
        QCOMPARE(recorder.states.size(), 2);
        QCOMPARE(recorder.states[0].status, JobStatus::loading);
        QCOMPARE(recorder.states[0].query, std::optional(QStringLiteral("iPhone")));
        QCOMPARE(recorder.states[1].data, std::optional(m_jobs->page));
        QCOMPARE(recorder.states[1].totalDocumentCount, std::optional(2));
        QCOMPARE(m_jobs->searches.last(), QStringLiteral("iPhone"));
        QCOMPARE(m_jobs->queries.last().showArchived, std::optional(true));
        QCOMPARE(m_jobs->queries.last().count, 25);
    }

    void aFailedPageKeepsTheLastRowsAndShowsTheErrorText()
    {
        m_jobs->page = {job(QStringLiteral("1"))};
        loadWithTotal(1);
        m_jobs->script.failWith(QStringLiteral("queryJobs"), UnknownError(502, QStringLiteral("Gateway")));
        m_bloc->add(LoadJob{.offset = 0});
        QTRY_COMPARE(m_bloc->state().status, JobStatus::error);
        QCOMPARE(m_bloc->state().message,
                 std::optional(QStringLiteral("Der Server meldet einen Fehler (Status 502): Gateway")));
        QCOMPARE(m_bloc->state().data, std::optional(m_jobs->page));
    }

    void branchesLoadFirstThenThePageOfTheBranch()
    {
        Branch mitte;
        mitte.branchNumber = 1;
        mitte.name = QStringLiteral("Mitte");
        m_branches->branches = {mitte};
        m_bloc->add(LoadBranchesJob{.showAllBranches = false, .branchNumber = 1});
        QTRY_COMPARE(m_bloc->state().status, JobStatus::loaded);
        QCOMPARE(m_branches->script.calls, QStringList{QStringLiteral("queryBranchs all")});
        QCOMPARE(m_bloc->state().branches, std::optional(QList<Branch>{mitte}));
        QCOMPARE(m_jobs->queries.size(), 1);
        QCOMPARE(m_jobs->queries.last().showAllBranches, false);
        QCOMPARE(m_jobs->queries.last().branchNumber, std::optional(1));
    }

    void failedBranchesRequestNoPage()
    {
        m_branches->script.failWith(QStringLiteral("queryBranchs"), NoResponseError(QStringLiteral("leer")));
        m_bloc->add(LoadBranchesJob{.branchNumber = 1});
        QTRY_COMPARE(m_bloc->state().status, JobStatus::error);
        QCOMPARE(m_bloc->state().message, std::optional(QStringLiteral("Filialen konnten nicht geladen werden")));
        runUntilIdle();
        QVERIFY(m_jobs->queries.isEmpty());
    }

    void filtersGoToTheQueryAsTheStateHoldsThem()
    {
        m_bloc->add(ToggleStatusSelection{3});
        m_bloc->add(ToggleStatusSelection{1});
        m_bloc->add(ToggleDeviceGroupSelection{QStringLiteral("Tablet")});
        QTRY_COMPARE(m_bloc->state().selectedDeviceGroups, QStringList{QStringLiteral("Tablet")});
        m_bloc->add(ToggleStatusSelection{3});
        QTRY_COMPARE(m_bloc->state().selectedStatus, (QList<int>{1}));
        m_bloc->add(ToggleStatusSelection{3});
        QTRY_COMPARE(m_bloc->state().selectedStatus, (QList<int>{1, 3}));
        QVERIFY(m_jobs->queries.isEmpty()); // toggles request nothing themselves
        QCOMPARE(cache().value(CacheKey::selectedStatus).value<QList<int>>(), (QList<int>{1, 3}));
        QCOMPARE(cache().value(CacheKey::selectedDeviceGroups).toStringList(), QStringList{QStringLiteral("Tablet")});
        QCOMPARE(m_saves, 5);

        m_bloc->add(LoadJob{.showAllBranches = false,
                            .branchNumber = 2,
                            .showOnlyMyJobs = true,
                            .worker = QStringLiteral("werkstatt@example.de")});
        QTRY_COMPARE(m_jobs->queries.size(), 1);
        const JobQueryOptions &asked = m_jobs->queries.last();
        QCOMPARE(asked.statusWhitelist, std::optional(QList<int>{1, 3}));
        QCOMPARE(asked.deviceGroups, std::optional(QStringList{QStringLiteral("Tablet")}));
        QCOMPARE(asked.branchNumber, std::optional(2));
        QCOMPARE(asked.showOnlyMyJobs, true);
        QCOMPARE(asked.userEmail, std::optional(QStringLiteral("werkstatt@example.de")));
        QCOMPARE(asked.customerNumbers, std::nullopt);
        QCOMPARE(asked.parentCustomerNumber, std::nullopt);
    }

    void theSortModeCyclesAndOutlivesTheHolder()
    {
        QCOMPARE(m_bloc->state().sortDateMode, 0);
        for (int expected : {1, 2, 0}) {
            const int before = m_jobs->queries.size();
            m_bloc->add(ToggleSortDate{});
            QTRY_COMPARE(m_jobs->queries.size(), before + 1);
            QCOMPARE(m_bloc->state().sortDateMode, expected);
            QCOMPARE(m_jobs->queries.last().sortDateMode, expected);
            QCOMPARE(m_jobs->queries.last().offset, 0);
            QCOMPARE(cache().value(CacheKey::sortDate).toInt(), expected);
            if (expected == 2) {
                auto fresh = makeBloc();
                QCOMPARE(fresh->state().sortDateMode, 2);
            }
        }
        QCOMPARE(m_saves, 3);
    }

    void theSortModeStartsFromTheCachedPreference_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("mode");
        QTest::newRow("absent") << QVariant() << 0;
        QTest::newRow("older flag true") << QVariant(true) << 1;
        QTest::newRow("older flag false") << QVariant(false) << 0;
        QTest::newRow("mode 2") << QVariant(2) << 2;
    }
    void theSortModeStartsFromTheCachedPreference()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, mode);
        if (stored.isValid())
            cache().insert(CacheKey::sortDate, stored);
        cache().insert(CacheKey::selectedStatus, QVariant::fromValue(QList<int>{4, 2}));
        cache().insert(CacheKey::selectedDeviceGroups, QStringList{QStringLiteral("Smartphone")});
        auto fresh = makeBloc();
        QCOMPARE(fresh->state().sortDateMode, mode);
        QCOMPARE(fresh->state().selectedStatus, (QList<int>{4, 2}));
        QCOMPARE(fresh->state().selectedDeviceGroups, QStringList{QStringLiteral("Smartphone")});
    }

    void aFailedPreferenceSaveStillChangesTheSelection()
    {
        m_saveFails = true;
        m_bloc->add(ToggleStatusSelection{5});
        QTRY_COMPARE(m_bloc->state().selectedStatus, QList<int>{5});
        QCOMPARE(cache().value(CacheKey::selectedStatus).value<QList<int>>(), QList<int>{5});
    }

    void theFirstTickRestrictsTheListAndTheLastUntickFreesIt()
    {
        const Customer parent = customer(QStringLiteral("P1"));
        const Customer owner = customer(QStringLiteral("K1"), {parent, customer(QStringLiteral("P2"))});
        const Job first = job(QStringLiteral("101"), owner);
        const Job second = job(QStringLiteral("102"), owner);

        m_bloc->add(SelectJob{first});
        QTRY_COMPARE(m_jobs->queries.size(), 1);
        QCOMPARE(m_jobs->queries.last().customerNumbers, std::optional(QStringList{QStringLiteral("K1")}));
        QCOMPARE(m_jobs->queries.last().parentCustomerNumber, std::optional(QStringLiteral("P1")));
        QCOMPARE(m_jobs->queries.last().offset, 0);

        m_bloc->add(SelectJob{second});
        QCOMPARE(m_bloc->state().selectedJobs, (QList<Job>{first, second}));
        m_bloc->add(SelectJob{first});
        QCOMPARE(m_bloc->state().selectedJobs, QList<Job>{second});
        runUntilIdle();
        QCOMPARE(m_jobs->queries.size(), 1);

        m_bloc->add(SelectJob{second});
        QTRY_COMPARE(m_jobs->queries.size(), 2);
        QVERIFY(m_bloc->state().selectedJobs.isEmpty());
        QCOMPARE(m_jobs->queries.last().customerNumbers, std::nullopt);
        QCOMPARE(m_jobs->queries.last().parentCustomerNumber, std::nullopt);
    }

    void theInvoiceCustomerOfASelection_data()
    {
        QTest::addColumn<QList<Job>>("selection");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("single");
        const Customer p = customer(QStringLiteral("P"));
        const Customer q = customer(QStringLiteral("Q"));
        const Customer a = customer(QStringLiteral("A"), {p, q});
        const Customer aWithP = customer(QStringLiteral("A"), {p});
        const Customer b = customer(QStringLiteral("B"), {q});
        QTest::newRow("one customer") << QList<Job>{job(u"1"_s, a), job(u"2"_s, a)} << u"A"_s << true;
        QTest::newRow("A(P, Q) and B(Q) give Q") << QList<Job>{job(u"1"_s, a), job(u"2"_s, b)} << u"Q"_s << false;
        QTest::newRow("A(P) and B(Q) give P") << QList<Job>{job(u"1"_s, aWithP), job(u"2"_s, b)} << u"P"_s << false;
        QTest::newRow("no parents give the first")
            << QList<Job>{job(u"1"_s, customer(u"C"_s)), job(u"2"_s, customer(u"D"_s))} << u"C"_s << false;
        QTest::newRow("jobs without customer are left out")
            << QList<Job>{job(u"1"_s), job(u"2"_s, customer(u"D"_s))} << u"D"_s << true;
    }
    void theInvoiceCustomerOfASelection()
    {
        QFETCH(QList<Job>, selection);
        QFETCH(QString, expected);
        QFETCH(bool, single);
        const std::optional<InvoiceCustomerChoice> choice = chooseInvoiceCustomer(selection);
        QVERIFY(choice);
        QCOMPARE(choice->customer.customerNumber, std::optional(expected));
        QCOMPARE(choice->singleCustomer, single);
    }

    void anInvoiceOverJobsWithoutCustomerFails()
    {
        m_bloc->add(SelectJob{job(QStringLiteral("1"))});
        m_bloc->add(RouteToInvoice{.fromJobs = true, .showImeiLabel = false, .tax = Tax{19, QStringLiteral("t19")}});
        QTRY_COMPARE(m_bloc->state().status, JobStatus::error);
        // The worker reads why in German.
        QCOMPARE(m_bloc->state().message,
                 std::optional(QStringLiteral("Fehler beim Generieren der Rechnungspositionen (Keiner der gewählten "
                                              "Aufträge hat einen Kunden)")));
    }

    void anInvoiceOfTwoCustomersNamesEachJobsCustomer()
    {
        Device phone;
        phone.group = QStringLiteral("Smartphone");
        phone.model = QStringLiteral("X1");
        Error display;
        display.errorIndex = 1;
        display.name = QStringLiteral("Display");
        phone.errorPrices = {ErrorPrice{display, 119.0, 100.0, true}};
        Job first =
            job(QStringLiteral("1"), customer(QStringLiteral("C"), {}, QStringLiteral("Eva"), QStringLiteral("Ost")));
        Job second = job(QStringLiteral("2"), customer(QStringLiteral("D")));
        first.device = second.device = phone;
        first.errors = second.errors = {display};
        m_bloc->add(SelectJob{first});
        m_bloc->add(SelectJob{second});
        m_bloc->add(RouteToInvoice{.fromJobs = true, .showImeiLabel = true, .tax = Tax{19, QStringLiteral("t19")}});
        QTRY_COMPARE(m_bloc->state().status, JobStatus::openInvoice);
        const QList<InvoicePosition> positions = *m_bloc->state().positions;
        QCOMPARE(positions.size(), 2);
        QVERIFY(positions[0].description->endsWith(QStringLiteral("\nKunde: Eva Ost")));
        QCOMPARE(m_bloc->state().invoiceCustomer->customerNumber, std::optional(QStringLiteral("C")));
        QCOMPARE(m_bloc->state().selectedJobs.size(), 2);
    }

    // Each job bills its newest estimate, and the job's own list of estimates keeps its order.
    void anInvoiceFromEstimatesTakesEachJobsNewest()
    {
        Job withEstimates = job(QStringLiteral("1"), customer(QStringLiteral("C")));
        Device phone;
        phone.model = QStringLiteral("X1");
        withEstimates.device = phone;
        withEstimates.kvas = {kva(2, 200.0), kva(0, 50.0), kva(1, 120.0)};
        Job without = job(QStringLiteral("2"), customer(QStringLiteral("C")));
        without.device = phone;
        QCOMPARE(newestKva(withEstimates)->kvaPrice, 200.0);
        QCOMPARE(newestKva(without), std::nullopt);

        m_bloc->add(SelectJob{withEstimates});
        m_bloc->add(SelectJob{without});
        m_bloc->add(RouteToInvoice{.fromJobs = false, .showImeiLabel = false, .tax = Tax{19, QStringLiteral("t19")}});
        QTRY_COMPARE(m_bloc->state().status, JobStatus::openInvoice);
        const QList<InvoicePosition> positions = *m_bloc->state().positions;
        QCOMPARE(positions.size(), 1);
        QCOMPARE(positions[0].priceB2cGross, 200.0);
        QCOMPARE(m_bloc->state().selectedJobs.first().kvas, withEstimates.kvas);
    }

    void withoutAShopRateTheLinesCarryNoTax()
    {
        Job billed = job(QStringLiteral("1"), customer(QStringLiteral("C")));
        Device phone;
        Error display;
        display.name = QStringLiteral("Display");
        phone.errorPrices = {ErrorPrice{display, 50.0, 42.0, true}};
        billed.device = phone;
        billed.errors = {display};
        m_bloc->add(SelectJob{billed});
        m_bloc->add(RouteToInvoice{.fromJobs = true});
        QTRY_COMPARE(m_bloc->state().status, JobStatus::openInvoice);
        QCOMPARE(m_bloc->state().positions->size(), 1);
        QCOMPARE(m_bloc->state().positions->first().tax, std::nullopt);
    }

    void rowColours_data()
    {
        QTest::addColumn<std::optional<Status>>("status");
        QTest::addColumn<int>("hoursSinceChange");
        QTest::addColumn<bool>("showRepeatTime");
        QTest::addColumn<std::optional<quint32>>("repeatColor");
        QTest::addColumn<std::optional<quint32>>("expected");
        const auto due = status(0, QStringLiteral("Angenommen"), StatusType::defaultStatus, 0xFF112233u, 3);
        using C = std::optional<quint32>;
        QTest::newRow("3 days: resubmission blue") << std::optional(due) << 72 << true << C() << C(0xFF2196F3u);
        QTest::newRow("3 days: shop colour") << std::optional(due) << 72 << true << C(0xFF00FF00u) << C(0xFF00FF00u);
        QTest::newRow("2 days 23 h: status colour") << std::optional(due) << 71 << true << C() << C(0xFF112233u);
        QTest::newRow("repeat off: status colour") << std::optional(due) << 200 << false << C() << C(0xFF112233u);
        QTest::newRow("repeat 0 is due at once")
            << std::optional(status(1, u"x"_s, StatusType::defaultStatus, std::nullopt, 0)) << 0 << true << C()
            << C(0xFF2196F3u);
        QTest::newRow("no status: plain") << std::optional<Status>() << 500 << true << C() << C();
        QTest::newRow("accepted without colour: green")
            << std::optional(status(2, u"a"_s, StatusType::kvaAccepted, std::nullopt, 99)) << 0 << true << C()
            << C(0xFF4CAF50u);
        QTest::newRow("accepted with colour: that colour")
            << std::optional(status(2, u"a"_s, StatusType::kvaAccepted, 0xFF123456u, 99)) << 0 << true << C()
            << C(0xFF123456u);
        QTest::newRow("declined return: amber")
            << std::optional(status(3, u"r"_s, StatusType::kvaDeclinedReturn, 0u, 99)) << 0 << true << C()
            << C(0xFFFFC107u);
        QTest::newRow("declined trash: red")
            << std::optional(status(4, u"t"_s, StatusType::kvaDeclinedTrash, std::nullopt, 99)) << 0 << true << C()
            << C(0xFFF44336u);
        QTest::newRow("transparent default: plain")
            << std::optional(status(5, u"d"_s, StatusType::defaultStatus, 0u, 99)) << 0 << true << C() << C(0u);
    }
    void rowColours()
    {
        QFETCH(std::optional<Status>, status);
        QFETCH(int, hoursSinceChange);
        QFETCH(bool, showRepeatTime);
        QFETCH(std::optional<quint32>, repeatColor);
        QFETCH(std::optional<quint32>, expected);
        const QDateTime now(QDate(2026, 6, 15), QTime(10, 0), QTimeZone("Europe/Berlin"));
        Job colored = job(QStringLiteral("1"));
        colored.status = status;
        colored.statusUpdatedAt = now.addSecs(-qint64(hoursSinceChange) * 3600);
        QCOMPARE(jobRowColor(colored, showRepeatTime, repeatColor, now), expected);
    }

    // Three days across the spring clock change are 71 real hours, yet three calendar days.
    void dueDaysCountCalendarDaysAcrossAClockChange()
    {
        qputenv("TZ", "Europe/Berlin");
        const QTimeZone berlin("Europe/Berlin");
        const QDateTime changed(QDate(2026, 3, 27), QTime(10, 0), berlin);
        const QDateTime now(QDate(2026, 3, 30), QTime(10, 0), berlin);
        QCOMPARE(changed.secsTo(now), qint64(71 * 3600));
        Job colored = job(QStringLiteral("1"));
        colored.status = status(0, QStringLiteral("Angenommen"), StatusType::defaultStatus, 0xFF112233u, 3);
        colored.statusUpdatedAt = changed.toUTC();
        QCOMPARE(jobRowColor(colored, true, std::nullopt, now), std::optional<quint32>(0xFF2196F3u));
    }

    void theNewestPageRequestWins()
    {
        m_jobs->answers.push_back({1, {job(QStringLiteral("alt"))}});
        m_jobs->answers.push_back({1, {job(QStringLiteral("neu"))}});
        m_jobs->script.stall(QStringLiteral("queryJobs"));
        m_bloc->add(LoadJob{.query = QStringLiteral("a")});
        QTRY_COMPARE(m_jobs->script.waitingCount(), 1);
        m_jobs->script.resume(QStringLiteral("queryJobs"));
        m_bloc->add(LoadJob{.query = QStringLiteral("ab")});
        QTRY_COMPARE(m_bloc->state().status, JobStatus::loaded);
        QCOMPARE(m_bloc->state().data->first().jobNumber, QStringLiteral("neu"));
        m_jobs->script.release();
        QTRY_COMPARE(m_jobs->script.waitingCount(), 0);
        runUntilIdle();
        QCOMPARE(m_bloc->state().data->first().jobNumber, QStringLiteral("neu"));
        QCOMPARE(m_bloc->state().query, std::optional(QStringLiteral("ab")));
    }

    void aBurstOfTopicMessagesGivesOneReloadAndOneWaiting()
    {
        loadWithTotal(60);
        m_bloc->add(LoadJob{.offset = 25, .query = QStringLiteral("Akku")});
        QTRY_COMPARE(m_bloc->state().status, JobStatus::loaded);
        m_bloc->add(JobSubscribe{});
        m_jobs->script.stall(QStringLiteral("queryJobs"));
        for (int i = 0; i < 5; ++i)
            m_jobs->topic.publish(TopicMessage{QStringLiteral("update"), {}});
        QTRY_COMPARE(m_jobs->script.waitingCount(), 1);
        QCOMPARE(m_jobs->queries.size(), 3);
        m_jobs->script.resume(QStringLiteral("queryJobs"));
        m_jobs->script.release();
        QTRY_COMPARE(m_jobs->queries.size(), 4);
        QTRY_COMPARE(m_bloc->state().status, JobStatus::loaded);
        runUntilIdle();
        QCOMPARE(m_jobs->queries.size(), 4);
        QCOMPARE(m_jobs->queries.last().offset, 25);
        QCOMPARE(m_jobs->searches.last(), QStringLiteral("Akku"));
    }

    void availableListsLoadOnceWhileTheyHoldEntries()
    {
        m_statuses->statuses = {status(0, QStringLiteral("Angenommen"))};
        m_bloc->add(LoadAvailableStatus{});
        QTRY_COMPARE(m_bloc->state().availableStatus, std::optional(m_statuses->statuses));
        m_bloc->add(LoadAvailableStatus{});
        runUntilIdle();
        QCOMPARE(m_statuses->script.calls, QStringList{QStringLiteral("queryStatus all")});

        m_bloc->add(LoadAvailableDeviceGroups{});
        QTRY_COMPARE(m_bloc->state().availableDeviceGroups, std::optional(QStringList()));
        m_bloc->add(LoadAvailableDeviceGroups{});
        QTRY_COMPARE(m_devices->script.calls.size(), 2); // an empty list asks again
    }

    void failedAvailableListsName_data()
    {
        QTest::addColumn<bool>("statuses");
        QTest::addColumn<QString>("message");
        QTest::newRow("status") << true << QStringLiteral("Fehler beim Laden der verfügbaren Status");
        QTest::newRow("device groups") << false << QStringLiteral("Fehler beim Laden der verfügbaren Gerätegruppen");
    }
    void failedAvailableListsName()
    {
        QFETCH(bool, statuses);
        QFETCH(QString, message);
        m_statuses->script.failWith(QStringLiteral("queryStatus"), UnknownError(500, QStringLiteral("kaputt")));
        m_devices->script.failWith(QStringLiteral("listDeviceGroups"), UnknownError(500, QStringLiteral("kaputt")));
        if (statuses)
            m_bloc->add(LoadAvailableStatus{});
        else
            m_bloc->add(LoadAvailableDeviceGroups{});
        QTRY_COMPARE(m_bloc->state().status, JobStatus::error);
        QCOMPARE(m_bloc->state().message, std::optional(message));
    }

    void aResetClearsTheStateButNotTheCache()
    {
        m_bloc->add(ToggleStatusSelection{2});
        m_bloc->add(ToggleSortDate{});
        QTRY_COMPARE(m_bloc->state().sortDateMode, 1);
        m_bloc->add(SelectJob{job(QStringLiteral("1"), customer(QStringLiteral("C")))});
        QTRY_COMPARE(m_bloc->state().status, JobStatus::loaded);
        m_bloc->add(LoadJob{.query = QString(), .showArchived = false, .reset = true});
        QTRY_COMPARE(m_bloc->state().status, JobStatus::loaded);
        QVERIFY(m_bloc->state().selectedStatus.isEmpty());
        QVERIFY(m_bloc->state().selectedJobs.isEmpty());
        QCOMPARE(m_bloc->state().sortDateMode, 0);
        QCOMPARE(m_jobs->queries.last().sortDateMode, 0);
        QCOMPARE(m_jobs->queries.last().customerNumbers, std::nullopt);
        auto fresh = makeBloc();
        QCOMPARE(fresh->state().selectedStatus, QList<int>{2});
        QCOMPARE(fresh->state().sortDateMode, 1);
    }

    void openJobIsAOneShotAnsweredByReceivedStatus()
    {
        m_bloc->add(OpenJob{QStringLiteral("4711")});
        QCOMPARE(m_bloc->state().status, JobStatus::openJob);
        QCOMPARE(m_bloc->state().jobNumber, std::optional(QStringLiteral("4711")));
        m_bloc->add(ReceivedStatus{});
        QCOMPARE(m_bloc->state().status, JobStatus::loaded);
    }

    void closingCancelsTheTopicAndEmitsNothingMore()
    {
        m_bloc->add(JobSubscribe{});
        m_jobs->script.stall(QStringLiteral("queryJobs"));
        m_bloc->add(LoadJob{});
        QTRY_COMPARE(m_jobs->script.waitingCount(), 1);
        StateRecorder<JobBloc> recorder(*m_bloc);
        m_bloc->close();
        QTRY_COMPARE(m_jobs->cancelled, 1);
        m_jobs->script.release();
        m_jobs->topic.publish(TopicMessage{QStringLiteral("update"), {}});
        runUntilIdle();
        QVERIFY(recorder.states.isEmpty());
        QCOMPARE(m_jobs->queries.size(), 1);
    }
};

MORVANTIS_GUILESS_TEST(JobBlocTest)
#include "job_bloc_test.moc"
