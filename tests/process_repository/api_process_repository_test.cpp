#include <QTest>

#include "api_repository/api_error.h"
#include "process_repository/api_process_repository.h"
#include "support/api_test_environment.h"
#include "support/repository_test_helpers.h"
#include "support/test_main.h"

namespace {

Json processJson(int index, const char *name, bool main)
{
    return {{"process_index", index}, {"name", name}, {"main", main}, {"important", false}};
}

} // namespace

class ApiProcessRepositoryTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ApiTestEnvironment> m_env;
    std::unique_ptr<ApiProcessRepository> m_repository;

    TestBackend &backend() { return m_env->backend(); }

private Q_SLOTS:
    void init()
    {
        m_env = std::make_unique<ApiTestEnvironment>();
        m_env->signIn();
        backend().seedMany(QStringLiteral("processes"),
                           {processJson(1, "Express", false), processJson(2, "Standardabwicklung", true),
                            processJson(3, "Zweite Standardabwicklung", true)});
        m_repository = std::make_unique<ApiProcessRepository>(m_env->api());
    }

    void cleanup()
    {
        m_repository.reset();
        m_env.reset();
    }

    void theMainProcessIsTheFirstTheBackendLists()
    {
        const Process main = await(m_repository->getMainProcess());
        QCOMPARE(main.processIndex, 2);
        QCOMPARE(sentQuery(onlyRequest(backend(), "GET", QStringLiteral("/processes"))),
                 QStringLiteral("take=1&main=true"));
    }

    void withoutAMainProcessTheReadFailsWithNotFound()
    {
        backend().clearCollection(QStringLiteral("processes"));
        backend().seed(QStringLiteral("processes"), processJson(1, "Express", false));
        const QString text = failureText<NotFoundError>(m_repository->getMainProcess());
        QCOMPARE(text, QStringLiteral("NotFoundError(code: 404): No main process found"));
    }

    void anUnreadableMainProcessFailsWithTheDataText()
    {
        backend().respond("GET", QStringLiteral("/processes"),
                          BackendResponse::json({{"entities", {{{"process_index", 2}, {"name", "Standard"}}}}}));
        QVERIFY(
            failureText(m_repository->getMainProcess()).startsWith(QStringLiteral("Failed to parse process data: ")));
    }

    void anUpdateWithAChangedIndexGoesToTheOldIndex()
    {
        const Process loaded{2, QStringLiteral("Standardabwicklung"), true, false};
        Process changed = loaded;
        changed.processIndex = 5;
        QCOMPARE(await(m_repository->updateProcess(loaded, changed)), changed);
        QCOMPARE(onlyRequest(backend(), "PUT", QStringLiteral("/processes/2")).json()["process_index"].get<int>(), 5);
    }

    void queryCreateDeleteAndExport()
    {
        QCOMPARE(await(m_repository->queryProcesses(QStringLiteral("Express"))).second.size(), 1);
        QCOMPARE(sentQuery(onlyRequest(backend(), "GET", QStringLiteral("/processes"))),
                 QStringLiteral("take=25&skip=0&all=Express"));
        const Process created = await(m_repository->createProcess({9, QStringLiteral("Abholung"), false, true}));
        QVERIFY(created.important);
        await(m_repository->deleteProcess(created));
        QCOMPARE(backend().requestCount("DELETE", QStringLiteral("/processes/9")), 1);
        await(m_repository->downloadCsv());
        QCOMPARE(backend().requestCount("GET", QStringLiteral("/exports/csv/process")), 1);
    }

    void liveProcessesArriveAndUnreadableOnesAreLogged()
    {
        const TopicMessage message =
            expectLiveRecord(*m_env, m_repository->process(), QStringLiteral("processes"),
                             processJson(8, "Versand", false), QStringLiteral("Failed to parse process update"));
        QCOMPARE(message.record<Process>().processIndex, 8);
    }
};

MORVANTIS_GUILESS_TEST(ApiProcessRepositoryTest)
#include "api_process_repository_test.moc"
