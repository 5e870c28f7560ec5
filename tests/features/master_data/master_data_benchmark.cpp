// The master-data pages under load: a device editor over 300 repair errors, a CSV file of 10,000 rows
// and a device list of 10,000 devices. None of them may hold the UI thread longer than a frame (16 ms).

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "components/page_stack.h"
#include "device_repository/api_device_repository.h"
#include "error_repository/api_error_repository.h"
#include "features/csv_import/blocs/csv_import_bloc.h"
#include "features/csv_import/screens/csv_import_page.h"
#include "features/csv_import/screens/csv_import_screen.h"
#include "features/master_data/blocs/add_device_bloc.h"
#include "features/master_data/blocs/master_data_list_blocs.h"
#include "features/master_data/screens/add_device_screen.h"
#include "features/master_data/screens/catalog_list_screen.h"
#include "features/master_data/screens/master_data_pages.h"
#include "file_handling_repository/api_file_handling_repository.h"
#include "support/api_test_environment.h"
#include "support/list_paging_benchmark.h"
#include "support/scripted_dialog_service.h"
#include "support/test_main.h"

using namespace csv_import;
using namespace master_data;

namespace {

// Records the longest time between two turns of the event loop while it runs.
class StallWatch : public QObject {
public:
    StallWatch()
    {
        // A timer with interval zero fires once per turn of the event loop, after the pending
        // events are handled. The gap between two timeouts is therefore the time one turn kept the
        // thread busy.
        m_timer.setInterval(0);
        // restart() returns the elapsed milliseconds and begins the next interval in one step, so
        // no time falls between two measurements. Timeouts at 2, 5 and 30 ms after the start give
        // gaps of 2, 3 and 25, and 25 is kept.
        connect(&m_timer, &QTimer::timeout, this, [this] { m_longest = std::max(m_longest, m_clock.restart()); });
    }
    // Can be called again while running: it drops the longest gap so far and measures anew. The
    // clock starts before the timer so that the first timeout has a valid starting point.
    void start()
    {
        m_longest = 0;
        m_clock.start();
        m_timer.start();
    }
    // A gap counts only once a timeout has ended it; the time since the last timeout is not
    // included in the result.
    qint64 stop()
    {
        m_timer.stop();
        return m_longest;
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_longest = 0;
};

} // namespace

class MasterDataBenchmark : public QObject {
    Q_OBJECT

    std::unique_ptr<ApiTestEnvironment> m_env;

private Q_SLOTS:
    // Qt Test runs this before each test function, so every test starts signed in, on a new
    // backend with no errors or devices but its own.
    void init()
    {
        m_env = std::make_unique<ApiTestEnvironment>();
        m_env->signIn();
        m_env->backend().clearCollection(QStringLiteral("errors"));
        m_env->backend().clearCollection(QStringLiteral("devices"));
    }
    void cleanup() { m_env.reset(); }

    void aDeviceEditorOverThreeHundredErrorsNeverStalls()
    {
        std::vector<Json> errors;
        for (int i = 1; i <= 300; ++i)
            errors.push_back({{"error_index", i}, {"name", "Fehler " + std::to_string(i)}, {"description", ""}});
        m_env->backend().seedMany(QStringLiteral("errors"), errors);
        AddDeviceBloc bloc(std::nullopt, std::make_shared<ApiDeviceRepository>(m_env->api()),
                           std::make_shared<ApiErrorRepository>(m_env->api()));
        AddDeviceScreen screen(bloc, std::make_shared<ScriptedDialogService>(), false);
        screen.resize(1300, 900);
        screen.show();
        // Watched from the catalogue's arrival: the busy overlay drawn while it loads costs the same for
        // any catalogue.
        StallWatch watch;
        // The watch starts when the catalogue is in the state but its cards are still incomplete.
        // A further state change under the same condition starts it over.
        connect(&bloc, &BlocBase::stateChanged, &screen, [&] {
            if (bloc.state().errors && bloc.state().status == AddDeviceStatus::loaded && !screen.cardsComplete())
                watch.start();
        });
        bloc.add(LoadDevice{});
        // The macro keeps the event loop running while it polls, so cards can be built over
        // several turns. The 20 seconds only bound a hang and are not the figure measured.
        QTRY_VERIFY_WITH_TIMEOUT(bloc.state().errors && screen.cardsComplete(), 20000);
        QCOMPARE(screen.cardCount(), 300);
        // The watch is still running, so the switch to edit mode counts too. Card 300 belongs to
        // the last seeded error, and its input shows that the switch got that far.
        bloc.add(EditMode{});
        QTRY_VERIFY(screen.card(300)->b2cInput());
        const qint64 longest = watch.stop();
        reportFigure(QStringLiteral("MasterDataBenchmark, longest stall"), longest);
    }

    void readingTenThousandRowsNeverStalls()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("kunden.csv"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("Kundennummer;Anrede;Titel;Vorname;Nachname;Firma;Straße;PLZ;Stadt\n");
        // Each row puts its number in three columns, from 100000 to 109999, so no two rows are
        // alike.
        for (int i = 0; i < 10000; ++i)
            file.write(QStringLiteral("%1;Herr;;Max;Müller %1;;Torstraße %1;10119;Berlin\n").arg(100000 + i).toUtf8());
        // Writes out what is still buffered, so that the bloc finds the complete file under the
        // path.
        file.close();
        // The holder alone: drawing the page's column assignment depends on the columns, not the rows.
        auto holder = std::make_unique<CsvImportBloc>(CsvImportCategory::customer, QStringLiteral("Kunde"),
                                                      QStringLiteral("Kunden"), QStringLiteral("649f2dd4ea660dd93e09"),
                                                      Customer::csvFields(),
                                                      std::make_shared<ApiFileHandlingRepository>(m_env->api()));
        CsvImportBloc *bloc = holder.get();
        StallWatch watch;
        // Started before the event is added, so work done directly inside add() is part of the
        // first gap.
        watch.start();
        bloc->add(SelectedCsvFile{path});
        QTRY_COMPARE_WITH_TIMEOUT(bloc->state().status, CsvImportStatus::loaded, 20000);
        // Time is what is measured: stalls of the UI thread right after the load count too.
        QTest::qWait(50);
        const qint64 longest = watch.stop();
        // The file has 10,001 lines; the header line is not counted as a row.
        QCOMPARE(bloc->state().csvRows->size(), 10000);
        reportFigure(QStringLiteral("MasterDataBenchmark, longest stall"), longest);
    }

    void pagingThroughTenThousandDevicesStaysWithinAFrame()
    {
        std::vector<Json> devices;
        devices.reserve(10000);
        for (int i = 0; i < 10000; ++i)
            devices.push_back({{"device_id", std::to_string(i)},
                               {"group_name", "Smartphone"},
                               {"manufacturer", {{"name", "Acme"}, {"manufacturer_id", "1"}}},
                               {"model", "Modell " + std::to_string(i)},
                               {"image_url", nullptr},
                               {"error_prices", Json::array()}});
        m_env->backend().seedMany(QStringLiteral("devices"), devices);
        PageStack window;
        window.resize(1400, 900);
        MasterDataServices services;
        services.api = m_env->api();
        auto *page = qobject_cast<CatalogListScreen *>(buildDevicesPage(services));
        window.setRoot(page);
        window.show();
        // The page builder does not hand out its bloc, so the test finds it among the page's child
        // objects.
        auto *bloc = page->findChild<DeviceBloc *>();
        // The first page must have arrived before paging starts, so that its loading is not mixed
        // into the figures.
        QTRY_COMPARE(bloc->state().status, CatalogListStatus::loaded);
        QCOMPARE(bloc->state().totalDocumentCount, 10000);
        // The first callback asks for a page and the second tells when it is there. Comparing the
        // offset matters: the status alone could still be that of the previous page. Each page
        // must be full with 25 records, which holds for offsets up to 9975.
        reportListPaging(
            QStringLiteral("MasterDataBenchmark, devices"), [&](int offset) { page->changePage(offset, QString()); },
            [&](int offset) {
                return bloc->state().offset == offset && bloc->state().status == CatalogListStatus::loaded &&
                       page->recordCount() == 25;
            });
    }
};

MORVANTIS_TEST(MasterDataBenchmark)
#include "master_data_benchmark.moc"
