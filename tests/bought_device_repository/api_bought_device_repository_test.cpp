#include <QSignalSpy>
#include <QTest>

#include "../account_support/json_printing.h"
#include "../repository_support/failure_text.h"
#include "api_repository/api_error.h"
#include "bought_device_fixtures.h"
#include "bought_device_repository/api_bought_device_repository.h"
#include "bought_device_repository/entities/bought_device_entity.h"
#include "core/topics/topic_stream.h"
#include "support/api_test_environment.h"
#include "support/await.h"
#include "support/test_main.h"

using namespace bought_device_fixtures;

Q_DECLARE_METATYPE(BoughtDeviceExportFilter)

namespace {

const QByteArray pngBytes = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(24, '\1');
const QByteArray jpegBytes = QByteArray("\xff\xd8\xff\xe0", 4) + QByteArray(28, '\2');

BoughtDevice device(const char *id = "bd-1")
{
    return BoughtDevice::fromEntity(BoughtDeviceEntity::fromJson(boughtDevice(id)));
}

BoughtDeviceImage storedImage(const char *id)
{
    return BoughtDeviceImage{QString::fromLatin1(id), QStringLiteral("bd-1"), QString::fromLatin1(id) + u".png",
                             QStringLiteral("cdn.example/stored.png"), std::nullopt};
}

BoughtDeviceImage newImage(const QByteArray &bytes)
{
    return BoughtDeviceImage{QString(), QString(), QString(), std::nullopt, bytes};
}

} // namespace

class ApiBoughtDeviceRepositoryTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_env = std::make_unique<ApiTestEnvironment>();
        m_env->signIn();
        m_repository = std::make_unique<ApiBoughtDeviceRepository>(m_env->api());
    }

    void cleanup()
    {
        m_repository.reset();
        m_env.reset();
    }

    void queryPagesWithCountAndOffset_data()
    {
        QTest::addColumn<bool>("showSold");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("found");
        QTest::newRow("available") << false << "all=&count=25&offset=0"
                                   << "bd-1";
        QTest::newRow("sold") << true << "all=&count=25&offset=0&available=false"
                              << "bd-2";
    }
    void queryPagesWithCountAndOffset()
    {
        QFETCH(bool, showSold);
        QFETCH(QString, query);
        QFETCH(QString, found);
        m_env->backend().seed(QStringLiteral("bought-devices"), boughtDevice("bd-1"));
        Json sold = boughtDevice("bd-2");
        sold["sold_device"] = Json{{"sold_device_id", "s-1"}, {"bought_device_id", "bd-2"}, {"price", 120}};
        m_env->backend().seed(QStringLiteral("bought-devices"), sold);
        const auto [count, devices] = await(m_repository->queryBoughtDevices(QString(), 0, showSold));
        QCOMPARE(m_env->backend().requests().last().query.query(QUrl::FullyEncoded), query);
        QCOMPARE(count, 1);
        QCOMPARE(devices.first().boughtDeviceId, found);
    }

    void searchTextArrivesWholeAndUnreadableDevicesFailTheList()
    {
        await(m_repository->queryBoughtDevices(QStringLiteral("A&B 50%"), 25));
        const BackendRequest sent = m_env->backend().requests().last();
        QCOMPARE(sent.queryValue(QStringLiteral("all")), QStringLiteral("A&B 50%"));
        QCOMPARE(sent.queryValue(QStringLiteral("offset")), QStringLiteral("25"));

        Json broken = boughtDevice("bd-3");
        broken.erase("seller");
        m_env->backend().respond("GET", QStringLiteral("/bought-devices"),
                                 BackendResponse::json({{"entities", Json::array({broken})}, {"count", 1}}));
        const QString text = failureText(awaitFailure(m_repository->queryBoughtDevices(QString(), 0)));
        QVERIFY2(text.startsWith(QStringLiteral("Failed to parse bought device data: ")), qPrintable(text));
    }

    void newPicturesAreUploadedInOrderBeforeTheSave()
    {
        BoughtDevice purchase = device("");
        purchase.deviceImages = {newImage(pngBytes), storedImage("img-1"), newImage(jpegBytes)};
        const BoughtDevice created = await(m_repository->createBoughtDevice(purchase));

        QCOMPARE(m_env->backend().requestCount("GET", QStringLiteral("/bought-devices/device/file-upload-url")), 2);
        const auto uploads = m_env->backend().records(QStringLiteral("device-picture-uploads"));
        QCOMPARE(uploads.size(), size_t(2));
        COMPARE_JSON(uploads.at(0)["content_type"], "image/png");
        COMPARE_JSON(uploads.at(1)["content_type"], "image/jpeg");

        const Json sent = m_env->backend().requests("POST", QStringLiteral("/bought-devices")).first().json();
        QCOMPARE(sent["device_images"].size(), size_t(3));
        COMPARE_JSON(sent["device_images"][0]["image"], uploads.at(0)["id"]);
        COMPARE_JSON(sent["device_images"][1], Json::parse(R"({"bought_device_image_id": "img-1",
                                                               "bought_device_id": "bd-1", "image": "img-1.png"})"));
        COMPARE_JSON(sent["device_images"][2]["image"], uploads.at(1)["id"]);
        QVERIFY(!sent.contains("bought_device_id"));
        QVERIFY(!created.boughtDeviceId.isEmpty());
        QVERIFY(created.number.has_value());
    }

    void storedPicturesAreNotUploadedAgain()
    {
        m_env->backend().seed(QStringLiteral("bought-devices"), boughtDevice("bd-1"));
        BoughtDevice changed = device("bd-9");
        changed.deviceImages = {storedImage("img-1"), storedImage("img-2")};
        await(m_repository->updateBoughtDevice(device("bd-1"), changed));
        QCOMPARE(m_env->backend().requests().size(), 1);
        const BackendRequest put = m_env->backend().requests().last();
        QCOMPARE(put.path, QStringLiteral("/bought-devices/bd-1"));
        COMPARE_JSON(put.json()["bought_device_id"], "bd-9");
    }

    void aPictureOfUnknownFormatStopsTheSave()
    {
        BoughtDevice purchase = device("");
        purchase.deviceImages = {newImage(QByteArray("kein Bild")), newImage(pngBytes)};
        const QString text = failureText(awaitFailure(m_repository->createBoughtDevice(purchase)));
        QCOMPARE(text, QStringLiteral("Could not determine Fileformat for the image."));
        QCOMPARE(m_env->backend().requestCount("GET", QStringLiteral("/bought-devices/device/file-upload-url")), 1);
        QVERIFY(m_env->backend().records(QStringLiteral("device-picture-uploads")).empty());
        QCOMPARE(m_env->backend().requestCount("POST", QStringLiteral("/bought-devices")), 0);
    }

    void saleIsUndoneAndNumbersResolved()
    {
        Json sold = boughtDevice("bd-1");
        sold["sold_device"] = Json{{"sold_device_id", "s-1"}, {"bought_device_id", "bd-1"}, {"price", 120}};
        sold["bought_device_number"] = 17;
        sold["created_at"] = "2025-05-02T08:00:00.000Z";
        m_env->backend().seed(QStringLiteral("bought-devices"), sold);

        const BoughtDevice resolved = await(m_repository->resolveBoughtDeviceNumber(QStringLiteral("17-25")));
        QCOMPARE(resolved.number, QStringLiteral("17-25"));
        QCOMPARE(m_env->backend().requests().last().path, QStringLiteral("/bought-devices/number/17-25"));
        QVERIFY(resolved.soldDevice.has_value());

        const BoughtDevice reactivated = await(m_repository->reactivateBoughtDevice(QStringLiteral("bd-1")));
        QCOMPARE(m_env->backend().requests().last().path, QStringLiteral("/bought-devices/reactivate/bd-1"));
        QCOMPARE(reactivated.soldDevice, std::nullopt);

        QVERIFY(failedWith<NotFoundError>(
            awaitFailure(m_repository->resolveBoughtDeviceNumber(QStringLiteral("17/25 x")))));
        QCOMPARE(m_env->backend().requests().last().segments.last(), QStringLiteral("17/25 x"));
    }

    void creditNoteAndLabel()
    {
        m_env->backend().seed(QStringLiteral("bought-devices"), boughtDevice("bd-1"));
        await(m_repository->sendCreditNote(QStringLiteral("bd-1")));
        QCOMPARE(m_env->backend().requests().last().path, QStringLiteral("/bought-devices/notification/bd-1"));

        await(m_repository->getCreditNotePdf(QStringLiteral("bd-1"), false));
        BackendRequest sent = m_env->backend().requests().last();
        QCOMPARE(sent.path, QStringLiteral("/bought-devices/credit-note-pdf/bd-1"));
        QCOMPARE(sent.query.query(QUrl::FullyEncoded), QStringLiteral("bg=false"));
        await(m_repository->getLabelPdf(QStringLiteral("bd-1")));
        sent = m_env->backend().requests().last();
        QCOMPARE(sent.path, QStringLiteral("/bought-devices/label-pdf/bd-1"));
        QVERIFY(sent.query.isEmpty());

        await(m_repository->deleteBoughtDevice(device("bd-1")));
        QCOMPARE(m_env->backend().requests().last().method, QByteArray("DELETE"));
        QVERIFY(m_env->backend().records(QStringLiteral("bought-devices")).empty());
    }

    void csvExportSendsAPeriodOnlyForSoldDevices_data()
    {
        QTest::addColumn<BoughtDeviceExportFilter>("filter");
        QTest::addColumn<std::optional<QDateTime>>("end");
        QTest::addColumn<QStringList>("keys");
        const std::optional<QDateTime> end = QDateTime(QDate(2026, 3, 31), QTime(23, 59));
        QTest::newRow("available ignores the period")
            << BoughtDeviceExportFilter::available << end << QStringList{QStringLiteral("filter")};
        QTest::newRow("sold with only a start") << BoughtDeviceExportFilter::sold << std::optional<QDateTime>()
                                                << QStringList{QStringLiteral("filter"), QStringLiteral("start")};
        QTest::newRow("sold with a period")
            << BoughtDeviceExportFilter::sold << end
            << QStringList{QStringLiteral("filter"), QStringLiteral("start"), QStringLiteral("end")};
    }
    void csvExportSendsAPeriodOnlyForSoldDevices()
    {
        QFETCH(BoughtDeviceExportFilter, filter);
        QFETCH(std::optional<QDateTime>, end);
        QFETCH(QStringList, keys);
        await(m_repository->downloadCsv(filter, QDateTime(QDate(2026, 3, 1), QTime(0, 0)), end));
        const BackendRequest sent = m_env->backend().requests().last();
        QCOMPARE(sent.path, QStringLiteral("/exports/csv/bought_device"));
        QStringList sentKeys;
        for (const auto &[key, value] : sent.query.queryItems())
            sentKeys << key;
        QCOMPARE(sentKeys, keys);
        QCOMPARE(sent.queryValue(QStringLiteral("filter")), boughtDeviceExportFilterText(filter));
    }

    void topicCarriesBoughtDevices()
    {
        QSignalSpy messages(m_repository->boughtDevice(), &TopicStream::message);
        QTRY_VERIFY(m_env->backend().subscribedTopics().contains(QStringLiteral("bought-devices")));
        m_env->backend().publish(QStringLiteral("bought-devices"), QStringLiteral("update"), Json{{"imei", "1"}});
        m_env->backend().createRecord(QStringLiteral("bought-devices"), boughtDevice("bd-5"));
        QTRY_COMPARE(messages.count(), 1);
        QCOMPARE(messages.first().first().value<TopicMessage>().record<BoughtDevice>().boughtDeviceId,
                 QStringLiteral("bd-5"));
        QVERIFY(m_env->logText().contains(QStringLiteral("[ERROR] Failed to parse bought device update")));
    }

private:
    std::unique_ptr<ApiTestEnvironment> m_env;
    std::unique_ptr<ApiBoughtDeviceRepository> m_repository;
};

MORVANTIS_GUILESS_TEST(ApiBoughtDeviceRepositoryTest)
#include "api_bought_device_repository_test.moc"
