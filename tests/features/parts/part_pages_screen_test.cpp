// The goods-in page and the part details page on the real holders against the test backend: the two
// goods-in modes, their messages, the details' tiles, columns, pager and "Genutzt in".

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include "components/container_icon_button.h"
#include "components/custom_app_bar.h"
#include "components/custom_text_field.h"
#include "components/flush_bar.h"
#include "device_repository/api_device_repository.h"
#include "features/parts/blocs/add_part_bloc.h"
#include "features/parts/blocs/part_details_bloc.h"
#include "features/parts/screens/add_part_screen.h"
#include "features/parts/screens/part_details_screen.h"
#include "part_repository/api_part_repository.h"
#include "parts_test_records.h"
#include "support/api_test_environment.h"
#include "support/fakes/test_pdf_printer.h"
#include "support/run_until_idle.h"
#include "support/scripted_date_time_pickers.h"
#include "support/scripted_dialog_service.h"
#include "support/started_requests.h"
#include "support/test_main.h"

using namespace parts;

class PartPagesScreenTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ApiTestEnvironment> m_env;
    std::shared_ptr<ScriptedDialogService> m_dialogs;
    std::shared_ptr<RecordingFileOpener> m_opener;
    std::shared_ptr<TestPdfPrinter> m_printer;

    QStringList flushMessages(QWidget *context) const
    {
        QStringList messages;
        for (FlushBar *bar : context->window()->findChildren<FlushBar *>())
            messages << bar->message();
        return messages;
    }

    std::unique_ptr<AddPartBloc> goodsIn(bool delivery)
    {
        return std::make_unique<AddPartBloc>(delivery, std::make_shared<ApiDeviceRepository>(m_env->api()),
                                             std::make_shared<ApiPartRepository>(m_env->api()), m_printer);
    }

    std::unique_ptr<PartDetailsBloc> details(PartDetailsBloc::Options options)
    {
        return std::make_unique<PartDetailsBloc>(std::make_shared<ApiDeviceRepository>(m_env->api()),
                                                 std::make_shared<ApiPartRepository>(m_env->api()), QList<Tax>(),
                                                 std::move(options), m_opener, m_printer);
    }

    static QStringList tileTitles(QWidget *screen)
    {
        QStringList titles;
        for (QWidget *tile : screen->findChildren<QWidget *>(QStringLiteral("tile")))
            titles << tile->accessibleName();
        return titles;
    }

private Q_SLOTS:
    void init()
    {
        m_env = std::make_unique<ApiTestEnvironment>();
        m_env->signIn();
        m_dialogs = std::make_shared<ScriptedDialogService>();
        m_opener = std::make_shared<RecordingFileOpener>();
        m_printer = std::make_shared<TestPdfPrinter>();
    }
    void cleanup() { m_env.reset(); }

    void newProductsNeedNoSupplierAndSaveWithTheirPositions()
    {
        auto bloc = goodsIn(false);
        AddPartScreen screen(*bloc, m_dialogs, std::make_shared<ScriptedDateTimePickers>(), {});
        screen.show();
        QCOMPARE(screen.findChild<CustomAppBar *>()->title(), QStringLiteral("Produkte anlegen"));
        QVERIFY(!screen.findChild<CustomTextField *>(QStringLiteral("supplierField")));
        QVERIFY(!screen.findChild<QWidget *>(QStringLiteral("orderDateButton")));
        Part part = partsTestPart(partsTestPartJson("AKKU-1", "Akku"));
        bloc->add(PartChanged{part, 3, 10.0, {}});
        QCOMPARE(screen.positionsTable()->rowCount(), 1);
        QCOMPARE(screen.positionsTable()->item(0, 3)->text(), QStringLiteral("3"));
        QTest::mouseClick(screen.findChild<ContainerIconButton *>(QStringLiteral("saveButton")), Qt::LeftButton);
        QTRY_COMPARE(bloc->state().status, AddPartStatus::saved);
        QTRY_VERIFY(flushMessages(&screen).contains(QStringLiteral("die Produkte wurden erfolgreich gespeichert")));
    }

    void aDeliveryWantsItsSupplierAndNumberAndWrapsAFailure()
    {
        auto bloc = goodsIn(true);
        AddPartScreen screen(*bloc, m_dialogs, std::make_shared<ScriptedDateTimePickers>(), {});
        screen.show();
        screen.save();
        runUntilIdle();
        QCOMPARE(startedRequests(*m_env, QStringLiteral("post"), QStringLiteral("/part-delivery-notes")), 0);
        QCOMPARE(m_env->backend().requestCount("POST", QStringLiteral("/part-delivery-notes")), 0);
        QCOMPARE(screen.findChild<CustomTextField *>(QStringLiteral("supplierField"))->errorText(),
                 QStringLiteral("Lieferant kann nicht leer sein"));
        screen.findChild<CustomTextField *>(QStringLiteral("supplierField"))->setText(QStringLiteral("Nord"));
        screen.findChild<CustomTextField *>(QStringLiteral("deliveryNoteNumberField"))->setText(QStringLiteral("LS-1"));
        m_env->backend().respond("POST", QStringLiteral("/part-delivery-notes"),
                                 BackendResponse::error(400, QStringLiteral("kaputt")), 1);
        screen.save();
        QTRY_COMPARE(bloc->state().status, AddPartStatus::error);
        const QStringList messages = flushMessages(&screen);
        QVERIFY2(std::any_of(messages.cbegin(), messages.cend(),
                             [](const QString &m) {
                                 return m.startsWith(QStringLiteral("beim Speichern der Lieferung ist ein Fehler "
                                                                    "aufgetreten")) &&
                                        m.contains(QStringLiteral("kaputt"));
                             }),
                 qPrintable(messages.join(u'|')));
    }

    // The labels of the pieces a saved delivery created go to the print dialog, never to a viewer, and a
    // printer that does not take them is reported on the page.
    void aDeliverysLabelsArePrintedOrTheirRefusalShown_data()
    {
        addLabelPrintRows(
            QStringLiteral("Fehler bei der PDF Erstellung (Der Drucker hat den Druckauftrag nicht angenommen)"));
    }
    void aDeliverysLabelsArePrintedOrTheirRefusalShown()
    {
        QFETCH(TestPdfPrinter::Outcome, outcome);
        QFETCH(int, jobs);
        QFETCH(QString, notice);
        m_printer->outcome = outcome;
        auto bloc = goodsIn(true);
        AddPartScreen screen(*bloc, m_dialogs, std::make_shared<ScriptedDateTimePickers>(), {});
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        bloc->add(PartChanged{partsTestPart(partsTestPartJson("AKKU-1", "Akku")), 2, 10.0, {}});
        for (const auto &[name, text] :
             {std::pair{"supplierField", "Nord"}, std::pair{"deliveryNoteNumberField", "LS-7"}}) {
            QLineEdit *edit = screen.findChild<CustomTextField *>(QString::fromLatin1(name))->findChild<QLineEdit *>();
            QTest::mouseClick(edit, Qt::LeftButton);
            QTest::keyClicks(edit, QString::fromLatin1(text));
        }
        QTest::mouseClick(screen.findChild<ContainerIconButton *>(QStringLiteral("saveButton")), Qt::LeftButton);
        QTRY_COMPARE(m_printer->dialogs, 1);
        const Json sent =
            m_env->backend().requests("POST", QStringLiteral("/individual-parts/part-labels-pdf")).first().json();
        QVERIFY(sent["delivery_note_number"] == Json("LS-7"));
        QCOMPARE(m_printer->printed.size(), jobs);
        if (jobs)
            QCOMPARE(m_printer->printed.first().title, QStringLiteral("Etiketten LS-7"));
        QVERIFY(m_opener->opened.isEmpty());
        QVERIFY(flushMessages(&screen).contains(QStringLiteral("die Lieferung wurde erfolgreich gespeichert")));
        if (notice.isEmpty()) {
            QTRY_COMPARE(bloc->state().status, AddPartStatus::loaded);
            QCOMPARE(flushMessages(&screen).size(), 1);
        } else {
            QTRY_VERIFY2(flushMessages(&screen).contains(notice), qPrintable(flushMessages(&screen).join(u'|')));
        }
    }

    void aTooLargePdfIsReportedAsItIsAndWithoutTheSaveSentence()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("big.pdf"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(AddPartBloc::maxPdfBytes + 1, 'x'));
        file.close();
        auto bloc = goodsIn(true);
        AddPartScreen screen(*bloc, m_dialogs, std::make_shared<ScriptedDateTimePickers>(), {});
        screen.show();
        m_dialogs->openFileAnswers.enqueue(path);
        screen.pickPdf();
        QTRY_COMPARE(bloc->state().status, AddPartStatus::error);
        QTRY_VERIFY(flushMessages(&screen).contains(
            QStringLiteral("Die Datei ist zu groß. Wählen Sie eine Datei mit einer Größe von unter 1 MB aus")));
        QVERIFY(screen.findChild<QLabel *>(QStringLiteral("pdfChosenLabel"))->isHidden());
    }

    void deletingARowMovesTheOthersUp()
    {
        auto bloc = goodsIn(true);
        AddPartScreen screen(*bloc, m_dialogs, std::make_shared<ScriptedDateTimePickers>(), {});
        for (const char *number : {"A", "B", "C"})
            bloc->add(PartChanged{partsTestPart(partsTestPartJson(number, number)), 1, 0.0, {}});
        auto *remove = qobject_cast<QAbstractButton *>(screen.positionsTable()->cellWidget(0, 6));
        QTest::mouseClick(remove, Qt::LeftButton);
        QCOMPARE(screen.positionsTable()->rowCount(), 2);
        QCOMPARE(screen.positionsTable()->item(0, 0)->text(), QStringLiteral("B"));
    }

    void thePageLabelCountsPages_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("label");
        QTest::newRow("second of two") << 25 << 30 << QStringLiteral("2 / 2");
        QTest::newRow("nothing") << 0 << 0 << QStringLiteral("1 / 0");
        QTest::newRow("first of three") << 0 << 51 << QStringLiteral("1 / 3");
    }
    void thePageLabelCountsPages()
    {
        QFETCH(int, offset);
        QFETCH(int, count);
        QFETCH(QString, label);
        QCOMPARE(PartDetailsScreen::pageLabel(offset, count), label);
    }

    void usedInPrefersTheJobThenTheInvoice_data()
    {
        QTest::addColumn<QString>("job");
        QTest::addColumn<QString>("invoice");
        QTest::addColumn<QString>("text");
        QTest::newRow("job and invoice") << QStringLiteral("J-7") << QStringLiteral("R-9")
                                         << QStringLiteral("Auftrag #J-7");
        QTest::newRow("invoice") << QString() << QStringLiteral("R-9") << QStringLiteral("Rechnung #R-9");
        QTest::newRow("nothing") << QString() << QString() << QStringLiteral("-");
    }
    void usedInPrefersTheJobThenTheInvoice()
    {
        QFETCH(QString, job);
        QFETCH(QString, invoice);
        QFETCH(QString, text);
        IndividualPart piece;
        if (!job.isEmpty())
            piece.jobNumber = job;
        if (!invoice.isEmpty())
            piece.invoiceNumber = invoice;
        QCOMPARE(PartDetailsScreen::usedInText(piece), text);
    }

    void tilesFitWholeWidthsOfFiveHundred()
    {
        QCOMPARE(PartDetailsScreen::tileColumns(499), 1);
        QCOMPARE(PartDetailsScreen::tileColumns(1000), 2);
        QCOMPARE(PartDetailsScreen::tileColumns(1600), 3);
    }

    void aDeliveryWithoutPdfShowsItsDataOnly()
    {
        const Json part = partsTestPartJson("DSP-1", "Display");
        m_env->backend().seed(QStringLiteral("individual-parts"),
                              partsTestPieceJson("S1", part, partsTestNoteJson("LS-1")));
        auto bloc = details({.delivery = true, .deliveryNoteNumber = QStringLiteral("LS-1")});
        PartDetailsScreen screen(*bloc, m_dialogs, nullptr);
        screen.resize(1200, 800);
        screen.show();
        bloc->add(InitializedDeliveryNote{});
        QTRY_COMPARE(bloc->state().status, PartDetailsStatus::loaded);
        QCOMPARE(tileTitles(&screen), QStringList{QStringLiteral("Lieferdaten")});
        QCOMPARE(screen.piecesTable()->rowCount(), 1);
        QVERIFY(!screen.piecesTable()->isColumnHidden(1));
        QCOMPARE(screen.findChild<CustomAppBar *>()->title(), QStringLiteral("Lieferung Details"));
    }

    void aServiceShowsDashesAndNoPieces()
    {
        Json service = partsTestPartJson("SRV", "Diagnose", 0, false);
        service["service"] = true;
        auto bloc = details({.part = partsTestPart(service)});
        PartDetailsScreen screen(*bloc, m_dialogs, nullptr);
        screen.resize(1600, 800);
        screen.show();
        QCOMPARE(tileTitles(&screen).size(), 3);
        QStringList stock;
        for (QLabel *label : screen.findChildren<QLabel *>(QStringLiteral("tileValueLabel")))
            if (QStringList{QStringLiteral("Lager"), QStringLiteral("Warnen bei"), QStringLiteral("Verfügbar"),
                            QStringLiteral("Insgesamt")}
                    .contains(label->accessibleName()))
                stock << label->text();
        QCOMPARE(stock, QStringList(4, QStringLiteral("-")));
        QVERIFY(!screen.piecesTable()->isVisibleTo(&screen));
    }

    void aProductWithoutSerialNumbersHasNoIdColumn()
    {
        auto bloc = details({.part = partsTestPart(partsTestPartJson("KBL", "Kabel", 3, false))});
        PartDetailsScreen screen(*bloc, m_dialogs, nullptr);
        QVERIFY(screen.piecesTable()->isColumnHidden(1));
        QVERIFY(screen.piecesTable()->isColumnHidden(9)); // "Genutzt in" only for used pieces
    }

    void anErrorWithoutDeliveryNoteNumberClosesThePageSilently()
    {
        m_env->backend().respond("GET", QStringLiteral("/individual-parts"),
                                 BackendResponse::error(500, QStringLiteral("x")));
        auto bloc = details({.delivery = true});
        PartDetailsScreen screen(*bloc, m_dialogs, nullptr);
        screen.show();
        QSignalSpy leave(&screen, &PartDetailsScreen::leaveRequested);
        bloc->add(InitializedDeliveryNote{});
        QTRY_COMPARE(leave.count(), 1);
        QVERIFY(flushMessages(&screen).isEmpty());
    }

    // A piece's label goes to the print dialog, never to a viewer, and a printer that does not take it
    // is reported on the page.
    void aPieceLabelIsPrintedOrItsRefusalShown_data()
    {
        addLabelPrintRows(
            QStringLiteral("Fehler bei der PDF Erstellung (Der Drucker hat den Druckauftrag nicht angenommen)"));
    }
    void aPieceLabelIsPrintedOrItsRefusalShown()
    {
        QFETCH(TestPdfPrinter::Outcome, outcome);
        QFETCH(int, jobs);
        QFETCH(QString, notice);
        m_printer->outcome = outcome;
        const Json part = partsTestPartJson("DSP-1", "Display");
        m_env->backend().seedMany(QStringLiteral("individual-parts"),
                                  {partsTestPieceJson("S1", part), partsTestPieceJson("S2", part)});
        auto bloc = details({.part = partsTestPart(part)});
        PartDetailsScreen screen(*bloc, m_dialogs, nullptr);
        screen.resize(1400, 800);
        screen.show();
        bloc->add(LoadIndividualParts{});
        QTRY_COMPARE(screen.piecesTable()->rowCount(), 2);
        QTableWidget *table = screen.piecesTable();
        QWidget *label = nullptr;
        for (int row = 0; row < table->rowCount(); ++row)
            if (table->item(row, 1)->text() == QStringLiteral("S2"))
                label = table->cellWidget(row, table->columnCount() - 2);
        QVERIFY(label && label->objectName() == QStringLiteral("labelButton"));
        QTest::mouseClick(label, Qt::LeftButton);
        QTRY_COMPARE(m_printer->dialogs, 1);
        const Json sent =
            m_env->backend().requests("POST", QStringLiteral("/individual-parts/part-labels-pdf")).first().json();
        QVERIFY(sent["shorts"] == Json::array({"S2"}));
        QCOMPARE(m_printer->printed.size(), jobs);
        if (jobs)
            QCOMPARE(m_printer->printed.first().title, QStringLiteral("Etikett S2"));
        QVERIFY(m_opener->opened.isEmpty());
        if (notice.isEmpty()) {
            QTRY_COMPARE(bloc->state().status, PartDetailsStatus::loaded);
            QVERIFY(flushMessages(&screen).isEmpty());
        } else {
            QTRY_VERIFY2(flushMessages(&screen).contains(notice), qPrintable(flushMessages(&screen).join(u'|')));
        }
    }

    void theProductPageClosesOnlyOnceTheDeletionIsConfirmed()
    {
        m_env->backend().seed(QStringLiteral("parts"), partsTestPartJson("DSP-1", "Display"));
        m_env->backend().respond("DELETE", QStringLiteral("/parts/DSP-1"),
                                 BackendResponse::error(409, QStringLiteral("noch in Aufträgen")), 1);
        auto bloc = details({.part = partsTestPart(partsTestPartJson("DSP-1", "Display"))});
        PartDetailsScreen screen(*bloc, m_dialogs, nullptr);
        screen.show();
        QSignalSpy leave(&screen, &PartDetailsScreen::leaveRequested);
        m_dialogs->deleteAnswers.enqueue(true);
        screen.deleteProduct();
        QTRY_COMPARE(bloc->state().status, PartDetailsStatus::error);
        QCOMPARE(m_dialogs->deleteRequests.first().noun, QStringLiteral("Produkt"));
        QCOMPARE(leave.count(), 0);
        QVERIFY(flushMessages(&screen).first().contains(QStringLiteral("noch in Aufträgen")));

        m_dialogs->deleteAnswers.enqueue(true);
        screen.deleteProduct();
        QTRY_COMPARE(leave.count(), 1);
        QCOMPARE(bloc->state().status, PartDetailsStatus::deleted);
        QVERIFY(!m_env->backend().record(QStringLiteral("parts"), QStringLiteral("DSP-1")));
    }
};

MORVANTIS_TEST(PartPagesScreenTest)
#include "part_pages_screen_test.moc"
