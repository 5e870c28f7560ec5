#include <QSignalSpy>
#include <QTest>

#include "../account_support/json_printing.h"
#include "../repository_support/failure_text.h"
#include "api_repository/api_error.h"
#include "branch_repository/api_branch_repository.h"
#include "branch_repository/entities/branch_entity.h"
#include "core/topics/topic_stream.h"
#include "support/api_test_environment.h"
#include "support/await.h"
#include "support/test_main.h"

namespace {

Json branchJson(int number, const char *name = "Filiale Mitte")
{
    return Json{{"branch_number", number},
                {"name", name},
                {"street", "Hauptstraße 1"},
                {"plz", "10115"},
                {"city", "Berlin"},
                {"email", "mitte@example.de"},
                {"telephone_number", "030 1"},
                {"users", Json::array()},
                {"branch_pdf", nullptr},
                {"branch_pdf_url", nullptr},
                {"latitude", nullptr},
                {"longitude", nullptr}};
}

Branch branch(int number, const char *name = "Filiale Mitte")
{
    return Branch::fromEntity(BranchEntity::fromJson(branchJson(number, name)));
}

} // namespace

class ApiBranchRepositoryTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_env = std::make_unique<ApiTestEnvironment>();
        m_env->signIn();
        m_repository = std::make_unique<ApiBranchRepository>(m_env->api());
    }

    void cleanup()
    {
        m_repository.reset();
        m_env.reset();
    }

    void queryPathLeavesOutTheCountWhenAllAreAskedFor_data()
    {
        QTest::addColumn<std::optional<int>>("count");
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("received");
        QTest::newRow("every branch") << std::optional<int>() << "/branches?&skip=0&all=" << 27;
        QTest::newRow("one page") << std::optional<int>(25) << "/branches?take=25&skip=0&all=" << 25;
    }
    void queryPathLeavesOutTheCountWhenAllAreAskedFor()
    {
        QFETCH(std::optional<int>, count);
        QFETCH(QString, query);
        QFETCH(int, received);
        for (int number = 1; number <= 27; ++number)
            m_env->backend().seed(QStringLiteral("branches"), branchJson(number));
        const auto [total, branches] = await(m_repository->queryBranchs(QString(), count));
        QCOMPARE(total, 27);
        QCOMPARE(branches.size(), received);
        QCOMPARE(ApiBranchRepository::queryPath(QString(), count, 0), query);
        const BackendRequest sent = m_env->backend().requests().last();
        QCOMPARE(sent.query.hasQueryItem(QStringLiteral("take")), count.has_value());
        QCOMPARE(sent.queryValue(QStringLiteral("skip")), QStringLiteral("0"));
    }

    void branchWithoutWorkersFailsTheList()
    {
        Json broken = branchJson(2);
        broken.erase("users");
        m_env->backend().respond("GET", QStringLiteral("/branches"),
                                 BackendResponse::json({{"entities", Json::array({broken})}, {"count", 1}}));
        const QString text = failureText(awaitFailure(m_repository->queryBranchs(QString())));
        QVERIFY2(text.startsWith(QStringLiteral("Failed to parse branch data: ")), qPrintable(text));
    }

    void createUpdateAndDeleteAddressTheBranchNumber()
    {
        const Branch created = await(m_repository->createBranch(branch(3, "Filiale Nord")));
        QCOMPARE(created.branchNumber, 3);
        COMPARE_JSON(m_env->backend().requests().last().json()["latitude"], nullptr);

        const Branch edited = branch(4, "Filiale Nord-Ost");
        const Branch stored = await(m_repository->updateBranch(created, edited));
        const BackendRequest put = m_env->backend().requests().last();
        QCOMPARE(put.path, QStringLiteral("/branches/3"));
        COMPARE_JSON(put.json()["branch_number"], 4);
        QCOMPARE(stored.name, QStringLiteral("Filiale Nord-Ost"));

        // The backend stored the edit under the number in the body.
        await(m_repository->deleteBranch(stored));
        QCOMPARE(m_env->backend().requests().last().method, QByteArray("DELETE"));
        QCOMPARE(m_env->backend().requests().last().path, QStringLiteral("/branches/4"));
        QVERIFY(m_env->backend().records(QStringLiteral("branches")).empty());
    }

    void addressLookUp()
    {
        m_env->backend().seed(
            QStringLiteral("geocode-places"),
            Json{{"id", "p1"}, {"plz", "10115"}, {"city", "Berlin"}, {"latitude", 52}, {"longitude", 13.38}});
        const GeocodeResult found = await(m_repository->geocodeAddress(
            QStringLiteral("Hauptstraße 1"), QStringLiteral("10115"), QStringLiteral("Berlin")));
        QCOMPARE(found, (GeocodeResult{52.0, 13.38, QString()}));
        QCOMPARE(jsonKeys(m_env->backend().requests().last().json()), keyList({"street", "plz", "city"}));

        QVERIFY(failedWith<NotFoundError>(awaitFailure(m_repository->geocodeAddress(
            QStringLiteral("Weg 1"), QStringLiteral("99999"), QStringLiteral("Nirgendwo")))));

        m_env->backend().respond("POST", QStringLiteral("/branches/geocode"),
                                 BackendResponse::json({{"latitude", "52"}, {"longitude", 13}}));
        const QString text = failureText(awaitFailure(m_repository->geocodeAddress(
            QStringLiteral("Hauptstraße 1"), QStringLiteral("10115"), QStringLiteral("Berlin"))));
        QVERIFY2(text.startsWith(QStringLiteral("Failed to parse geocode data: ")), qPrintable(text));
    }

    void letterheadIsPutWithItsContentType_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("contentType");
        QTest::newRow("pdf") << QByteArray("%PDF-1.4\n%\xe2\xe3") << QByteArray("application/pdf");
        QTest::newRow("png picture") << QByteArray("\x89PNG\r\n\x1a\n0000", 12) << QByteArray("image/png");
        QTest::newRow("unknown bytes") << QByteArray("irgendwas") << QByteArray("application/pdf");
    }
    void letterheadIsPutWithItsContentType()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, contentType);
        const QString fileName = await(m_repository->uploadBranchPdf(bytes));
        QCOMPARE(m_env->backend().requests().first().path, QStringLiteral("/branches/file-upload-url"));
        const auto files = m_env->backend().uploadedFiles();
        QVERIFY(files.contains(fileName));
        QCOMPARE(files.value(fileName).contentType, contentType);
        QCOMPARE(files.value(fileName).bytes, bytes);
    }

    void failedLetterheadUploadStoresNothing()
    {
        m_env->backend().respond("GET", QStringLiteral("/branches/file-upload-url"),
                                 BackendResponse::json({{"fileName", "x.pdf"}}));
        QVERIFY(failureText(awaitFailure(m_repository->uploadBranchPdf(QByteArray("%PDF-1.4"))))
                    .contains(QStringLiteral("uploadUrl")));
        QVERIFY(m_env->backend().uploadedFiles().isEmpty());
    }

    void topicCarriesBranches()
    {
        QSignalSpy messages(m_repository->branch(), &TopicStream::message);
        QTRY_VERIFY(m_env->backend().subscribedTopics().contains(QStringLiteral("branches")));
        m_env->backend().publish(QStringLiteral("branches"), QStringLiteral("update"), Json{{"branch_number", 1}});
        m_env->backend().createRecord(QStringLiteral("branches"), branchJson(5));
        QTRY_COMPARE(messages.count(), 1);
        QCOMPARE(messages.first().first().value<TopicMessage>().record<Branch>().branchNumber, 5);
        QVERIFY(m_env->logText().contains(QStringLiteral("[ERROR] Failed to parse branch update")));
    }

private:
    std::unique_ptr<ApiTestEnvironment> m_env;
    std::unique_ptr<ApiBranchRepository> m_repository;
};

MORVANTIS_GUILESS_TEST(ApiBranchRepositoryTest)
#include "api_branch_repository_test.moc"
