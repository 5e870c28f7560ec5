#include <QSignalSpy>
#include <QTest>

#include "../account_support/json_printing.h"
#include "../repository_support/failure_text.h"
#include "core/topics/topic_stream.h"
#include "offer_repository/api_offer_repository.h"
#include "support/api_test_environment.h"
#include "support/await.h"
#include "support/test_main.h"

namespace {

const QByteArray pngBytes = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(24, '\0');

Json offerJson(const char *id, bool enabled = true)
{
    return Json{{"line_1", "Displaytausch"}, {"line_2", "ab 89 €"},         {"line_3", ""},
                {"color_1", "#ff0000"},      {"color_2", "#0000ff"},        {"text_color", "#ffffff"},
                {"enabled", enabled},        {"background_image", nullptr}, {"offer_id", id}};
}

Offer offer(const char *id, std::optional<QString> picture = std::nullopt)
{
    OfferData data;
    data.line1 = QStringLiteral("Akkutausch");
    data.color1 = 0xffff0000;
    data.color2 = 0xff0000ff;
    data.textColor = 0xffffffff;
    data.enabled = true;
    data.backgroundImage = std::move(picture);
    data.offerId = QString::fromLatin1(id);
    return Offer(data);
}

} // namespace

class ApiOfferRepositoryTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_env = std::make_unique<ApiTestEnvironment>();
        m_env->signIn();
        m_repository = std::make_unique<ApiOfferRepository>(m_env->api());
    }

    void cleanup()
    {
        m_repository.reset();
        m_env.reset();
    }

    void listAsksForEnabledOffersOnlyWhenTold_data()
    {
        QTest::addColumn<bool>("onlyEnabled");
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("count");
        QTest::newRow("stations") << true << "take=25&skip=0&enabled=true" << 1;
        QTest::newRow("offer list") << false << "take=25&skip=0" << 2;
    }
    void listAsksForEnabledOffersOnlyWhenTold()
    {
        QFETCH(bool, onlyEnabled);
        QFETCH(QString, query);
        QFETCH(int, count);
        m_env->backend().seed(QStringLiteral("offers"), offerJson("o-1", true));
        m_env->backend().seed(QStringLiteral("offers"), offerJson("o-2", false));
        const auto [total, offers] = await(m_repository->listOffers(0, onlyEnabled));
        QCOMPARE(total, count);
        QCOMPARE(offers.size(), count);
        QCOMPARE(m_env->backend().requests().last().query.query(QUrl::FullyEncoded), query);
    }

    void createUploadsThePictureFirst()
    {
        const Offer created = await(m_repository->createOffer(offer(""), pngBytes));
        const QList<BackendRequest> log = m_env->backend().requests();
        QCOMPARE(log.at(0).path, QStringLiteral("/offers/file-upload-url"));
        QCOMPARE(log.at(1).method, QByteArray("PUT"));
        QCOMPARE(log.at(1).header("content-type"), QByteArray("image/png"));
        QVERIFY(log.at(1).header("authorization").isEmpty());
        const BackendRequest post = log.at(2);
        QCOMPARE(post.path, QStringLiteral("/offers"));
        QVERIFY(!post.json().contains("offer_id"));
        const QString fileName = QString::fromStdString(post.json()["background_image"].get<std::string>());
        QVERIFY(m_env->backend().uploadedFiles().contains(fileName));
        QCOMPARE(created.backgroundImage, fileName);
        QVERIFY(!created.offerId.isEmpty());
    }

    void unknownPictureFormatSendsNoOffer()
    {
        const QString text =
            failureText(awaitFailure(m_repository->createOffer(offer(""), QByteArray("just some text"))));
        QCOMPARE(text, QStringLiteral("Could not determine Fileformat for the image."));
        QCOMPARE(m_env->backend().requestCount("POST", QStringLiteral("/offers")), 0);
        QVERIFY(m_env->backend().uploadedFiles().isEmpty());
    }

    void updateGoesToTheLoadedIdWithThePictureTheOfferHolds_data()
    {
        QTest::addColumn<std::optional<QString>>("picture");
        QTest::addColumn<Json>("sent");
        QTest::newRow("kept picture") << std::optional<QString>(QStringLiteral("alt.png")) << Json("alt.png");
        QTest::newRow("no picture") << std::optional<QString>() << Json(nullptr);
    }
    void updateGoesToTheLoadedIdWithThePictureTheOfferHolds()
    {
        QFETCH(std::optional<QString>, picture);
        QFETCH(Json, sent);
        m_env->backend().seed(QStringLiteral("offers"), offerJson("o-1"));
        await(m_repository->updateOffer(offer("o-1"), offer("o-2", picture)));
        QCOMPARE(m_env->backend().requests().size(), 1);
        const BackendRequest put = m_env->backend().requests().last();
        QCOMPARE(put.path, QStringLiteral("/offers/o-1"));
        COMPARE_JSON(put.json()["background_image"], sent);
        COMPARE_JSON(put.json()["offer_id"], "o-2");
    }

    void deleteAndUnreadableAnswers()
    {
        m_env->backend().seed(QStringLiteral("offers"), offerJson("o 1"));
        await(m_repository->deleteOffer(offer("o 1")));
        QCOMPARE(m_env->backend().requests().last().segments,
                 (QStringList{QStringLiteral("offers"), QStringLiteral("o 1")}));
        QVERIFY(m_env->backend().records(QStringLiteral("offers")).empty());

        Json broken = offerJson("o-3");
        broken["color_1"] = "rot";
        m_env->backend().respond("POST", QStringLiteral("/offers"), BackendResponse::json(broken));
        const QString text = failureText(awaitFailure(m_repository->createOffer(offer(""))));
        QVERIFY2(text.startsWith(QStringLiteral("Failed to parse offer data: ")), qPrintable(text));
    }

    void topicCarriesOffers()
    {
        QSignalSpy messages(m_repository->offer(), &TopicStream::message);
        QTRY_VERIFY(m_env->backend().subscribedTopics().contains(QStringLiteral("offers")));
        m_env->backend().publish(QStringLiteral("offers"), QStringLiteral("create"), Json{{"offer_id", "o-9"}});
        m_env->backend().createRecord(QStringLiteral("offers"), offerJson("o-4"));
        QTRY_COMPARE(messages.count(), 1);
        QCOMPARE(messages.first().first().value<TopicMessage>().record<Offer>().offerId, QStringLiteral("o-4"));
        QVERIFY(m_env->logText().contains(QStringLiteral("[ERROR] Failed to parse offer update")));
    }

private:
    std::unique_ptr<ApiTestEnvironment> m_env;
    std::unique_ptr<ApiOfferRepository> m_repository;
};

MORVANTIS_GUILESS_TEST(ApiOfferRepositoryTest)
#include "api_offer_repository_test.moc"
