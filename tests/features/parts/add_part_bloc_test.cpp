// Goods-in against the test backend: generated numbers, the parallel position lists, the PDF limit,
// what a delivery and a batch of new products send, the labels, and saves that must not repeat.

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "device_repository/api_device_repository.h"
#include "features/parts/blocs/add_part_bloc.h"
#include "part_repository/api_part_repository.h"
#include "parts_test_records.h"
#include "support/api_test_environment.h"
#include "support/fakes/test_pdf_printer.h"
#include "support/run_until_idle.h"
#include "support/started_requests.h"
#include "support/test_main.h"

using namespace parts;

namespace {

Device addPartTestDevice(const QString &maker, const QString &model)
{
    Device device;
    device.manufacturer.name = maker;
    device.model = model;
    return device;
}

Part addPartTestProduct(const QString &name, const QString &quality, std::optional<QString> colour,
                        const QString &number = {})
{
    Part part;
    part.name = name;
    part.quality = quality;
    part.color = std::move(colour);
    part.partNumber = number;
    part.tax = Tax{19, QStringLiteral("tax-19")};
    return part;
}

} // namespace

class AddPartBlocTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ApiTestEnvironment> m_env;
    std::shared_ptr<TestPdfPrinter> m_printer;
    QTemporaryDir m_files;

    std::unique_ptr<AddPartBloc> makeBloc(bool delivery)
    {
        return std::make_unique<AddPartBloc>(delivery, std::make_shared<ApiDeviceRepository>(m_env->api()),
                                             std::make_shared<ApiPartRepository>(m_env->api()), m_printer,
                                             [] { return QDateTime(QDate(2025, 5, 6), QTime(10, 30)); });
    }

    QString pdfOfSize(qint64 size, const QString &name)
    {
        QByteArray bytes("%PDF-1.4\n");
        bytes.append(QByteArray(size - bytes.size(), 'x'));
        const QString path = m_files.filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return path;
    }

private Q_SLOTS:
    void init()
    {
        m_env = std::make_unique<ApiTestEnvironment>();
        m_env->signIn();
        m_printer = std::make_shared<TestPdfPrinter>();
    }
    void cleanup() { m_env.reset(); }

    void anEmptyNumberIsGenerated_data()
    {
        QTest::addColumn<Part>("part");
        QTest::addColumn<QList<Device>>("devices");
        QTest::addColumn<QString>("number");
        const QList<Device> iphone{addPartTestDevice(QStringLiteral("Apple"), QStringLiteral("iPhone 12"))};
        QTest::newRow("full") << addPartTestProduct(QStringLiteral("Display"), QStringLiteral("Premium"),
                                                    QStringLiteral("Schwarz"))
                              << iphone << QStringLiteral("DIS-APP-IPHONE12-PRE-SCHW");
        QTest::newRow("short name only") << addPartTestProduct(QStringLiteral("Ab"), QString(), std::nullopt)
                                         << QList<Device>() << QStringLiteral("AB");
        QTest::newRow("colour of two blanks")
            << addPartTestProduct(QStringLiteral("Display"), QString(), QStringLiteral("  ")) << QList<Device>()
            << QStringLiteral("DIS-");
        QTest::newRow("typed number stays") << addPartTestProduct(QStringLiteral("Display"), QStringLiteral("Premium"),
                                                                  std::nullopt, QStringLiteral("my part 1"))
                                            << iphone << QStringLiteral("my part 1");
        QTest::newRow("blanks are a typed number")
            << addPartTestProduct(QStringLiteral("Display"), QString(), std::nullopt, QStringLiteral(" "))
            << QList<Device>() << QStringLiteral(" ");
    }
    void anEmptyNumberIsGenerated()
    {
        QFETCH(Part, part);
        QFETCH(QList<Device>, devices);
        QFETCH(QString, number);
        auto bloc = makeBloc(true);
        bloc->add(PartChanged{part, 2, 10.0, devices, std::nullopt});
        QCOMPARE(bloc->state().parts->first().partNumber, number);
        QCOMPARE(bloc->state().parts->first().devices, devices);
        QCOMPARE(bloc->state().status, AddPartStatus::initial);
    }

    void positionsAreReplacedAndRemovedInAllFourLists()
    {
        auto bloc = makeBloc(true);
        for (const char *name : {"A", "B", "C"})
            bloc->add(PartChanged{
                addPartTestProduct(QString::fromLatin1(name), QString(), std::nullopt, QString::fromLatin1(name)),
                1,
                1.0,
                {},
                std::nullopt});
        bloc->add(PartChanged{addPartTestProduct(QStringLiteral("X"), QString(), std::nullopt, QStringLiteral("X")),
                              5,
                              7.5,
                              {addPartTestDevice(QStringLiteral("Apple"), QStringLiteral("iPhone 12"))},
                              1});
        QStringList numbers;
        for (const Part &part : *bloc->state().parts)
            numbers << part.partNumber;
        QCOMPARE(numbers, (QStringList{QStringLiteral("A"), QStringLiteral("X"), QStringLiteral("C")}));
        QCOMPARE(*bloc->state().partsCount, (QList<int>{1, 5, 1}));
        QCOMPARE(*bloc->state().purchasePrices, (QList<double>{1.0, 7.5, 1.0}));
        QCOMPARE(bloc->state().devices->at(1).size(), 1);

        bloc->add(RemovePartFromDelivery{0});
        bloc->add(RemovePartFromDelivery{0});
        bloc->add(RemovePartFromDelivery{0});
        QCOMPARE(bloc->state().status, AddPartStatus::loaded);
        QVERIFY(bloc->state().parts->isEmpty());
        QVERIFY(bloc->state().partsCount->isEmpty());
        QVERIFY(bloc->state().purchasePrices->isEmpty());
        QVERIFY(bloc->state().devices->isEmpty());
    }

    void aPdfOfOneMebibyteIsTakenOneByteMoreIsRefused()
    {
        auto bloc = makeBloc(true);
        const QString fits = pdfOfSize(AddPartBloc::maxPdfBytes, QStringLiteral("fits.pdf"));
        bloc->add(ChangedDeliveryNotePdf{fits});
        QCOMPARE(bloc->state().status, AddPartStatus::loaded);
        QCOMPARE(bloc->state().deliveryNoteBytes->size(), AddPartBloc::maxPdfBytes);

        bloc->add(ChangedDeliveryNotePdf{pdfOfSize(AddPartBloc::maxPdfBytes + 1, QStringLiteral("big.pdf"))});
        QCOMPARE(bloc->state().status, AddPartStatus::error);
        QCOMPARE(*bloc->state().message, QStringLiteral("Die Datei ist zu groß. Wählen Sie eine Datei mit einer Größe "
                                                        "von unter 1 MB aus"));
        QVERIFY(bloc->state().messageOverride);
        QCOMPARE(*bloc->state().deliveryNoteFile, QFileInfo(fits).absoluteFilePath());
        QCOMPARE(bloc->state().deliveryNoteBytes->size(), AddPartBloc::maxPdfBytes);

        // A note that cannot be read says so in German; Qt's reason goes to the log only.
        bloc->add(ChangedDeliveryNotePdf{m_files.filePath(QStringLiteral("weg.pdf"))});
        QCOMPARE(bloc->state().status, AddPartStatus::error);
        QCOMPARE(*bloc->state().message,
                 QStringLiteral("Der Lieferschein konnte nicht gelesen werden. Bitte prüfen Sie, "
                                "ob die Datei noch vorhanden ist und geöffnet werden darf."));
        QCOMPARE(*bloc->state().deliveryNoteFile, QFileInfo(fits).absoluteFilePath());

        // A cancelled pick changes nothing, not even the status.
        const AddPartState before = bloc->state();
        QSignalSpy spy(bloc.get(), &BlocBase::stateChanged);
        bloc->add(ChangedDeliveryNotePdf{std::nullopt});
        QCOMPARE(spy.count(), 0);
        QCOMPARE(bloc->state(), before);
    }

    void aDeliveryUploadsItsNoteThenPostsAndPrintsTheLabels()
    {
        auto bloc = makeBloc(true);
        bloc->add(PartChanged{
            addPartTestProduct(QStringLiteral("Display"), QStringLiteral("Premium"), QStringLiteral("Schwarz")),
            2,
            35.0,
            {addPartTestDevice(QStringLiteral("Apple"), QStringLiteral("iPhone 12"))}});
        bloc->add(ChangedDeliveryNotePdf{pdfOfSize(2000, QStringLiteral("note.pdf"))});
        bloc->add(AddDelivery{QStringLiteral("Ersatzteil Nord GmbH"), QStringLiteral("LS-4711")});
        QTRY_COMPARE(m_printer->printed.size(), 1);
        QTRY_COMPARE(bloc->state().status, AddPartStatus::loaded);

        TestBackend &backend = m_env->backend();
        QCOMPARE(backend.requestCount("GET", QStringLiteral("/part-delivery-notes/file-upload-url")), 1);
        QCOMPARE(backend.uploadedFiles().size(), 1);
        const Json body = backend.requests("POST", QStringLiteral("/part-delivery-notes")).first().json();
        QCOMPARE(body["positions"].size(), size_t(1));
        QVERIFY(body["positions"][0]["part"]["part_number"] == Json("DIS-APP-IPHONE12-PRE-SCHW"));
        QVERIFY(body["positions"][0]["quantity"] == Json(2));
        QVERIFY(body["deliveryNote"]["part_delivery_note_number"] == Json("LS-4711"));
        QVERIFY(body["deliveryNote"]["supplier"] == Json("Ersatzteil Nord GmbH"));
        QVERIFY(body["deliveryNote"]["pdf_file"].is_string());
        // No delivery date was picked: the time of saving goes out.
        QVERIFY(QString::fromStdString(body["deliveryNote"]["delivered_on"].get<std::string>())
                    .startsWith(QStringLiteral("2025-05-06T10:30")));
        const Json labels =
            backend.requests("POST", QStringLiteral("/individual-parts/part-labels-pdf")).first().json();
        QVERIFY(labels["delivery_note_number"] == Json("LS-4711"));
        QCOMPARE(m_printer->printed.first().title, QStringLiteral("Etiketten LS-4711"));
    }

    void newProductsSendNoNoteAndUploadNothing()
    {
        auto bloc = makeBloc(false);
        bloc->add(PartChanged{addPartTestProduct(QStringLiteral("Akku"), QString(), std::nullopt), 1, 0.0, {}});
        bloc->add(ChangedDeliveryNotePdf{pdfOfSize(100, QStringLiteral("stray.pdf"))});
        bloc->add(AddDelivery{QString(), QString()});
        QTRY_COMPARE(bloc->state().status, AddPartStatus::saved);
        TestBackend &backend = m_env->backend();
        QCOMPARE(backend.requestCount("GET", QStringLiteral("/part-delivery-notes/file-upload-url")), 0);
        QVERIFY(
            backend.requests("POST", QStringLiteral("/part-delivery-notes")).first().json()["deliveryNote"].is_null());
        runUntilIdle();
        QCOMPARE(startedRequests(*m_env, QStringLiteral("post"), QStringLiteral("/individual-parts/part-labels-pdf")),
                 0);
        QCOMPARE(backend.requestCount("POST", QStringLiteral("/individual-parts/part-labels-pdf")), 0);
        QCOMPARE(bloc->state().status, AddPartStatus::saved);
    }

    void aSecondSaveWhileOneRunsOrOfStoredGoodsMakesNoSecondDelivery()
    {
        auto bloc = makeBloc(false);
        bloc->add(PartChanged{addPartTestProduct(QStringLiteral("Akku"), QString(), std::nullopt), 1, 0.0, {}});
        TestBackend &backend = m_env->backend();
        backend.delayRoute("POST", QStringLiteral("/part-delivery-notes"), std::chrono::milliseconds(200), 1);
        bloc->add(AddDelivery{});
        bloc->add(AddDelivery{});
        QTRY_COMPARE(bloc->state().status, AddPartStatus::saved);
        bloc->add(AddDelivery{});
        runUntilIdle();
        QCOMPARE(startedRequests(*m_env, QStringLiteral("post"), QStringLiteral("/part-delivery-notes")), 1);
        QCOMPARE(backend.requestCount("POST", QStringLiteral("/part-delivery-notes")), 1);

        // Other goods are another delivery.
        bloc->add(PartChanged{addPartTestProduct(QStringLiteral("Kabel"), QString(), std::nullopt), 3, 0.0, {}});
        QCOMPARE(bloc->state().status, AddPartStatus::loaded);
        bloc->add(AddDelivery{});
        QTRY_COMPARE(backend.requestCount("POST", QStringLiteral("/part-delivery-notes")), 2);
    }

    void aFailedSaveKeepsThePositionsAndTheNextEditLeavesTheError()
    {
        auto bloc = makeBloc(true);
        bloc->add(PartChanged{addPartTestProduct(QStringLiteral("Akku"), QString(), std::nullopt), 1, 0.0, {}});
        m_env->backend().respond("POST", QStringLiteral("/part-delivery-notes"),
                                 BackendResponse::error(400, QStringLiteral("Lieferschein existiert bereits")), 1);
        bloc->add(AddDelivery{QStringLiteral("Nord"), QStringLiteral("LS-1")});
        QTRY_COMPARE(bloc->state().status, AddPartStatus::error);
        QVERIFY(bloc->state().message->contains(QStringLiteral("Lieferschein existiert bereits")));
        QVERIFY(!bloc->state().messageOverride);
        QCOMPARE(bloc->state().positionCount(), 1);

        bloc->add(ChangeData{QDateTime(QDate(2025, 5, 1), QTime(0, 0)), std::nullopt});
        QCOMPARE(bloc->state().status, AddPartStatus::loaded);
        QCOMPARE(bloc->state().orderedOn, QDateTime(QDate(2025, 5, 1), QTime(0, 0)));
        // The failed save stored nothing, so saving again goes out.
        bloc->add(AddDelivery{QStringLiteral("Nord"), QStringLiteral("LS-1")});
        QTRY_COMPARE(bloc->state().status, AddPartStatus::loaded);
        QCOMPARE(m_env->backend().requestCount("POST", QStringLiteral("/part-delivery-notes")), 2);
    }

    void aFailedLabelKeepsTheSavedDeliveryAndSaysSo()
    {
        auto bloc = makeBloc(true);
        bloc->add(PartChanged{addPartTestProduct(QStringLiteral("Akku"), QString(), std::nullopt), 1, 0.0, {}});
        m_env->backend().respond("POST", QStringLiteral("/individual-parts/part-labels-pdf"),
                                 BackendResponse::error(500, QStringLiteral("Drucker")), 1);
        bloc->add(AddDelivery{QStringLiteral("Nord"), QStringLiteral("LS-2")});
        QTRY_COMPARE(bloc->state().status, AddPartStatus::error);
        QVERIFY(bloc->state().message->startsWith(QStringLiteral("Fehler bei der PDF Erstellung (")));
        QVERIFY(bloc->state().messageOverride);
        QVERIFY(m_env->backend().record(QStringLiteral("part-delivery-notes"), QStringLiteral("LS-2")));
    }

    void theOrderDateStartsADayBeforeNow()
    {
        auto bloc = makeBloc(true);
        QCOMPARE(bloc->state().orderedOn, QDateTime(QDate(2025, 5, 5), QTime(10, 30)));
        QVERIFY(!bloc->state().deliveredOn);
        QVERIFY(bloc->state().isDelivery);
    }
};

MORVANTIS_GUILESS_TEST(AddPartBlocTest)
#include "add_part_bloc_test.moc"
