#include <QSignalSpy>
#include <QTest>

#include "../account_support/json_printing.h"
#include "api_repository/api_error.h"
#include "core/topics/topic_stream.h"
#include "status_repository/api_status_repository.h"
#include "status_repository/entities/status_entity.h"
#include "support/api_test_environment.h"
#include "support/await.h"
#include "support/test_main.h"

namespace {

Json status(int index, const char *name, int type = 0)
{
    return Json{{"name", name},          {"status_index", index}, {"type", type},
                {"repeat_time", 3},      {"color", "#ff1e88e5"},  {"external", false},
                {"internal", true},      {"email_text", nullptr}, {"automatic_notification", false},
                {"clear_storage", false}};
}

template <typename T> QString failureText(QCoro::Task<T> task)
{
    const std::exception_ptr failure = awaitFailure(std::move(task));
    if (!failure)
        return {};
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    }
    return {};
}

} // namespace

class ApiStatusRepositoryTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_env = std::make_unique<ApiTestEnvironment>();
        m_env->signIn();
        m_repository = std::make_unique<ApiStatusRepository>(m_env->api());
    }

    void cleanup()
    {
        m_repository.reset();
        m_env.reset();
    }

    void queryStatusBuildsItsPath_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<std::optional<int>>("count");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QString>("query");
        QTest::newRow("default page") << QString() << std::optional<int>(25) << 0
                                      << QStringLiteral("take=25&skip=0&all=");
        QTest::newRow("every status") << QString() << std::optional<int>() << 0 << QStringLiteral("skip=0&all=");
        QTest::newRow("second page with a search") << QStringLiteral("a&b c") << std::optional<int>(25) << 25
                                                   << QStringLiteral("take=25&skip=25&all=a%26b%20c");
    }
    void queryStatusBuildsItsPath()
    {
        QFETCH(QString, search);
        QFETCH(std::optional<int>, count);
        QFETCH(int, offset);
        QFETCH(QString, query);
        await(m_repository->queryStatus(search, count, offset));
        const BackendRequest request = m_env->backend().requests("GET", QStringLiteral("/status")).last();
        // The query as the backend parsed it: the "&" right after "?" of a query without "take" is gone.
        QCOMPARE(request.query.toString(QUrl::FullyEncoded), query);
        QCOMPARE(request.queryValue(QStringLiteral("all")), search);
    }

    void queryStatusReadsThePageAndTheTotal()
    {
        std::vector<Json> many;
        for (int i = 30; i > 0; --i)
            many.push_back(status(i, "S"));
        m_env->backend().seedMany(QStringLiteral("status"), many);
        const auto [total, page] = await(m_repository->queryStatus(QString()));
        QCOMPARE(total, 30);
        QCOMPARE(page.size(), 25);
        QCOMPARE(page.first().statusIndex, 1);
        const auto [allTotal, all] = await(m_repository->queryStatus(QString(), std::nullopt));
        QCOMPARE(all.size(), 30);
    }

    void oneUnreadableStatusFailsThePage()
    {
        m_env->backend().seed(QStringLiteral("status"), status(1, "Neu"));
        Json broken = status(2, "Kaputt");
        broken["type"] = 8;
        m_env->backend().seed(QStringLiteral("status"), broken);
        QCOMPARE(failureText(m_repository->queryStatus(QString())),
                 QStringLiteral("Failed to parse status data: key \"type\": no status type has the index 8"));
    }

    void lookUpsOfSpecialStatuses()
    {
        m_env->backend().seedMany(QStringLiteral("status"),
                                  {status(5, "Fertig"), status(7, "KVA spät", 1), status(0, "Neu"),
                                   status(2, "KVA früh", 1), status(9, "Abgeholt")});
        QCOMPARE(await(m_repository->getFirstStatus()).name, QStringLiteral("Neu"));
        QCOMPARE(await(m_repository->getLastStatus()).name, QStringLiteral("Abgeholt"));
        QCOMPARE(await(m_repository->getKVAStauts()).statusIndex, 2);

        QStringList queries;
        for (const BackendRequest &request : m_env->backend().requests("GET", QStringLiteral("/status")))
            queries << request.query.toString(QUrl::FullyEncoded);
        QCOMPARE(queries, QStringList({QStringLiteral("take=1"), QStringLiteral("take=1&sort=-status_index"),
                                       QStringLiteral("take=1&type=1")}));
    }

    void lookUpsFailWhenNothingQualifies()
    {
        m_env->backend().seed(QStringLiteral("status"), status(0, "Neu"));
        try {
            await(m_repository->getKVAStauts());
            QFAIL("found a status");
        } catch (const NotFoundError &error) {
            QCOMPARE(error.code(), 404);
            QCOMPARE(error.errors(), QStringLiteral("No status found"));
            QVERIFY(!error.context());
        }
        m_env->backend().clearCollection(QStringLiteral("status"));
        QVERIFY_THROWS_EXCEPTION(NotFoundError, await(m_repository->getFirstStatus()));
        QVERIFY_THROWS_EXCEPTION(NotFoundError, await(m_repository->getLastStatus()));
    }

    void createUpdateAndDelete()
    {
        const Status created =
            await(m_repository->createStatus(Status::fromEntity(StatusEntity::fromJson(status(3, "Warten")))));
        QCOMPARE(created.statusIndex, 3);
        const Json createBody = m_env->backend().requests("POST", QStringLiteral("/status")).last().json();
        QCOMPARE(jsonKeys(createBody).size(), 14);

        Status moved = created;
        moved.statusIndex = 4;
        const Status updated = await(m_repository->updateStatus(created, moved));
        QCOMPARE(updated.statusIndex, 4);
        const BackendRequest put = m_env->backend().requests().last();
        QCOMPARE(put.method, QByteArray("PUT"));
        QCOMPARE(put.path, QStringLiteral("/status/3"));
        COMPARE_JSON(put.json()["status_index"], Json(4));

        await(m_repository->deleteStatus(updated));
        QCOMPARE(m_env->backend().requests().last().path, QStringLiteral("/status/4"));
        QVERIFY(m_env->backend().records(QStringLiteral("status")).empty());
    }

    void csvExportOfStatuses()
    {
        m_env->backend().seed(QStringLiteral("status"), status(0, "Neu"));
        await(m_repository->downloadCsv());
        const BackendRequest request = m_env->backend().requests().last();
        QCOMPARE(request.path, QStringLiteral("/exports/csv/status"));
        QCOMPARE(request.header("accept"), QByteArray("text/csv"));
    }

    void statusTopicCarriesStatusesAndSkipsUnreadableOnes()
    {
        QSignalSpy messages(m_repository->status(), &TopicStream::message);
        QTRY_COMPARE(m_env->backend().subscribedTopics(), QStringList{QStringLiteral("status")});
        m_env->backend().publish(QStringLiteral("status"), QStringLiteral("create"), Json{{"name", "ohne Index"}});
        m_env->backend().createRecord(QStringLiteral("status"), status(6, "Neu"));
        QTRY_COMPARE(messages.count(), 1);
        QCOMPARE(messages.first().first().value<TopicMessage>().record<Status>().statusIndex, 6);
        QVERIFY(m_env->logText().contains(QStringLiteral("[ERROR] Failed to parse status update")));
    }

private:
    std::unique_ptr<ApiTestEnvironment> m_env;
    std::unique_ptr<ApiStatusRepository> m_repository;
};

MORVANTIS_GUILESS_TEST(ApiStatusRepositoryTest)
#include "api_status_repository_test.moc"
