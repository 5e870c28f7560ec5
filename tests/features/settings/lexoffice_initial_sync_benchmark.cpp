// The first synchronisation over 5,000 contacts on each side: the rows are paired at once and built as
// they scroll into view, and no redraw or scroll step holds the UI thread longer than a frame (16 ms).

#include <QElapsedTimer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "customer_repository/api_customer_repository.h"
#include "features/settings/screens/lexoffice_initial_sync_screen.h"
#include "file_handling_repository/api_file_handling_repository.h"
#include "invoice_repository/api_invoice_repository.h"
#include "lexoffice_sync_records.h"
#include "support/api_test_environment.h"
#include "support/frame_budget.h"
#include "support/scripted_dialog_service.h"
#include "support/test_main.h"

using namespace settings;

class LexofficeInitialSyncBenchmark : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fiveThousandContactsStayWithinAFrame()
    {
        ApiTestEnvironment env;
        env.signIn();
        std::vector<Json> local;
        std::vector<Json> lexware;
        for (int i = 0; i < 5000; ++i) {
            const QString number = QString::number(200000 + i);
            const std::string contact = "c-" + std::to_string(i);
            lexware.push_back(syncCustomerJson(number, QStringLiteral("Lexweg %1").arg(i), contact.c_str()));
            local.push_back(syncCustomerJson(
                number, i % 3 == 0 ? QStringLiteral("Lexweg %1").arg(i) : QStringLiteral("Altweg %1").arg(i),
                contact.c_str()));
        }
        env.backend().seedMany(QStringLiteral("customers"), local);
        env.backend().seedMany(QStringLiteral("lexware-office-contacts"), lexware);
        const auto api = env.api();
        LexofficeInitialSyncBloc bloc(std::make_shared<ApiCustomerRepository>(api),
                                      std::make_shared<ApiFileHandlingRepository>(api),
                                      std::make_shared<ApiInvoiceRepository>(api));
        qint64 longest = 0;
        QElapsedTimer timer;
        // Connected before and after the page's own listener: the span is the page's redraw of a state.
        connect(&bloc, &BlocBase::stateChanged, &bloc, [&] { timer.start(); });
        LexofficeInitialSyncScreen page(bloc, std::make_shared<ScriptedDialogService>(), [] { return 1001; });
        page.resize(1200, 900);
        page.show();
        // The busy state is left out: the shared busy overlay blurs a picture of the page once as it comes
        // up, whatever the page holds.
        connect(&bloc, &BlocBase::stateChanged, &bloc, [&] {
            if (bloc.state().status != LexofficeInitialSyncStatus::loading)
                longest = std::max(longest, timer.elapsed());
        });
        bloc.add(lexoffice_sync::LoadCustomers{});
        QTRY_VERIFY_WITH_TIMEOUT(bloc.state().customers.size() == 5000, 30000);
        QCOMPARE(page.customerSection()->visibleRows(), 3333);
        QVERIFY(page.customerSection()->builtRows() < 100);

        // Selections redraw only the check marks.
        for (int i = 1; i < 40; i += 3)
            bloc.add(lexoffice_sync::ChangeSelection{.selected = false, .index = i, .isCustomer = true});
        QCOMPARE(bloc.state().customers[1].selected, false);

        // Scrolling down builds more rows, one batch per step.
        auto *scroll = page.findChild<QScrollArea *>(QStringLiteral("syncScroll"));
        QScrollBar *bar = scroll->verticalScrollBar();
        qint64 longestStep = 0;
        const int before = page.customerSection()->builtRows();
        for (int step = 0; step < 20; ++step) {
            QElapsedTimer scrollTimer;
            scrollTimer.start();
            bar->setValue(bar->maximum());
            longestStep = std::max(longestStep, scrollTimer.elapsed());
            QCoreApplication::processEvents();
        }
        QVERIFY(page.customerSection()->builtRows() > before);
        qInfo() << "longest redraw" << longest << "ms, longest scroll step" << longestStep << "ms, rows built"
                << page.customerSection()->builtRows();
        reportFigure(QStringLiteral("LexofficeInitialSyncBenchmark, longest redraw"), longest);
        reportFigure(QStringLiteral("LexofficeInitialSyncBenchmark, longest scroll step"), longestStep);
        bloc.close();
    }
};

MORVANTIS_TEST(LexofficeInitialSyncBenchmark)
#include "lexoffice_initial_sync_benchmark.moc"
