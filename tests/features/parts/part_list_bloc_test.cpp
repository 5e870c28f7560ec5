// The parts list holder against the test backend: the query of each load, paging back past the end,
// filters kept across reloads, hiding a product, the hand-over of a scanned piece and the product CSV.

#include <QSignalSpy>
#include <QTest>

#include "device_repository/api_device_repository.h"
#include "features/parts/blocs/part_bloc.h"
#include "part_repository/api_part_repository.h"
#include "parts_test_records.h"
#include "support/api_test_environment.h"
#include "support/run_until_idle.h"
#include "support/started_requests.h"
#include "support/test_main.h"

using namespace parts;

class PartListBlocTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ApiTestEnvironment> m_env;

    std::unique_ptr<PartBloc> makeBloc()
    {
        return std::make_unique<PartBloc>(std::make_shared<ApiPartRepository>(m_env->api()),
                                          std::make_shared<ApiDeviceRepository>(m_env->api()));
    }

    QString lastPartsQuery() const
    {
        return m_env->backend().requests("GET", QStringLiteral("/parts")).last().query.toString(QUrl::FullyEncoded);
    }

    void seedParts(int count)
    {
        std::vector<Json> parts;
        for (int i = 0; i < count; ++i)
            parts.push_back(partsTestPartJson(QStringLiteral("P-%1").arg(i, 3, 10, QChar(u'0')).toStdString(),
                                              "Teil " + std::to_string(i)));
        m_env->backend().seedMany(QStringLiteral("parts"), parts);
    }

private Q_SLOTS:
    void init()
    {
        m_env = std::make_unique<ApiTestEnvironment>();
        m_env->signIn();
    }
    void cleanup() { m_env.reset(); }

    void theFirstLoadAsksForTheFirstPageWithoutHiddenProducts()
    {
        seedParts(3);
        auto bloc = makeBloc();
        QCOMPARE(bloc->state().status, PartStatus::loading);
        bloc->add(LoadPart{});
        QTRY_COMPARE(bloc->state().status, PartStatus::loaded);
        QCOMPARE(lastPartsQuery(), QStringLiteral("take=25&skip=0&all=&hide_empty=false"));
        QCOMPARE(bloc->state().data->size(), 3);
        QCOMPARE(*bloc->state().totalDocumentCount, 3);
    }

    void offsetsAreClampedAgainstTheLastCount_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("requested");
        QTest::addColumn<int>("sent");
        QTest::newRow("50 of 40 steps back") << 40 << 50 << 25;
        QTest::newRow("20 of 10 stays") << 10 << 20 << 20;
        QTest::newRow("negative is 0") << 10 << -25 << 0;
    }
    void offsetsAreClampedAgainstTheLastCount()
    {
        QFETCH(int, stored);
        QFETCH(int, requested);
        QFETCH(int, sent);
        seedParts(stored);
        auto bloc = makeBloc();
        bloc->add(LoadPart{});
        QTRY_COMPARE(bloc->state().status, PartStatus::loaded);
        bloc->add(LoadPart{.offset = requested});
        QTRY_COMPARE(m_env->backend().requestCount("GET", QStringLiteral("/parts")), 2);
        QTRY_COMPARE(bloc->state().status, PartStatus::loaded);
        QCOMPARE(bloc->state().offset, sent);
        QCOMPARE(m_env->backend().requests("GET", QStringLiteral("/parts")).last().queryValue(QStringLiteral("skip")),
                 QString::number(sent));
    }

    void filtersAndSearchTextOutliveLoadsWithoutThem()
    {
        seedParts(60);
        auto bloc = makeBloc();
        bloc->add(LoadPart{.query = QStringLiteral("Teil")});
        QTRY_COMPARE(bloc->state().status, PartStatus::loaded);
        bloc->add(LoadPart{.showOnlyAvailable = true});
        QTRY_COMPARE(bloc->state().status, PartStatus::loaded);
        QCOMPARE(lastPartsQuery(),
                 QStringLiteral("take=25&skip=0&all=Teil&available_count_inverted=0&hide_empty=false"));
        bloc->add(LoadPart{.showHidden = true});
        QTRY_COMPARE(bloc->state().status, PartStatus::loaded);
        QVERIFY(bloc->state().showOnlyAvailable);
        QCOMPARE(lastPartsQuery(), QStringLiteral("take=25&skip=0&all=Teil&available_count_inverted=0"));
        bloc->add(LoadPart{.offset = 50});
        QTRY_COMPARE(bloc->state().offset, 50);
        QCOMPARE(*bloc->state().query, QStringLiteral("Teil"));

        // A topic message reloads the shown page with the same text and filters.
        bloc->add(PartSubscribe{});
        QTRY_VERIFY(m_env->backend().subscribedTopics().contains(QStringLiteral("parts")));
        const int before = m_env->backend().requestCount("GET", QStringLiteral("/parts"));
        m_env->backend().publish(QStringLiteral("parts"), QStringLiteral("update"),
                                 partsTestPartJson("P-001", "Teil 1"));
        QTRY_COMPARE(m_env->backend().requestCount("GET", QStringLiteral("/parts")), before + 1);
        QCOMPARE(lastPartsQuery(), QStringLiteral("take=25&skip=50&all=Teil&available_count_inverted=0"));
        bloc->close();
    }

    void hidingAProductStoresItsFlagAndReloadsTheFirstPage()
    {
        seedParts(40);
        m_env->backend().seed(QStringLiteral("parts"), partsTestPartJson("LEER", "Leer", 0));
        auto bloc = makeBloc();
        bloc->add(LoadPart{.offset = 25});
        QTRY_COMPARE(bloc->state().status, PartStatus::loaded);
        const Part empty = partsTestPart(*m_env->backend().record(QStringLiteral("parts"), QStringLiteral("LEER")));
        bloc->add(ToggleVisibility{empty});
        QTRY_COMPARE(m_env->backend().requestCount("PUT", QStringLiteral("/parts/LEER")), 1);
        QTRY_COMPARE(bloc->state().status, PartStatus::loaded);
        QCOMPARE(bloc->state().offset, 0);
        const Json stored = *m_env->backend().record(QStringLiteral("parts"), QStringLiteral("LEER"));
        QVERIFY(stored["hide_empty"] == Json(true));
    }

    void aFailedToggleNamesWhatItTried_data()
    {
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<QString>("start");
        QTest::newRow("showing a hidden product") << true << QStringLiteral("Fehler beim einblenden (");
        QTest::newRow("hiding a shown product") << false << QStringLiteral("Fehler beim ausblenden (");
    }
    void aFailedToggleNamesWhatItTried()
    {
        QFETCH(bool, hidden);
        QFETCH(QString, start);
        m_env->backend().respond("PUT", QStringLiteral("/parts/LEER"),
                                 BackendResponse::error(500, QStringLiteral("kaputt")));
        auto bloc = makeBloc();
        bloc->add(ToggleVisibility{partsTestPart(partsTestPartJson("LEER", "Leer", 0, true, hidden))});
        QTRY_COMPARE(bloc->state().status, PartStatus::error);
        QVERIFY2(bloc->state().message->startsWith(start), qPrintable(*bloc->state().message));
        QVERIFY(bloc->state().message->endsWith(u')'));
        runUntilIdle();
        QCOMPARE(startedRequests(*m_env, QStringLiteral("get"), QStringLiteral("/parts")), 0);
        QCOMPARE(m_env->backend().requestCount("GET", QStringLiteral("/parts")), 0);
    }

    void aScannedPieceOpensItsDeliveryNoteOrElseItsProduct()
    {
        const Json part = partsTestPartJson("DSP-1", "Display");
        m_env->backend().seedMany(
            QStringLiteral("individual-parts"),
            {partsTestPieceJson("S-NOTE", part, partsTestNoteJson("LS-9")), partsTestPieceJson("S-BARE", part)});
        auto bloc = makeBloc();
        bloc->add(OpenDeliveryNote{.individualPartId = QStringLiteral("S-NOTE")});
        QTRY_COMPARE(bloc->state().status, PartStatus::openDeliveryNote);
        QCOMPARE(*bloc->state().deliveryNoteNumber, QStringLiteral("LS-9"));
        QCOMPARE(*bloc->state().individualPartId, QStringLiteral("S-NOTE"));

        bloc->add(OpenDeliveryNote{.individualPartId = QStringLiteral("S-BARE")});
        QTRY_COMPARE(bloc->state().status, PartStatus::openPart);
        QCOMPARE(bloc->state().targetPart->partNumber, QStringLiteral("DSP-1"));

        // A handed-over number needs no look-up; an id alone keeps the number already held.
        bloc->add(OpenDeliveryNote{.deliveryNoteNumber = QStringLiteral("LS-1")});
        QCOMPARE(bloc->state().status, PartStatus::openDeliveryNote);
        QCOMPARE(*bloc->state().deliveryNoteNumber, QStringLiteral("LS-1"));
        QCOMPARE(m_env->backend().requestCount("GET", QStringLiteral("/individual-parts/short/S-BARE")), 1);
    }

    void theProductExportHoldsEveryRecordAndDefusesFormulas()
    {
        seedParts(30);
        m_env->backend().seed(QStringLiteral("parts"), partsTestPartJson("=HYPERLINK(1)", "-Kabel", 0, false, true));
        m_env->backend().seed(
            QStringLiteral("individual-parts"),
            partsTestPieceJson("S1", partsTestPartJson("P-000", "Teil 0"), partsTestNoteJson("LS-1")));
        auto bloc = makeBloc();
        bloc->add(ExportCsvPart{});
        QTRY_COMPARE(bloc->state().status, PartStatus::csvSuccess);
        const QList<PartCsvRows> files = *bloc->state().csvData;
        QCOMPARE(files.size(), 2);
        QCOMPARE(files[0].size(), 32); // header and 31 products over two pages, the hidden one too
        QCOMPARE(files[0][0][1].toString(), QStringLiteral("Nummer"));
        const QVariantList last = files[0].last();
        QCOMPARE(last[1].toString(), QStringLiteral("'=HYPERLINK(1)"));
        QCOMPARE(last[2].toString(), QStringLiteral("'-Kabel"));
        QCOMPARE(last[4].typeId(), QMetaType::Double);
        QCOMPARE(files[1].size(), 2);
        QCOMPARE(files[1][1][6].toString(), QStringLiteral("LS-1"));

        // The inventory export's file comes from the backend: no rows are left to write again.
        bloc->add(ExportCsvInventory{});
        QTRY_COMPARE(m_env->backend().requestCount("GET", QStringLiteral("/exports/csv/inventory")), 1);
        QTRY_COMPARE(bloc->state().status, PartStatus::csvSuccess);
        QVERIFY(!bloc->state().csvData);
    }
};

MORVANTIS_GUILESS_TEST(PartListBlocTest)
#include "part_list_bloc_test.moc"
