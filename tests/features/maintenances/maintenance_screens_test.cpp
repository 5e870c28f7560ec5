// The maintenance list's rows and export, and the editor page's form, against the test backend.

#include <QBuffer>
#include <QGridLayout>
#include <QLabel>
#include <QPdfDocument>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "components/container_icon_button.h"
#include "components/custom_app_bar.h"
#include "components/custom_data_cell.h"
#include "components/custom_text_field.h"
#include "components/flush_bar.h"
#include "core/local_cache.h"
#include "customer_repository/api_customer_repository.h"
#include "customer_repository/entities/customer_entity.h"
#include "device_repository/api_device_repository.h"
#include "device_repository/entities/device_entity.h"
#include "features/maintenances/blocs/add_maintenance_bloc.h"
#include "features/maintenances/blocs/maintenance_bloc.h"
#include "features/maintenances/maintenance_test_records.h"
#include "features/maintenances/screens/add_maintenance_screen.h"
#include "features/maintenances/screens/maintenance_label.h"
#include "features/maintenances/screens/maintenances_screen.h"
#include "history_components/history_row.h"
#include "job_repository/api_job_repository.h"
#include "maintenance_repository/api_maintenance_repository.h"
#include "navigation/entry_points.h"
#include "support/api_test_environment.h"
#include "support/fakes/test_pdf_printer.h"
#include "support/scripted_date_time_pickers.h"
#include "support/scripted_dialog_service.h"
#include "support/test_main.h"

using namespace maintenances;

namespace {

QWidget *maintenanceSuggestionRow(QWidget *field, const QString &text)
{
    for (QWidget *row : field->findChildren<QWidget *>(QStringLiteral("suggestionRow"))) {
        for (QLabel *label : row->findChildren<QLabel *>()) {
            if (label->text() == text && row->isVisible())
                return row;
        }
    }
    return nullptr;
}

} // namespace

class MaintenanceScreensTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ApiTestEnvironment> m_env;
    std::shared_ptr<ScriptedDialogService> m_dialogs = std::make_shared<ScriptedDialogService>();
    std::shared_ptr<ScriptedDateTimePickers> m_pickers = std::make_shared<ScriptedDateTimePickers>();
    EntryPoints m_savedPoints = entryPoints();

    std::unique_ptr<AddMaintenanceBloc> editorBloc(std::optional<QString> id = {})
    {
        auto api = m_env->api();
        return std::make_unique<AddMaintenanceBloc>(
            std::nullopt, id,
            AddMaintenanceBloc::Repositories{
                std::make_shared<ApiCustomerRepository>(api), std::make_shared<ApiDeviceRepository>(api),
                std::make_shared<ApiJobRepository>(api), std::make_shared<ApiMaintenanceRepository>(api)});
    }

private Q_SLOTS:
    void init()
    {
        m_env = std::make_unique<ApiTestEnvironment>();
        m_env->signIn();
        m_env->backend().seed(QStringLiteral("customers"), maintenanceTestCustomer());
        m_env->backend().seed(QStringLiteral("devices"), maintenanceTestDevice());
    }
    void cleanup()
    {
        m_env.reset();
        entryPoints() = m_savedPoints;
    }

    void rowsAreColouredByHowSoonTheyAreDue_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QDateTime>("due");
        QTest::addColumn<QColor>("colour");
        const QDateTime june(QDate(2025, 6, 2), QTime(12, 0));
        const qint64 day = 86400;
        QTest::newRow("6 d 23 h") << june << june.addSecs(6 * day + 23 * 3600) << QColor::fromRgba(0xFFF44336);
        QTest::newRow("13 d 23 h") << june << june.addSecs(13 * day + 23 * 3600) << QColor::fromRgba(0xFFFFC107);
        QTest::newRow("14 d") << june << june.addSecs(14 * day) << QColor();
        QTest::newRow("due yesterday") << june << june.addSecs(-day) << QColor::fromRgba(0xFFF44336);
        // Across the clock changes the calendar decides, not the hours in between.
        const QDateTime spring(QDate(2025, 3, 24), QTime(12, 0));
        QTest::newRow("7 calendar days over the spring change")
            << spring << QDateTime(QDate(2025, 3, 31), QTime(12, 0)) << QColor::fromRgba(0xFFFFC107);
        const QDateTime autumn(QDate(2025, 10, 20), QTime(12, 0));
        QTest::newRow("half an hour short of 7 days over the autumn change")
            << autumn << QDateTime(QDate(2025, 10, 27), QTime(11, 30)) << QColor::fromRgba(0xFFF44336);
    }
    void rowsAreColouredByHowSoonTheyAreDue()
    {
        QFETCH(QDateTime, now);
        QFETCH(QDateTime, due);
        QFETCH(QColor, colour);
        Maintenance maintenance;
        maintenance.repeatTime = 0;
        maintenance.lastMaintenance = due;
        const auto shown = MaintenancesScreen::dueColor(MaintenanceBloc::daysUntilDue(maintenance, now));
        QCOMPARE(shown.value_or(QColor()), colour);
    }

    void theExportHoldsEveryContractAndGuardsFormulas()
    {
        for (int i = 0; i < 30; ++i)
            m_env->backend().seed(
                QStringLiteral("maintenances"),
                maintenanceTestRecord(QByteArray("m" + QByteArray::number(i)).constData(), "2025-05-01T10:00:00", 180));
        Json risky = maintenanceTestRecord("risky", "2025-05-01T10:00:00", 180);
        risky["serial_number"] = "=HYPERLINK(\"x\")";
        m_env->backend().seed(QStringLiteral("maintenances"), risky);
        QList<QVariantList> written;
        MaintenanceBloc bloc(std::make_shared<ApiMaintenanceRepository>(m_env->api()),
                             [&written](QList<QVariantList> rows) -> QCoro::Task<QString> {
                                 written = rows;
                                 co_return QStringLiteral("/tmp/Wartungen.csv");
                             });
        bloc.add(ExportCsvMaintenance{});
        QTRY_COMPARE(bloc.state().status, MaintenanceStatus::csvSuccess);
        QCOMPARE(written.size(), 32);
        QCOMPARE(written.first().first().toString(), QStringLiteral("Name"));
        QCOMPARE(written.last()[4].toString(), QStringLiteral("'=HYPERLINK(\"x\")"));
        QCOMPARE(written[1][2].toString(), QStringLiteral("28.10.2025"));
        QCOMPARE(written[1][3].toInt(), 180);

        MaintenanceBloc failing(std::make_shared<ApiMaintenanceRepository>(m_env->api()),
                                [](QList<QVariantList>) -> QCoro::Task<QString> {
                                    throw std::runtime_error("Datenträger voll");
                                    co_return QString();
                                });
        failing.add(ExportCsvMaintenance{});
        QTRY_COMPARE(failing.state().status, MaintenanceStatus::error);
        QCOMPARE(failing.state().message, QStringLiteral("CSV Datei konnte nicht erstellt werden (Datenträger voll)"));
    }

    void theListLoadsPagesAndStepsBack()
    {
        for (int i = 0; i < 40; ++i)
            m_env->backend().seed(
                QStringLiteral("maintenances"),
                maintenanceTestRecord(QByteArray("m" + QByteArray::number(i)).constData(), "2025-05-01T10:00:00", 180));
        MaintenanceBloc bloc(std::make_shared<ApiMaintenanceRepository>(m_env->api()));
        MaintenancesScreen screen(bloc, {}, true, false);
        bloc.add(LoadMaintenance{});
        QTRY_COMPARE(bloc.state().status, MaintenanceStatus::loaded);
        QCOMPARE(screen.recordCount(), 25);
        QCOMPARE(screen.cells(0)[2].text, QStringLiteral("28.10.2025"));
        bool hinted = false;
        for (auto *field : screen.findChildren<CustomTextField *>())
            hinted = hinted || field->options().hintText == QStringLiteral("Suche nach einer Wartung");
        QVERIFY(hinted);
        bloc.add(LoadMaintenance{50, std::nullopt});
        QTRY_COMPARE(bloc.state().offset, 25);
        QCOMPARE(screen.recordCount(), 15);
    }

    void aNewContractShowsNeitherActionsNorHistory()
    {
        auto bloc = editorBloc();
        AddMaintenanceScreen screen(*bloc, m_dialogs, m_pickers, nullptr);
        screen.resize(900, 800);
        QCOMPARE(screen.findChild<CustomAppBar *>()->title(), QStringLiteral("Wartung anlegen"));
        QVERIFY(!screen.findChild<QWidget *>(QStringLiteral("deleteButton"))->isVisibleTo(&screen));
        QVERIFY(!screen.findChild<QWidget *>(QStringLiteral("notifyCustomerButton"))->isVisibleTo(&screen));
        QCOMPARE(screen.findChild<QToolButton *>(QStringLiteral("historyPageButton"))->text(), QStringLiteral("1 / 0"));
        screen.save();
        QCOMPARE(screen.findChild<CustomTextField *>(QStringLiteral("customerField"))->errorText(),
                 QStringLiteral("Es muss ein Kunde ausgewählt werden"));
    }

    void aStoredContractOffersItsActionsSideBySideWhenWide()
    {
        m_env->backend().seed(QStringLiteral("maintenances"), maintenanceTestRecord("m1", "2025-05-01T10:00:00", 180));
        auto bloc = editorBloc(QStringLiteral("m1"));
        AddMaintenanceScreen screen(*bloc, m_dialogs, m_pickers, nullptr);
        bloc->add(LoadMaintenanceInfo{});
        QTRY_COMPARE(bloc->state().status, AddMaintenanceStatus::loaded);
        QCOMPARE(screen.findChild<CustomAppBar *>()->title(), QStringLiteral("Wartung bearbeiten"));
        QCOMPARE(screen.findChild<CustomTextField *>(QStringLiteral("cycleField"))->text(), QStringLiteral("180"));
        QCOMPARE(screen.findChild<QLabel *>(QStringLiteral("nextMaintenanceLabel"))->text(),
                 QStringLiteral("28.10.2025"));
        screen.resize(900, 800);
        QVERIFY(bloc->state().customer.has_value());
        screen.show();
        // Absence check: showing the editor must not reload and drop the customer; nothing marks a reload
        // that never starts, so this gives one the time to come back.
        QTest::qWait(200);
        QVERIFY(bloc->state().customer.has_value());
        auto *notify = screen.findChild<QWidget *>(QStringLiteral("notifyCustomerButton"));
        auto *perform = screen.findChild<QWidget *>(QStringLiteral("performMaintenanceButton"));
        auto rowOf = [&](QWidget *button) {
            auto *grid = qobject_cast<QGridLayout *>(button->parentWidget()->layout());
            int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
            grid->getItemPosition(grid->indexOf(button), &row, &column, &rowSpan, &columnSpan);
            return row;
        };
        QCOMPARE(rowOf(perform), rowOf(notify));
        screen.resize(420, 800);
        QCOMPARE(rowOf(perform), rowOf(notify) + 1);

        // A picked next date sets the cycle in calendar days.
        m_pickers->dates.enqueue(QDate(2026, 5, 1));
        QTest::mouseClick(screen.findChild<QWidget *>(QStringLiteral("nextMaintenanceButton")), Qt::LeftButton);
        QTRY_COMPARE(screen.findChild<CustomTextField *>(QStringLiteral("cycleField"))->text(), QStringLiteral("365"));

        // The loaded customer and device count as chosen: saving changes the contract.
        screen.save();
        QTRY_COMPARE(m_env->backend().requests("PUT", QStringLiteral("/maintenances/m1")).size(), 1);
        QCOMPARE(m_env->backend()
                     .requests("PUT", QStringLiteral("/maintenances/m1"))
                     .first()
                     .json()["repeat_interval"]
                     .get<int>(),
                 365);
    }

    void theEditorOpensTheJobTheCustomerAndTheHistoryItOffers()
    {
        m_env->backend().seed(QStringLiteral("maintenances"), maintenanceTestRecord("m1", "2025-05-01T10:00:00", 180));
        m_env->backend().seed(QStringLiteral("jobs"), Json{{"job_number", "A-2001"},
                                                           {"device", maintenanceTestDevice()},
                                                           {"serial_number", "356712110934521"},
                                                           {"maintenance_id", "m1"},
                                                           {"closed_at", "2025-05-02T09:00:00.000Z"}});
        QList<JobRouteRequest> jobs;
        entryPoints().routeToJob = [&jobs](QWidget *, JobRouteRequest request) -> QCoro::Task<void> {
            jobs.append(request);
            co_return;
        };
        QList<CustomerRouteRequest> customers;
        std::optional<Customer> toCreate;
        entryPoints().routeToCustomer = [&](QWidget *, CustomerRouteRequest request) -> QCoro::Task<void> {
            customers.append(request);
            if (toCreate)
                cache().insert(QStringLiteral("createdCustomer"), QVariant::fromValue(*toCreate));
            co_return;
        };
        auto bloc = editorBloc(QStringLiteral("m1"));
        AddMaintenanceScreen screen(*bloc, m_dialogs, m_pickers, nullptr);
        screen.resize(900, 800);
        screen.show();
        bloc->add(LoadMaintenanceInfo{});
        QTRY_COMPARE(bloc->state().status, AddMaintenanceStatus::loaded);

        // The chosen customer and device show as icons; the customer is edited in its own editor.
        auto *badge = screen.findChild<QLabel *>(QStringLiteral("customerBadge"));
        QVERIFY(badge->isVisible());
        QCOMPARE(badge->toolTip(), QStringLiteral("Es ist ein\nKunde ausgewählt"));
        QVERIFY(screen.findChild<QLabel *>(QStringLiteral("deviceBadge"))->isVisible());
        QVERIFY(!screen.findChild<QLabel *>(QStringLiteral("customerNoticeBadge"))->isVisible());
        screen.findChild<ContainerIconButton *>(QStringLiteral("editCustomerButton"))->click();
        QTRY_COMPARE(customers.size(), 1);
        QCOMPARE(customers.first().customer->customerNumber, QStringLiteral("10001"));

        // "Wartung durchführen" starts a job from the contract.
        screen.findChild<ContainerIconButton *>(QStringLiteral("performMaintenanceButton"))->click();
        QTRY_COMPARE(jobs.size(), 1);
        QVERIFY(jobs.first().maintenance.has_value());
        QCOMPARE(jobs.first().maintenance->maintenanceId, QStringLiteral("m1"));
        QVERIFY(!jobs.first().jobNumber);

        // The history lists the contract's jobs; "Anzeigen" opens one.
        QTest::mouseClick(screen.findChild<QWidget *>(QStringLiteral("historyToggleButton")), Qt::LeftButton);
        QTRY_VERIFY(screen.findChild<JobHistoryOverviewRow *>());
        auto *row = screen.findChild<JobHistoryOverviewRow *>();
        QCOMPARE(row->findChild<QLabel *>(QStringLiteral("jobNumberLabel"))->text(), QStringLiteral("A-2001"));
        QTest::mouseClick(row->findChild<CustomDataCell *>(QStringLiteral("showJobCell")), Qt::LeftButton);
        QTRY_COMPARE(jobs.size(), 2);
        QCOMPARE(jobs.last().jobNumber, QStringLiteral("A-2001"));
        // The page indicator is shown between the arrows and goes back to the first page.
        auto *pageButton = screen.findChild<QToolButton *>(QStringLiteral("historyPageButton"));
        QVERIFY(pageButton->isVisibleTo(&screen));
        QCOMPARE(pageButton->text(), QStringLiteral("1 / 1"));
        const qsizetype historyLoads = m_env->backend().requests("GET", QStringLiteral("/jobs")).size();
        QTest::mouseClick(pageButton, Qt::LeftButton);
        QTRY_COMPARE(m_env->backend().requests("GET", QStringLiteral("/jobs")).size(), historyLoads + 1);
        QCOMPARE(m_env->backend().requests("GET", QStringLiteral("/jobs")).last().queryValue(QStringLiteral("skip")),
                 QStringLiteral("0"));

        // "Kunde erstellen" opens the customer editor with the typed name and puts the customer created
        // there into the contract.
        CustomerData created;
        created.customerNumber = QStringLiteral("10077");
        created.firstName = QStringLiteral("Lena");
        created.lastName = QStringLiteral("Vogt");
        toCreate = Customer(created);
        auto *field = screen.findChild<CustomTextField *>(QStringLiteral("customerField"));
        field->focusInput();
        QTest::keyClick(field->inputWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field->inputWidget(), QStringLiteral("Lena Vogt"));
        QTRY_VERIFY(!bloc->state().customer);
        QTRY_VERIFY(maintenanceSuggestionRow(field, QStringLiteral("Kunde erstellen")));
        QTest::mouseClick(maintenanceSuggestionRow(field, QStringLiteral("Kunde erstellen")), Qt::LeftButton);
        QTRY_COMPARE(customers.size(), 2);
        QVERIFY(customers.last().closeOnSave);
        QVERIFY(!customers.last().customer);
        QVERIFY(customers.last().prefillCustomer.has_value());
        QCOMPARE(customers.last().prefillCustomer->firstName, QStringLiteral("Lena"));
        QCOMPARE(customers.last().prefillCustomer->lastName, QStringLiteral("Vogt"));
        QTRY_VERIFY(bloc->state().customer.has_value());
        QCOMPARE(bloc->state().customer->customerNumber, QStringLiteral("10077"));
        QVERIFY(!cache().contains(QStringLiteral("createdCustomer")));
    }

    void theLabelGoesToThePrinter()
    {
        m_env->backend().seed(QStringLiteral("maintenances"), maintenanceTestRecord("m1", "2025-05-01T10:00:00", 180));
        auto printer = std::make_shared<TestPdfPrinter>();
        auto bloc = editorBloc(QStringLiteral("m1"));
        bloc->setLabelPrinting(
            [](const Maintenance &contract) { return drawMaintenanceLabel(contract, QStringLiteral("Handy-Klinik")); },
            printer);
        AddMaintenanceScreen screen(*bloc, m_dialogs, m_pickers, nullptr);
        bloc->add(LoadMaintenanceInfo{});
        QTRY_COMPARE(bloc->state().status, AddMaintenanceStatus::loaded);
        QTest::mouseClick(screen.findChild<QWidget *>(QStringLiteral("labelButton")), Qt::LeftButton);
        QTRY_COMPARE(printer->printed.size(), 1);
        QCOMPARE(bloc->state().status, AddMaintenanceStatus::loaded);
        QCOMPARE(printer->printed.first().title, QStringLiteral("Wartung m1"));

        QBuffer buffer;
        buffer.setData(printer->printed.first().document);
        buffer.open(QIODevice::ReadOnly);
        QPdfDocument label;
        label.load(&buffer);
        QCOMPARE(label.pageCount(), 1);
        const QSizeF size = label.pagePointSize(0);
        QVERIFY(std::abs(size.width() - 62 / 25.4 * 72) < 1 && std::abs(size.height() - 29 / 25.4 * 72) < 1);
        const QString text = label.getAllText(0).text();
        for (const QString &part :
             {QStringLiteral("Handy-Klinik"), QStringLiteral("Wartung Nr. m1"), QStringLiteral("Müller"),
              QStringLiteral("iPhone 13"), QStringLiteral("Nächste Wartung: 28.10.2025")})
            QVERIFY2(text.contains(part), qPrintable(text));

        // Without a printer the button ends in an error instead of a busy page.
        auto unprinted = editorBloc(QStringLiteral("m1"));
        unprinted->add(LoadMaintenanceInfo{});
        QTRY_COMPARE(unprinted->state().status, AddMaintenanceStatus::loaded);
        unprinted->add(GenerateMaintenanceLable{});
        QTRY_COMPARE(unprinted->state().status, AddMaintenanceStatus::error);
        QCOMPARE(unprinted->state().message,
                 QStringLiteral("Fehler beim Erstellen des Etiketts (Es ist kein Drucker eingerichtet)"));
    }

    // The worker hears of a label that did not come out, and of nothing when the dialog was closed.
    void aRefusedLabelIsReportedOnThePage_data()
    {
        addLabelPrintRows(QStringLiteral("Fehler: Fehler beim Erstellen des Etiketts (Der Drucker hat den "
                                         "Druckauftrag nicht angenommen)"));
    }
    void aRefusedLabelIsReportedOnThePage()
    {
        QFETCH(TestPdfPrinter::Outcome, outcome);
        QFETCH(int, jobs);
        QFETCH(QString, notice);
        m_env->backend().seed(QStringLiteral("maintenances"), maintenanceTestRecord("m1", "2025-05-01T10:00:00", 180));
        auto printer = std::make_shared<TestPdfPrinter>();
        printer->outcome = outcome;
        auto bloc = editorBloc(QStringLiteral("m1"));
        bloc->setLabelPrinting(
            [](const Maintenance &contract) { return drawMaintenanceLabel(contract, QStringLiteral("Handy-Klinik")); },
            printer);
        AddMaintenanceScreen screen(*bloc, m_dialogs, m_pickers, nullptr);
        screen.show();
        bloc->add(LoadMaintenanceInfo{});
        QTRY_COMPARE(bloc->state().status, AddMaintenanceStatus::loaded);
        QTest::mouseClick(screen.findChild<QWidget *>(QStringLiteral("labelButton")), Qt::LeftButton);
        QTRY_COMPARE(printer->dialogs, 1);
        QCOMPARE(printer->printed.size(), jobs);
        QStringList shown;
        const auto notices = [&] {
            shown.clear();
            for (FlushBar *bar : screen.window()->findChildren<FlushBar *>())
                shown << bar->title() + QStringLiteral(": ") + bar->message();
            return shown;
        };
        if (notice.isEmpty()) {
            QTRY_COMPARE(bloc->state().status, AddMaintenanceStatus::loaded);
            QVERIFY2(notices().isEmpty(), qPrintable(shown.join(u'|')));
        } else {
            QTRY_VERIFY2(notices().contains(notice), qPrintable(shown.join(u'|')));
        }
    }
};

MORVANTIS_TEST(MaintenanceScreensTest)
#include "maintenance_screens_test.moc"
