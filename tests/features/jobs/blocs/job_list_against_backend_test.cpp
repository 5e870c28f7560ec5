// The job list against the test backend with the demo shop: the request it sends, filter by filter
// in their order, and paging through the demo jobs.

#include <QTest>
#include <QUrlQuery>

#include "branch_repository/api_branch_repository.h"
#include "core/local_cache.h"
#include "device_repository/api_device_repository.h"
#include "features/jobs/blocs/job_bloc.h"
#include "job_repository/api_job_repository.h"
#include "status_repository/api_status_repository.h"
#include "support/api_test_environment.h"
#include "support/await.h"
#include "support/demo_data.h"
#include "support/run_until_idle.h"
#include "support/test_main.h"

using namespace jobs;

class JobListAgainstBackendTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ApiTestEnvironment> m_env;
    std::unique_ptr<JobBloc> m_bloc;

    QList<QPair<QString, QString>> lastJobQuery() const
    {
        const QList<BackendRequest> requests = m_env->backend().requests();
        for (auto it = requests.crbegin(); it != requests.crend(); ++it) {
            if (it->method == "GET" && it->path == QStringLiteral("/jobs"))
                return it->query.queryItems(QUrl::FullyDecoded);
        }
        return {};
    }

private Q_SLOTS:
    void init()
    {
        cache().clear();
        m_env = std::make_unique<ApiTestEnvironment>();
        seedDemoData(m_env->backend(), QStringLiteral("geheim"));
        m_env->signIn(QStringLiteral("admin@handyklinik-mitte.de"));
        auto api = m_env->api();
        m_bloc = std::make_unique<JobBloc>(JobListRepositories{.branches = std::make_shared<ApiBranchRepository>(api),
                                                               .devices = std::make_shared<ApiDeviceRepository>(api),
                                                               .jobs = std::make_shared<ApiJobRepository>(api),
                                                               .statuses = std::make_shared<ApiStatusRepository>(api)},
                                           []() -> QCoro::Task<void> { co_return; });
    }

    void cleanup()
    {
        m_bloc->close();
        runUntilIdle();
        m_bloc.reset();
        m_env.reset();
        cache().clear();
    }

    void theDemoShopPagesItsSixtyJobs()
    {
        m_bloc->add(LoadBranchesJob{.showAllBranches = true, .branchNumber = 1});
        QTRY_COMPARE(m_bloc->state().status, JobStatus::loaded);
        QCOMPARE(m_bloc->state().branches->size(), 2);
        const int open = *m_bloc->state().totalDocumentCount;
        QVERIFY2(open > 25 && open < 60, qPrintable(QString::number(open)));
        QCOMPARE(m_bloc->state().data->size(), 25);
        m_bloc->add(LoadJob{.offset = 50});
        QTRY_COMPARE(m_bloc->state().status, JobStatus::loaded);
        QCOMPARE(m_bloc->state().offset, std::optional(50));
        QCOMPARE(m_bloc->state().data->size(), open - 50);
        m_bloc->add(LoadJob{.showArchived = true});
        QTRY_COMPARE(m_bloc->state().status, JobStatus::loaded);
        // Whatever other features' demo records add to the sixty.
        const int all = int(m_env->backend().records(QStringLiteral("jobs")).size());
        QCOMPARE(*m_bloc->state().totalDocumentCount, all - open);
    }

    void tenThousandJobsArriveTwentyFiveAtATime()
    {
        std::vector<Json> many;
        many.reserve(10000);
        const Json sample = m_env->backend().records(QStringLiteral("jobs")).front();
        for (int i = 0; i < 10000; ++i) {
            Json job = sample;
            job["job_number"] = std::to_string(500000 + i);
            many.push_back(std::move(job));
        }
        m_env->backend().seedMany(QStringLiteral("jobs"), many);
        m_bloc->add(LoadJob{.showAllBranches = true});
        QTRY_COMPARE(m_bloc->state().status, JobStatus::loaded);
        QVERIFY(*m_bloc->state().totalDocumentCount > 10000);
        QCOMPARE(m_bloc->state().data->size(), 25);
        const QList<QPair<QString, QString>> asked = lastJobQuery();
        QCOMPARE(asked.first(), (QPair<QString, QString>(QStringLiteral("take"), QStringLiteral("25"))));
    }

    void everyFilterGoesOutInItsOrder()
    {
        m_bloc->add(LoadJob{});
        QTRY_COMPARE(m_bloc->state().status, JobStatus::loaded);
        const QList<Job> page = *m_bloc->state().data;
        const auto withParent = std::find_if(page.cbegin(), page.cend(), [](const Job &job) {
            return job.customer && !job.customer->parentCustomers.isEmpty();
        });
        QVERIFY(withParent != page.cend());
        m_bloc->add(ToggleStatusSelection{3});
        m_bloc->add(ToggleStatusSelection{1});
        m_bloc->add(ToggleDeviceGroupSelection{QStringLiteral("Smartphone")});
        QTRY_COMPARE(m_bloc->state().selectedDeviceGroups.size(), 1);
        m_bloc->add(ToggleSortDate{});
        QTRY_COMPARE(m_bloc->state().status, JobStatus::loaded);
        m_bloc->add(SelectJob{*withParent});
        QTRY_COMPARE(m_bloc->state().status, JobStatus::loaded);
        m_bloc->add(LoadJob{.query = QStringLiteral("Display & Akku"),
                            .showAllBranches = false,
                            .branchNumber = 1,
                            .showOnlyMyJobs = true,
                            .worker = QStringLiteral("werkstatt@handyklinik-mitte.de")});
        QTRY_COMPARE(m_bloc->state().status, JobStatus::loaded);
        using Item = QPair<QString, QString>;
        const QList<Item> expected{
            {QStringLiteral("take"), QStringLiteral("25")},
            {QStringLiteral("skip"), QStringLiteral("0")},
            {QStringLiteral("all"), QStringLiteral("Display & Akku")},
            {QStringLiteral("closed_at"), QStringLiteral("null")},
            {QStringLiteral("customer_number"), *withParent->customer->customerNumber},
            {QStringLiteral("status_index"), QStringLiteral("3")},
            {QStringLiteral("status_index"), QStringLiteral("1")},
            {QStringLiteral("device_group"), QStringLiteral("Smartphone")},
            {QStringLiteral("branch_number"), QStringLiteral("1")},
            {QStringLiteral("user_email"), QStringLiteral("werkstatt@handyklinik-mitte.de")},
            {QStringLiteral("parent_customer_number"), *withParent->customer->parentCustomers.first().customerNumber},
            {QStringLiteral("sort"), QStringLiteral("-updated_at")},
        };
        QCOMPARE(lastJobQuery(), expected);

        m_bloc->add(ToggleSortDate{});
        QTRY_COMPARE(m_bloc->state().sortDateMode, 2);
        QTRY_COMPARE(m_bloc->state().status, JobStatus::loaded);
        QCOMPARE(lastJobQuery().last(), Item(QStringLiteral("sort"), QStringLiteral("updated_at")));
        m_bloc->add(ToggleSortDate{});
        QTRY_COMPARE(m_bloc->state().sortDateMode, 0);
        QTRY_COMPARE(m_bloc->state().status, JobStatus::loaded);
        QCOMPARE(lastJobQuery().last().first, QStringLiteral("parent_customer_number"));
    }

    void openOrderItemsComeWithTheirJobs()
    {
        ApiJobRepository jobs(m_env->api());
        const QList<OrderItem> items = await(jobs.queryOrderItems()).second;
        QVERIFY(items.size() >= 5);
        QVERIFY(items.first().job);
        QCOMPARE(items.first().job->jobNumber, items.first().jobNumber.value_or(QString()));
    }
};

MORVANTIS_GUILESS_TEST(JobListAgainstBackendTest)
#include "job_list_against_backend_test.moc"
