#include <QTest>

#include "api_repository/api_error.h"
#include "api_repository/record_parsing.h"
#include "part_repository/api_part_repository.h"
#include "support/api_test_environment.h"
#include "support/repository_test_helpers.h"
#include "support/test_main.h"

namespace {

Json partJson(const char *number, const char *name, bool serial = true)
{
    return {{"devices", Json::array()}, {"part_number", number}, {"name", name},          {"description", ""},
            {"is_favorite", false},     {"storage", ""},         {"quality", "Original"}, {"price_b2c_gross", 119.0},
            {"price_b2b_net", 80.0},    {"tax", nullptr},        {"warn_at", 3},          {"service", false},
            {"use_fractions", false},   {"use_serial", serial},  {"available_count", 2},  {"part_status", 0},
            {"color", nullptr},         {"hide_empty", false},   {"sku", "SKU-1"}};
}

Json pieceJson(const char *id, const char *shortId, const Json &part, bool used = false)
{
    return {{"individual_part_id", id}, {"used", used}, {"purchase_price", 40.0},
            {"short", shortId},         {"part", part}, {"part_number", part["part_number"]}};
}

PartDeliveryNote note()
{
    return {QStringLiteral("LS-77"),
            QStringLiteral("Teilehandel"),
            QDateTime(QDate(2026, 3, 1), QTime(8, 0)),
            QDateTime(QDate(2026, 3, 3), QTime(9, 0)),
            {},
            {}};
}

} // namespace

class ApiPartRepositoryTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ApiTestEnvironment> m_env;
    std::unique_ptr<ApiPartRepository> m_repository;
    Part m_display;

    TestBackend &backend() { return m_env->backend(); }

private Q_SLOTS:
    void init()
    {
        m_env = std::make_unique<ApiTestEnvironment>();
        m_env->signIn();
        const Json display = partJson("A/B", "Display");
        backend().seedMany(QStringLiteral("parts"), {display, partJson("K-1", "Kabel", false)});
        backend().seedMany(QStringLiteral("individual-parts"),
                           {pieceJson("ip1", "S1", display), pieceJson("ip2", "S2", display, true),
                            pieceJson("ip3", "S3", partJson("K-1", "Kabel"))});
        m_repository = std::make_unique<ApiPartRepository>(m_env->api());
        m_display = await(m_repository->queryParts(QStringLiteral("Display"))).second.value(0);
        backend().clearRequests();
    }

    void cleanup()
    {
        m_repository.reset();
        m_env.reset();
    }

    void queryFlags_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<PartQuery>("query");
        QTest::addColumn<QString>("sent");
        QTest::newRow("defaults") << QString() << PartQuery{} << QStringLiteral("take=25&skip=0&all=");
        QTest::newRow("every flag") << QString()
                                    << PartQuery{.offset = 25,
                                                 .onlyAvailable = true,
                                                 .noService = true,
                                                 .showHidden = false,
                                                 .favoritesFirst = true}
                                    << QStringLiteral("take=25&skip=25&all=&available_count_inverted=0"
                                                      "&service=false&hide_empty=false&sort=-is_favorite");
        QTest::newRow("search with blank and ampersand")
            << QStringLiteral("Akku & Kabel") << PartQuery{} << QStringLiteral("take=25&skip=0&all=Akku%20%26%20Kabel");
    }
    void queryFlags()
    {
        QFETCH(QString, search);
        QFETCH(PartQuery, query);
        QFETCH(QString, sent);
        await(m_repository->queryParts(search, query));
        QCOMPARE(sentQuery(onlyRequest(backend(), "GET", QStringLiteral("/parts"))), sent);
    }

    void aPartNumberWithASlashStaysOnePathSegment()
    {
        const Part stored = await(m_repository->updatePart(m_display, m_display.copyWith({}, true)));
        QVERIFY(stored.favorite);
        const BackendRequest request = onlyRequest(backend(), "PUT", QStringLiteral("/parts/A/B"));
        QCOMPARE(request.segments, (QStringList{QStringLiteral("parts"), QStringLiteral("A/B")}));
        // Stock and availability are the backend's; the SKU goes out null.
        const Json body = request.json();
        QVERIFY(!body.contains("available_count"));
        QVERIFY(!body.contains("part_status"));
        QVERIFY(body["sku"].is_null());

        await(m_repository->deletePart(m_display));
        QCOMPARE(onlyRequest(backend(), "DELETE", QStringLiteral("/parts/A/B")).segments.size(), 2);
    }

    void anUnreadablePartFailsThePage()
    {
        Json broken = partJson("X-1", "Defekt");
        broken.erase("quality");
        backend().seed(QStringLiteral("parts"), broken);
        QVERIFY(failureText<RecordParseError>(m_repository->queryParts(QString()))
                    .startsWith(QStringLiteral("Failed to parse part data: ")));
    }

    void scannedCodesResolveToPiecesOrParts()
    {
        const ResolvedPart piece = await(m_repository->resolvePartNumber(QStringLiteral("S1")));
        QVERIFY(piece.individualPart && !piece.part);
        QCOMPARE(piece.individualPart->part.partNumber, QStringLiteral("A/B"));
        const ResolvedPart part = await(m_repository->resolvePartNumber(QStringLiteral("K-1")));
        QVERIFY(part.part && !part.individualPart);
        QCOMPARE(failureText<NotFoundError>(m_repository->resolvePartNumber(QStringLiteral("nix"))),
                 QStringLiteral("NotFoundError(code: 404): Unbekannter Code"));
        QCOMPARE(await(m_repository->resolveShort(QStringLiteral("S3"))).individualPartId, QStringLiteral("ip3"));
    }

    void listPaths_data()
    {
        QTest::addColumn<std::optional<QString>>("partNumber");
        QTest::addColumn<std::optional<bool>>("used");
        QTest::addColumn<IndividualPartQuery>("query");
        QTest::addColumn<QString>("sent");
        QTest::newRow("no filters") << std::optional<QString>(QString()) << std::optional<bool>()
                                    << IndividualPartQuery{.query = QStringLiteral("S")}
                                    << QStringLiteral("take=25&skip=0&all=S");
        QTest::newRow("every filter")
            << std::optional<QString>(QStringLiteral("A/B")) << std::optional<bool>(false)
            << IndividualPartQuery{.count = 10, .deliveryNoteNumber = QStringLiteral("LS 1"), .offset = 10}
            << QStringLiteral("take=10&skip=10&part_number=A%2FB&all=&used=false&delivery_note_number=LS%201");
    }
    void listPaths()
    {
        QFETCH(std::optional<QString>, partNumber);
        QFETCH(std::optional<bool>, used);
        QFETCH(IndividualPartQuery, query);
        QFETCH(QString, sent);
        await(m_repository->listIndividualParts(partNumber, used, query));
        QCOMPARE(sentQuery(onlyRequest(backend(), "GET", QStringLiteral("/individual-parts"))), sent);
    }

    void unusedPiecesAreFoundByPartOrShortId()
    {
        QCOMPARE(await(m_repository->getIndividualPartByPart(m_display)).shortId, QStringLiteral("S1"));
        QCOMPARE(sentQuery(backend().requests("GET", QStringLiteral("/individual-parts")).last()),
                 QStringLiteral("part_number=A%2FB&take=1&used=false"));
        QCOMPARE(await(m_repository->getIndividualPartByShort(QStringLiteral("S1"))).individualPartId,
                 QStringLiteral("ip1"));
        QCOMPARE(sentQuery(backend().requests("GET", QStringLiteral("/individual-parts")).last()),
                 QStringLiteral("short=S1&take=1&used=false"));

        QCOMPARE(failureText<NotFoundError>(m_repository->getIndividualPartByShort(QStringLiteral("S2"))),
                 QStringLiteral("NotFoundError(code: 404): No individual part found with short_id S2"));
        Part cable = m_display;
        cable.partNumber = QStringLiteral("Z-9");
        QCOMPARE(failureText<NotFoundError>(m_repository->getIndividualPartByPart(cable)),
                 QStringLiteral("NotFoundError(code: 404): No unused individual part found for part Z-9"));
    }

    void validationGivesThePieceOnlyForItsOwnUnusedPart_data()
    {
        QTest::addColumn<QString>("partNumber");
        QTest::addColumn<QString>("shortId");
        QTest::addColumn<bool>("valid");
        QTest::newRow("own unused piece") << QStringLiteral("A/B") << QStringLiteral("S1") << true;
        QTest::newRow("piece of another part") << QStringLiteral("A/B") << QStringLiteral("S3") << false;
        QTest::newRow("used piece") << QStringLiteral("A/B") << QStringLiteral("S2") << false;
        QTest::newRow("unknown short id") << QStringLiteral("A/B") << QStringLiteral("S9") << false;
    }
    void validationGivesThePieceOnlyForItsOwnUnusedPart()
    {
        QFETCH(QString, partNumber);
        QFETCH(QString, shortId);
        QFETCH(bool, valid);
        const std::optional<IndividualPart> piece = await(m_repository->validateIndividualPartId(partNumber, shortId));
        QCOMPARE(piece.has_value(), valid);
        QVERIFY(!m_env->logText().contains(QStringLiteral("Fehler beim Validieren")));
    }

    void validationLogsOtherFailuresAndGivesNone()
    {
        backend().respond("GET", QStringLiteral("/individual-parts"),
                          BackendResponse::error(500, QStringLiteral("kaputt")));
        QCOMPARE(await(m_repository->validateIndividualPartId(QStringLiteral("A/B"), QStringLiteral("S1"))),
                 std::nullopt);
        QVERIFY(m_env->logText().contains(QStringLiteral(
            "[ERROR] Fehler beim Validieren der Individuellen Teile ID UnknownError(code: 500): kaputt")));
    }

    void labelsArePostedEvenWithAnEmptyBody()
    {
        const QString file = await(m_repository->getLabelPdf(std::nullopt));
        QVERIFY(file.endsWith(QStringLiteral(".pdf")));
        QCOMPARE(onlyRequest(backend(), "POST", QStringLiteral("/individual-parts/part-labels-pdf")).json().dump(),
                 std::string("{}"));
        await(m_repository->getLabelPdf(QStringList{QStringLiteral("S1")}, QStringLiteral("LS-77")));
        QCOMPARE(backend().requests("POST", QStringLiteral("/individual-parts/part-labels-pdf")).last().json().dump(),
                 std::string(R"({"shorts":["S1"],"delivery_note_number":"LS-77"})"));
    }

    void goodsInRefusesListsOfUnequalLength()
    {
        QVERIFY_THROWS_EXCEPTION(
            std::invalid_argument,
            await(m_repository->createDelivery({m_display, m_display}, {1}, {40.0, 41.0}, note(), std::nullopt)));
        QCOMPARE(backend().requests().size(), 0);
    }

    void goodsInUploadsTheNotesPdfFirst()
    {
        const QByteArray pdf = TestBackend::minimalPdf(QStringLiteral("Lieferschein"));
        const std::optional<PartDeliveryNote> stored =
            await(m_repository->createDelivery({m_display, m_display}, {2, 3}, {40.0, 38.5}, note(), pdf));
        QVERIFY(stored);
        QCOMPARE(stored->partDeliveryNoteNumber, QStringLiteral("LS-77"));

        const QMap<QString, TestBackend::StoredFile> files = backend().uploadedFiles();
        QCOMPARE(files.size(), 1);
        QCOMPARE(files.first().contentType, QByteArray("application/pdf"));
        QCOMPARE(files.first().bytes, pdf);
        QCOMPARE(stored->pdfFile, files.firstKey());

        const Json body = onlyRequest(backend(), "POST", QStringLiteral("/part-delivery-notes")).json();
        QCOMPARE(QString::fromStdString(body["deliveryNote"]["pdf_file"].get<std::string>()), files.firstKey());
        QCOMPARE(jsonText(body["positions"][0]["quantity"]), QStringLiteral("2"));
        QCOMPARE(jsonText(body["positions"][1]["quantity"]), QStringLiteral("3"));
        QCOMPARE(jsonText(body["positions"][1]["purchase_price"]), QStringLiteral("38.5"));
        std::vector<std::string> keys;
        for (const auto &item : body["positions"][0].items())
            keys.push_back(item.key());
        QCOMPARE(keys, (std::vector<std::string>{"part", "quantity", "purchase_price"}));
    }

    void goodsInUploadsOnlyWithBothNoteAndPdf_data()
    {
        QTest::addColumn<bool>("withNote");
        QTest::addColumn<bool>("withPdf");
        QTest::newRow("note without pdf") << true << false;
        QTest::newRow("pdf without note") << false << true;
    }
    void goodsInUploadsOnlyWithBothNoteAndPdf()
    {
        QFETCH(bool, withNote);
        QFETCH(bool, withPdf);
        const std::optional<PartDeliveryNote> stored = await(m_repository->createDelivery(
            {m_display}, {1}, {40.0}, withNote ? std::optional(note()) : std::nullopt,
            withPdf ? std::optional(TestBackend::minimalPdf(QStringLiteral("x"))) : std::nullopt));
        QCOMPARE(backend().requestCount("GET", QStringLiteral("/part-delivery-notes/file-upload-url")), 0);
        QVERIFY(backend().uploadedFiles().isEmpty());
        // Without a note the backend stores none and says so with a null number.
        QCOMPARE(stored.has_value(), withNote);
    }

    void aFailedUploadPostsNothing()
    {
        backend().respond("GET", QStringLiteral("/part-delivery-notes/file-upload-url"),
                          BackendResponse::json({{"fileName", "x.pdf"}}));
        failureText(m_repository->createDelivery({m_display}, {1}, {40.0}, note(),
                                                 TestBackend::minimalPdf(QStringLiteral("x"))));
        QCOMPARE(backend().requestCount("POST", QStringLiteral("/part-delivery-notes")), 0);
    }

    void deletingAPieceUsesItsId()
    {
        const IndividualPart piece = await(m_repository->resolveShort(QStringLiteral("S1")));
        await(m_repository->deleteIndividualPart(piece));
        QCOMPARE(backend().requestCount("DELETE", QStringLiteral("/individual-parts/ip1")), 1);
        await(m_repository->downloadInventoryCsv());
        QCOMPARE(backend().requestCount("GET", QStringLiteral("/exports/csv/inventory")), 1);
    }

    void livePartsArriveAndUnreadableOnesAreLogged()
    {
        const TopicMessage message =
            expectLiveRecord(*m_env, m_repository->parts(), QStringLiteral("parts"), partJson("N-1", "Neu"),
                             QStringLiteral("Failed to parse part update"));
        QCOMPARE(message.record<Part>().partNumber, QStringLiteral("N-1"));
    }
};

MORVANTIS_GUILESS_TEST(ApiPartRepositoryTest)
#include "api_part_repository_test.moc"
