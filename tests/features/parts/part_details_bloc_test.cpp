// The part details holder against the test backend: what each view asks for, paging and searching
// the pieces, the delivery note's PDF, labels, saving an edited product and deleting.

#include <QDir>
#include <QFile>
#include <QTest>

#include "device_repository/api_device_repository.h"
#include "features/parts/blocs/part_details_bloc.h"
#include "part_repository/api_part_repository.h"
#include "parts_test_records.h"
#include "support/api_test_environment.h"
#include "support/fakes/test_pdf_printer.h"
#include "support/test_main.h"

using namespace parts;

class PartDetailsBlocTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ApiTestEnvironment> m_env;
    std::shared_ptr<RecordingFileOpener> m_opener;
    std::shared_ptr<TestPdfPrinter> m_printer;

    std::unique_ptr<PartDetailsBloc> makeBloc(PartDetailsBloc::Options options)
    {
        return std::make_unique<PartDetailsBloc>(std::make_shared<ApiDeviceRepository>(m_env->api()),
                                                 std::make_shared<ApiPartRepository>(m_env->api()), QList<Tax>(),
                                                 std::move(options), m_opener, m_printer);
    }

    BackendRequest lastPieceRequest() const
    {
        return m_env->backend().requests("GET", QStringLiteral("/individual-parts")).last();
    }

private Q_SLOTS:
    void init()
    {
        m_env = std::make_unique<ApiTestEnvironment>();
        m_env->signIn();
        m_opener = std::make_shared<RecordingFileOpener>();
        m_printer = std::make_shared<TestPdfPrinter>();
    }
    void cleanup() { m_env.reset(); }

    void theDeliveryViewAsksForTheNoteOnly()
    {
        const Json part = partsTestPartJson("DSP-1", "Display");
        m_env->backend().seedMany(QStringLiteral("individual-parts"),
                                  {partsTestPieceJson("S1", part, partsTestNoteJson("LS/7")),
                                   partsTestPieceJson("S2", part, partsTestNoteJson("LS/7"), true),
                                   partsTestPieceJson("S3", part, partsTestNoteJson("LS-8"))});
        auto bloc = makeBloc({.delivery = true, .deliveryNoteNumber = QStringLiteral("LS/7")});
        bloc->add(InitializedDeliveryNote{});
        QTRY_COMPARE(bloc->state().status, PartDetailsStatus::loaded);
        QVERIFY(bloc->state().delivery);
        const BackendRequest sent = lastPieceRequest();
        QCOMPARE(sent.queryValue(QStringLiteral("delivery_note_number")), QStringLiteral("LS/7"));
        QVERIFY(!sent.query.hasQueryItem(QStringLiteral("used")));
        QVERIFY(!sent.query.hasQueryItem(QStringLiteral("part_number")));
        QCOMPARE(bloc->state().individualParts->size(), 2);
        QCOMPARE(bloc->state().totalCount, 0);
    }

    void theProductViewSwitchesBetweenAvailableAndUsedPieces()
    {
        const Json part = partsTestPartJson("DSP-1", "Display");
        m_env->backend().seedMany(QStringLiteral("individual-parts"),
                                  {partsTestPieceJson("S1", part), partsTestPieceJson("S2", part, Json(), true)});
        auto bloc = makeBloc({.part = partsTestPart(part)});
        bloc->add(LoadIndividualParts{});
        QTRY_COMPARE(bloc->state().status, PartDetailsStatus::loaded);
        QCOMPARE(lastPieceRequest().queryValue(QStringLiteral("used")), QStringLiteral("false"));
        QCOMPARE(lastPieceRequest().queryValue(QStringLiteral("part_number")), QStringLiteral("DSP-1"));
        QCOMPARE(bloc->state().totalCount, 1);

        bloc->add(SwitchArchive{});
        QTRY_COMPARE(m_env->backend().requestCount("GET", QStringLiteral("/individual-parts")), 2);
        QTRY_COMPARE(bloc->state().status, PartDetailsStatus::loaded);
        QVERIFY(bloc->state().archive);
        QCOMPARE(lastPieceRequest().queryValue(QStringLiteral("used")), QStringLiteral("true"));
        QCOMPARE(bloc->state().offset, 0);
        QCOMPARE(bloc->state().individualParts->first().shortId, QStringLiteral("S2"));
    }

    void pagingKeepsTheSearchTextAndStepsBackPastTheEnd()
    {
        const Json part = partsTestPartJson("DSP-1", "Display");
        std::vector<Json> pieces;
        for (int i = 0; i < 40; ++i)
            pieces.push_back(partsTestPieceJson("S" + std::to_string(i), part));
        m_env->backend().seedMany(QStringLiteral("individual-parts"), pieces);
        auto bloc = makeBloc({.part = partsTestPart(part)});
        bloc->add(LoadIndividualParts{.query = QStringLiteral("S")});
        QTRY_COMPARE(bloc->state().status, PartDetailsStatus::loaded);
        bloc->add(LoadIndividualParts{.offset = 50});
        QTRY_COMPARE(bloc->state().offset, 25);
        QCOMPARE(lastPieceRequest().queryValue(QStringLiteral("all")), QStringLiteral("S"));
        QCOMPARE(lastPieceRequest().queryValue(QStringLiteral("skip")), QStringLiteral("25"));
        bloc->add(LoadIndividualParts{.offset = -25});
        QTRY_COMPARE(bloc->state().offset, 0);
    }

    void theDeliveryNoteIsSavedUnderASafeNameAndOpened()
    {
        const QString url = m_env->backend().origin() + QStringLiteral("/api/v1/notes/scan-pdf");
        m_env->backend().addPublicPath(QStringLiteral("/notes/"));
        const Json note = partsTestNoteJson("../LS:7", url);
        m_env->backend().seed(QStringLiteral("individual-parts"),
                              partsTestPieceJson("S1", partsTestPartJson("DSP-1", "Display"), note));
        auto bloc = makeBloc({.delivery = true, .deliveryNoteNumber = QStringLiteral("../LS:7")});
        bloc->add(InitializedDeliveryNote{});
        QTRY_COMPARE(bloc->state().status, PartDetailsStatus::loaded);
        bloc->add(DownloadDeliveryNote{});
        QTRY_COMPARE(m_opener->opened.size(), 1);
        QTRY_COMPARE(bloc->state().status, PartDetailsStatus::loaded);
        const QString saved = m_opener->opened.first();
        QCOMPARE(QFileInfo(saved).absolutePath(), QDir(m_env->downloadsFolder()).absolutePath());
        QVERIFY2(QFileInfo(saved).fileName().startsWith(QStringLiteral("Lieferschein_")), qPrintable(saved));
        QVERIFY(!QFileInfo(saved).fileName().contains(u':'));
        QVERIFY(saved.endsWith(QStringLiteral(".pdf")));
    }

    void aNoteThatCannotBeFetchedIsAnError_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("withPiece");
        QTest::addColumn<QString>("contains");
        QTest::newRow("no piece on the page") << QString() << false << QString();
        QTest::newRow("not http") << QStringLiteral("file:///etc/passwd") << true << QString();
        QTest::newRow("error answer") << QStringLiteral("/api/v1/notes/missing") << true
                                      << QStringLiteral("Fehler beim Herunterladen der Datei");
    }
    void aNoteThatCannotBeFetchedIsAnError()
    {
        QFETCH(QString, url);
        QFETCH(bool, withPiece);
        QFETCH(QString, contains);
        const QString address = url.startsWith(u'/') ? m_env->backend().origin() + url : url;
        m_env->backend().addPublicPath(QStringLiteral("/notes/"));
        m_env->backend().respond("GET", QStringLiteral("/notes/missing"),
                                 BackendResponse::error(404, QStringLiteral("weg")));
        if (withPiece)
            m_env->backend().seed(
                QStringLiteral("individual-parts"),
                partsTestPieceJson("S1", partsTestPartJson("DSP-1", "Display"), partsTestNoteJson("LS-1", address)));
        auto bloc = makeBloc({.delivery = true, .deliveryNoteNumber = QStringLiteral("LS-1")});
        bloc->add(InitializedDeliveryNote{});
        QTRY_COMPARE(bloc->state().status, PartDetailsStatus::loaded);
        bloc->add(DownloadDeliveryNote{});
        QTRY_COMPARE(bloc->state().status, PartDetailsStatus::error);
        QVERIFY(bloc->state().message->startsWith(QStringLiteral("Fehler beim Laden des Lieferscheins (")));
        QVERIFY(bloc->state().message->contains(contains));
        QVERIFY(bloc->state().messageOverride);
        QVERIFY(m_opener->opened.isEmpty());
        QVERIFY(QDir(m_env->downloadsFolder()).entryList(QDir::Files).isEmpty());
    }

    void anEmptyNumberIsGeneratedAndSavedUnderTheOldOneKeepingTheMarks()
    {
        Json stored = partsTestPartJson("OLD-1", "Akku", 3, true, true, true);
        m_env->backend().seed(QStringLiteral("parts"), stored);
        auto bloc = makeBloc({.part = partsTestPart(stored)});
        Part edited = partsTestPart(stored);
        edited.partNumber.clear();
        edited.quality = QStringLiteral("Premium");
        edited.color.reset();
        edited.favorite = false;
        edited.hidden = false;
        Device galaxy;
        galaxy.manufacturer.name = QStringLiteral("Samsung");
        galaxy.manufacturer.manufacturerId = QStringLiteral("man-1");
        galaxy.model = QStringLiteral("Galaxy S21");
        galaxy.deviceId = QStringLiteral("dev-1");
        galaxy.group = QStringLiteral("Smartphone");
        edited.devices = {galaxy};
        bloc->add(EditPart{edited});
        QTRY_VERIFY(bloc->state().status != PartDetailsStatus::loading);
        QVERIFY2(bloc->state().status == PartDetailsStatus::saved,
                 qPrintable(bloc->state().message.value_or(QString())));
        const Json body = m_env->backend().requests("PUT", QStringLiteral("/parts/OLD-1")).first().json();
        QVERIFY(body["part_number"] == Json("AKK-SAM-GALAXYS21-PRE"));
        QVERIFY(body["is_favorite"] == Json(true));
        QVERIFY(body["hide_empty"] == Json(true));
        QCOMPARE(bloc->state().part->partNumber, QStringLiteral("AKK-SAM-GALAXYS21-PRE"));
    }

    void aFailedSaveIsPutIntoTheSaveSentence()
    {
        const Json stored = partsTestPartJson("OLD-1", "Akku");
        m_env->backend().respond("PUT", QStringLiteral("/parts/OLD-1"),
                                 BackendResponse::error(409, QStringLiteral("belegt")));
        auto bloc = makeBloc({.part = partsTestPart(stored)});
        bloc->add(EditPart{partsTestPart(stored)});
        QTRY_COMPARE(bloc->state().status, PartDetailsStatus::error);
        QVERIFY(!bloc->state().messageOverride);
        QCOMPARE(bloc->state().part->partNumber, QStringLiteral("OLD-1"));
    }

    void labelsGoOutForTheGivenPiecesAndArePrinted()
    {
        const Json part = partsTestPartJson("DSP-1", "Display");
        m_env->backend().seed(QStringLiteral("individual-parts"), partsTestPieceJson("S1", part));
        auto bloc = makeBloc({.part = partsTestPart(part)});
        bloc->add(LoadIndividualParts{});
        QTRY_COMPARE(bloc->state().status, PartDetailsStatus::loaded);
        bloc->add(GeneratePartLabelPdf{*bloc->state().individualParts});
        QTRY_COMPARE(m_printer->printed.size(), 1);
        QVERIFY(m_opener->opened.isEmpty());
        const Json body =
            m_env->backend().requests("POST", QStringLiteral("/individual-parts/part-labels-pdf")).first().json();
        QVERIFY(body["shorts"] == Json::array({"S1"}));
        QTRY_COMPARE(bloc->state().status, PartDetailsStatus::loaded);
    }

    void deletingAPieceReloadsTheFirstPageWithTheSearchText()
    {
        const Json part = partsTestPartJson("DSP-1", "Display");
        std::vector<Json> pieces;
        for (int i = 0; i < 60; ++i) {
            Json piece = partsTestPieceJson("S" + std::to_string(i), part);
            piece["individual_part_id"] = "ip-" + std::to_string(i);
            pieces.push_back(piece);
        }
        m_env->backend().seedMany(QStringLiteral("individual-parts"), pieces);
        auto bloc = makeBloc({.part = partsTestPart(part)});
        bloc->add(LoadIndividualParts{.query = QStringLiteral("S")});
        QTRY_COMPARE(bloc->state().status, PartDetailsStatus::loaded);
        bloc->add(LoadIndividualParts{.offset = 50});
        QTRY_COMPARE(bloc->state().offset, 50);
        bloc->add(DeleteIndividualPart{bloc->state().individualParts->first()});
        QTRY_COMPARE(m_env->backend().requestCount("DELETE", QStringLiteral("/individual-parts/ip-50")), 1);
        QTRY_COMPARE(bloc->state().offset, 0);
        QTRY_COMPARE(bloc->state().status, PartDetailsStatus::loaded);
        QCOMPARE(lastPieceRequest().queryValue(QStringLiteral("all")), QStringLiteral("S"));
        QCOMPARE(bloc->state().documentCount, 59);
    }
};

MORVANTIS_GUILESS_TEST(PartDetailsBlocTest)
#include "part_details_bloc_test.moc"
