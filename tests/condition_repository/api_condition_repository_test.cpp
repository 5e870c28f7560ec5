// The conventions every record repository shares, shown on the one that follows them without
// departures: paging and search encoding, the list envelope, parse failures, updates to the old key,
// deletes, CSV export and the live stream.

#include <QSignalSpy>
#include <QTest>

#include "api_repository/api_error.h"
#include "api_repository/record_parsing.h"
#include "condition_repository/api_condition_repository.h"
#include "support/api_test_environment.h"
#include "support/repository_test_helpers.h"
#include "support/test_main.h"

class ApiConditionRepositoryTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ApiTestEnvironment> m_env;
    std::unique_ptr<ApiConditionRepository> m_repository;

    TestBackend &backend() { return m_env->backend(); }

private Q_SLOTS:
    void init()
    {
        m_env = std::make_unique<ApiTestEnvironment>();
        m_env->signIn();
        backend().seedMany(QStringLiteral("conditions"), {{{"condition_index", 1}, {"name", "Neuwertig"}},
                                                          {{"condition_index", 2}, {"name", "Kratzer & Dellen"}},
                                                          {{"condition_index", 3}, {"name", "Defekt"}}});
        m_repository = std::make_unique<ApiConditionRepository>(m_env->api());
    }

    void cleanup()
    {
        m_repository.reset();
        m_env.reset();
    }

    void searchTextsArriveWholeAsOneValue_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("found");
        QTest::newRow("empty search ends in a bare all=")
            << QString() << 0 << QStringLiteral("take=25&skip=0&all=") << 3;
        QTest::newRow("ampersand and blank") << QStringLiteral("Kratzer & Dellen") << 0
                                             << QStringLiteral("take=25&skip=0&all=Kratzer%20%26%20Dellen") << 1;
        QTest::newRow("hash, percent and plus")
            << QStringLiteral("#5% +") << 25 << QStringLiteral("take=25&skip=25&all=%235%25%20%2B") << 0;
    }
    void searchTextsArriveWholeAsOneValue()
    {
        QFETCH(QString, search);
        QFETCH(int, offset);
        QFETCH(QString, query);
        QFETCH(int, found);
        const auto [count, conditions] = await(m_repository->queryConditions(search, offset));
        QCOMPARE(count, qint64(found));
        const BackendRequest request = onlyRequest(backend(), "GET", QStringLiteral("/conditions"));
        QCOMPARE(sentQuery(request), query);
        QCOMPARE(request.queryValue(QStringLiteral("all")), search);
    }

    void pagesKeepTheBackendsOrder()
    {
        const auto [count, conditions] = await(m_repository->queryConditions(QString()));
        QCOMPARE(count, qint64(3));
        QCOMPARE(conditions.size(), 3);
        QCOMPARE(conditions[1], (Condition{2, QStringLiteral("Kratzer & Dellen")}));
    }

    void anAnswerWithoutCountGivesThePageLength()
    {
        backend().respond(
            "GET", QStringLiteral("/conditions"),
            BackendResponse::json({{"entities", Json::array({{{"condition_index", 1}, {"name", "A"}},
                                                             {{"condition_index", 2}, {"name", "B"}}})}}));
        QCOMPARE(await(m_repository->queryConditions(QString())).first, qint64(2));
    }

    void oneUnreadableRecordFailsTheWholePage()
    {
        backend().seed(QStringLiteral("conditions"), {{"condition_index", "4"}, {"name", "Wasserschaden"}});
        const QString text = failureText<RecordParseError>(m_repository->queryConditions(QString()));
        QVERIFY2(text.startsWith(QStringLiteral("Failed to parse condition data: ")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("condition_index")), qPrintable(text));
    }

    void requestFailuresPassThroughUnchanged()
    {
        backend().respond("GET", QStringLiteral("/conditions"),
                          BackendResponse::error(409, QStringLiteral("Gesperrt")));
        QCOMPARE(failureText<ConflictError>(m_repository->queryConditions(QString())),
                 QStringLiteral("ConflictError(code: 409): Gesperrt"));
    }

    void createPostsTheRecordAndReturnsTheStoredOne()
    {
        const Condition created = await(m_repository->createCondition({7, QStringLiteral("Gebraucht")}));
        QCOMPARE(created, (Condition{7, QStringLiteral("Gebraucht")}));
        QCOMPARE(onlyRequest(backend(), "POST", QStringLiteral("/conditions")).json().dump(),
                 std::string(R"({"condition_index":7,"name":"Gebraucht"})"));
    }

    // The path names the key as loaded; the backend stores the record under the key in the body.
    void anUpdateWithAChangedKeyGoesToTheOldKey()
    {
        const Condition loaded{2, QStringLiteral("Kratzer & Dellen")};
        const Condition updated = await(m_repository->updateCondition(loaded, {5, QStringLiteral("Kratzer")}));
        QCOMPARE(updated, (Condition{5, QStringLiteral("Kratzer")}));
        const BackendRequest request = onlyRequest(backend(), "PUT", QStringLiteral("/conditions/2"));
        QCOMPARE(request.json()["condition_index"].get<int>(), 5);
        QVERIFY(backend().record(QStringLiteral("conditions"), QStringLiteral("5")));
    }

    void deleteYieldsNothingEvenWhenTheBackendAnswersWithABody()
    {
        await(m_repository->deleteCondition({3, QStringLiteral("Defekt")}));
        QCOMPARE(backend().requestCount("DELETE", QStringLiteral("/conditions/3")), 1);
        QVERIFY(!backend().record(QStringLiteral("conditions"), QStringLiteral("3")));
        QCOMPARE(failureText<NotFoundError>(m_repository->deleteCondition({3, QStringLiteral("Defekt")})),
                 QStringLiteral("NotFoundError(code: 404): Record not found"));
    }

    void csvExportAsksForItsKind()
    {
        await(m_repository->downloadCsv());
        QCOMPARE(onlyRequest(backend(), "GET", QStringLiteral("/exports/csv/condition")).header("accept"),
                 QByteArray("text/csv"));
    }

    void twoReadsOfTheStreamShareOneSocket()
    {
        TopicStream *first = m_repository->condition();
        TopicStream *second = m_repository->condition();
        QCOMPARE(first, second);
        QTRY_COMPARE(backend().subscribedTopics(), QStringList{QStringLiteral("conditions")});
        QCOMPARE(backend().webSocketConnectionCount(), 1);
    }

    void anUnreadableMessageIsLoggedAndTheStreamGoesOn()
    {
        QSignalSpy messages(m_repository->condition(), &TopicStream::message);
        QTRY_COMPARE(backend().subscribedTopics(), QStringList{QStringLiteral("conditions")});

        backend().publish(QStringLiteral("conditions"), QStringLiteral("update"), {{"name", "ohne Nummer"}});
        backend().publish(QStringLiteral("conditions"), QStringLiteral("create"),
                          {{"condition_index", 9}, {"name", "Neu"}});
        QTRY_COMPARE(messages.size(), 1);
        const TopicMessage message = messages.first().first().value<TopicMessage>();
        QCOMPARE(message.event, QStringLiteral("create"));
        QCOMPARE(message.record<Condition>(), (Condition{9, QStringLiteral("Neu")}));
        QVERIFY(m_env->logText().contains(QStringLiteral("[ERROR] Failed to parse condition update")));
    }

    void afterCancellingTheNextReadOpensANewSocket()
    {
        QSignalSpy messages(m_repository->condition(), &TopicStream::message);
        // Subscribed, not only connected: a socket the backend has accepted may still be opening on the
        // program's side, and cancelling then has nothing to unsubscribe.
        QTRY_COMPARE(backend().subscribedTopics(), QStringList{QStringLiteral("conditions")});
        await(m_repository->cancelSubscription());
        QTRY_COMPARE(backend().openWebSocketCount(), 0);
        QTRY_VERIFY(backend().receivedFrames().contains(Json{{"type", "unsubscribe"}, {"topics", {"conditions"}}}));

        m_repository->condition();
        QTRY_COMPARE(backend().subscribedTopics(), QStringList{QStringLiteral("conditions")});
        QCOMPARE(backend().webSocketConnectionCount(), 2);
        // The listener of the first read hears the new socket.
        backend().publish(QStringLiteral("conditions"), QStringLiteral("create"),
                          {{"condition_index", 8}, {"name", "X"}});
        QTRY_COMPARE(messages.size(), 1);
    }
};

MORVANTIS_GUILESS_TEST(ApiConditionRepositoryTest)
#include "api_condition_repository_test.moc"
