// The maintenance list's rows and export, and the editor page's form, against the test backend.

#include <QGridLayout>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include "components/custom_app_bar.h"
#include "components/custom_text_field.h"
#include "customer_repository/api_customer_repository.h"
#include "customer_repository/entities/customer_entity.h"
#include "device_repository/api_device_repository.h"
#include "device_repository/entities/device_entity.h"
#include "features/maintenances/blocs/add_maintenance_bloc.h"
#include "features/maintenances/blocs/maintenance_bloc.h"
#include "features/maintenances/maintenance_test_records.h"
#include "features/maintenances/screens/add_maintenance_screen.h"
#include "features/maintenances/screens/maintenances_screen.h"
#include "job_repository/api_job_repository.h"
#include "maintenance_repository/api_maintenance_repository.h"
#include "support/api_test_environment.h"
#include "support/scripted_date_time_pickers.h"
#include "support/scripted_dialog_service.h"
#include "support/test_main.h"

class MaintenanceScreensTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ApiTestEnvironment> m_env;
    std::shared_ptr<ScriptedDialogService> m_dialogs = std::make_shared<ScriptedDialogService>();
    std::shared_ptr<ScriptedDateTimePickers> m_pickers = std::make_shared<ScriptedDateTimePickers>();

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
    void cleanup() { m_env.reset(); }

    void rowsAreColouredByHowSoonTheyAreDue_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QColor>("colour");
        const qint64 day = 86400;
        QTest::newRow("6 d 23 h") << 6 * day + 23 * 3600 << QColor::fromRgba(0xFFF44336);
        QTest::newRow("13 d 23 h") << 13 * day + 23 * 3600 << QColor::fromRgba(0xFFFFC107);
        QTest::newRow("14 d") << 14 * day << QColor();
        QTest::newRow("due yesterday") << -day << QColor::fromRgba(0xFFF44336);
    }
    void rowsAreColouredByHowSoonTheyAreDue()
    {
        QFETCH(qint64, seconds);
        QFETCH(QColor, colour);
        const QDateTime now(QDate(2025, 6, 2), QTime(12, 0));
        Maintenance maintenance;
        maintenance.repeatTime = 0;
        maintenance.lastMaintenance = now.addSecs(seconds);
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
        QCOMPARE(screen.findChild<QLabel *>(QStringLiteral("historyPageLabel"))->text(), QStringLiteral("1 / 0"));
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
        QCOMPARE(m_env->backend().requests("PUT", QStringLiteral("/maintenances/m1")).first().json()["repeat_interval"].get<int>(), 365);
    }
};

MORVANTIS_TEST(MaintenanceScreensTest)
#include "maintenance_screens_test.moc"
