// Renders the master-data lists, the editors, the brand logos and the CSV import offscreen into PNG
// files, in light and dark mode, over the test backend with the demo shop: master_data_gallery <folder>.

#include <QFile>
#include <QTemporaryDir>

#include "components/custom_dialog.h"
#include "components/delete_dialog.h"
#include "components/page_stack.h"
#include "device_repository/api_device_repository.h"
#include "error_repository/api_error_repository.h"
#include "features/csv_import/blocs/csv_import_bloc.h"
#include "features/csv_import/screens/csv_import_page.h"
#include "features/csv_import/screens/csv_import_screen.h"
#include "features/master_data/blocs/add_device_bloc.h"
#include "features/master_data/blocs/add_process_bloc.h"
#include "features/master_data/blocs/add_status_bloc.h"
#include "features/master_data/blocs/add_storage_place_bloc.h"
#include "features/master_data/blocs/device_image_bloc.h"
#include "features/master_data/blocs/master_data_list_blocs.h"
#include "features/master_data/blocs/storage_place_bloc.h"
#include "features/master_data/dialogs/b2b_or_b2c_dialog.h"
#include "features/master_data/screens/add_device_screen.h"
#include "features/master_data/screens/add_storage_place_screen.h"
#include "features/master_data/screens/catalog_editor_screens.h"
#include "features/master_data/screens/device_images_screen.h"
#include "features/master_data/screens/master_data_pages.h"
#include "process_repository/api_process_repository.h"
#include "status_repository/api_status_repository.h"
#include "support/api_test_environment.h"
#include "support/demo_data.h"
#include "support/scripted_dialog_service.h"
#include "support/test_main.h"
#include "support/widget_gallery.h"

using namespace csv_import;
using namespace master_data;

namespace {

void galleryWait(const std::function<bool()> &done)
{
    (void)QTest::qWaitFor(done, 5000);
    // The pictures come from the backend after the records; nothing tells that the last one is drawn.
    QTest::qWait(300);
}

void galleryPage(QWidget *page, const QString &name, const std::function<bool()> &done, QSize size = {1200, 800})
{
    page->resize(size);
    page->show();
    galleryWait(done);
    gallery::save(page, name);
    delete page;
}

} // namespace

namespace {

int masterDataGallery(int argc, char **argv)
{
    return gallery::run(argc, argv, [] {
        ApiTestEnvironment env;
        const DemoSignIn demo = seedDemoData(env.backend(), QStringLiteral("Werkstatt!2024"));
        env.signIn(demo.email);
        auto dialogs = std::make_shared<ScriptedDialogService>();
        MasterDataServices services;
        services.api = env.api();
        services.dialogs = dialogs;
        const auto loaded = [](QWidget *page) {
            return [page] {
                const auto holders = page->findChildren<BlocBase *>();
                return !holders.isEmpty() &&
                       page->findChildren<QWidget *>(QStringLiteral("editRecordButton")).size() > 0;
            };
        };
        QWidget *page = buildDevicesPage(services);
        galleryPage(page, QStringLiteral("devices"), loaded(page));
        page = buildErrorsPage(services);
        galleryPage(page, QStringLiteral("errors"), loaded(page));
        page = buildStatusPage(services);
        galleryPage(page, QStringLiteral("status"), loaded(page));
        page = buildConditionsPage(services);
        galleryPage(page, QStringLiteral("conditions"), loaded(page));
        page = buildProcessesPage(services);
        galleryPage(page, QStringLiteral("processes"), loaded(page));
        page = buildStoragePlacesPage(services);
        galleryPage(page, QStringLiteral("storage_places"), [page] {
            auto *bloc = page->findChild<StoragePlaceBloc *>();
            return bloc->state().branches && bloc->state().data && bloc->state().status == StoragePlaceStatus::loaded;
        });

        const auto api = env.api();
        auto devices = std::make_shared<ApiDeviceRepository>(api);
        auto errors = std::make_shared<ApiErrorRepository>(api);
        {
            const auto [total, list] = QCoro::waitFor(devices->queryDevices(QStringLiteral("iPhone 13")));
            Q_UNUSED(total);
            auto *bloc = new AddDeviceBloc(list.value(0), devices, errors);
            auto *screen = new AddDeviceScreen(*bloc, dialogs, false);
            bloc->setParent(screen);
            bloc->add(LoadDevice{});
            galleryPage(screen, QStringLiteral("device_editor"),
                        [screen, bloc] { return bloc->state().errors && screen->cardsComplete(); }, {1200, 1300});
        }
        {
            auto *bloc = new AddDeviceBloc(std::nullopt, devices, errors);
            auto *screen = new AddDeviceScreen(*bloc, dialogs, false);
            bloc->setParent(screen);
            bloc->add(LoadDevice{});
            (void)QTest::qWaitFor([screen, bloc] { return bloc->state().errors && screen->cardsComplete(); }, 5000);
            bloc->add(EditMode{});
            galleryPage(screen, QStringLiteral("device_editor_new_inputs"), [] { return true; }, {1000, 1300});
        }
        {
            auto *bloc = new DeviceImageBloc(devices);
            auto *screen = new DeviceImagesScreen(*bloc);
            bloc->setParent(screen);
            bloc->add(LoadManufacturers{});
            galleryPage(screen, QStringLiteral("brand_logos"), [bloc] { return bloc->state().controllers.size() >= 8; },
                        {1000, 1000});
        }
        {
            auto statuses = std::make_shared<ApiStatusRepository>(api);
            const auto [total, list] = QCoro::waitFor(statuses->queryStatus(QString()));
            Q_UNUSED(total);
            auto *bloc = new AddStatusBloc(statuses, list.value(1));
            auto *screen = new AddStatusScreen(*bloc, dialogs, false);
            bloc->setParent(screen);
            galleryPage(screen, QStringLiteral("status_editor"), [] { return true; }, {1000, 1500});
        }
        {
            auto *bloc = new AddErrorBloc(std::nullopt, errors);
            auto *screen = new AddErrorScreen(*bloc, dialogs, false);
            bloc->setParent(screen);
            galleryPage(screen, QStringLiteral("error_editor_new"), [] { return true; }, {900, 600});
        }
        {
            auto processes = std::make_shared<ApiProcessRepository>(api);
            auto *bloc = new AddProcessBloc(processes, Process{2, QStringLiteral("Express-Reparatur"), false, true});
            auto *screen = new AddProcessScreen(*bloc, dialogs);
            bloc->setParent(screen);
            galleryPage(screen, QStringLiteral("process_editor"), [] { return true; }, {900, 600});
        }
        {
            auto *list = buildStoragePlacesPage(services);
            auto *listBloc = list->findChild<StoragePlaceBloc *>();
            (void)QTest::qWaitFor([listBloc] { return listBloc->state().branches && listBloc->state().data; }, 5000);
            const StoragePlace place = listBloc->state().data->value(0);
            auto *bloc = new AddStoragePlaceBloc(listBloc->branchRepository(), listBloc->deviceRepository(),
                                                 listBloc->storagePlaceRepository(), place);
            auto *screen = new AddStoragePlaceScreen(*listBloc, *bloc, dialogs);
            bloc->setParent(screen);
            bloc->add(ListDeviceGroups{});
            galleryPage(screen, QStringLiteral("storage_place_editor"),
                        [bloc] { return bloc->state().groups.has_value(); }, {1000, 700});
            delete list;
        }
        {
            QTemporaryDir folder;
            const QString path = folder.filePath(QStringLiteral("fehler.csv"));
            QFile file(path);
            if (file.open(QIODevice::WriteOnly))
                file.write("Index;Bezeichnung;Beschreibung;Kategorie\n21;Display;Glas;A\n22;Akku;;B\n");
            file.close();
            CsvImportScreen *screen =
                buildCsvImportPage(api, CsvImportCategory::error, QStringLiteral("Fehler"), QStringLiteral("Fehler"),
                                   QStringLiteral("649f3478a3acae4f885d"), Error::csvFields(), *dialogs);
            auto *bloc = screen->findChild<CsvImportBloc *>();
            bloc->add(SelectedCsvFile{path});
            (void)QTest::qWaitFor([bloc] { return bloc->state().status == CsvImportStatus::loaded; }, 5000);
            bloc->add(SetWipe{true});
            galleryPage(screen, QStringLiteral("csv_import"), [] { return true; }, {1000, 1400});
        }
        {
            auto *dialog = new CustomDialog(new B2BOrB2CDialog());
            gallery::save(dialog, QStringLiteral("b2b_or_b2c_dialog"));
            delete dialog;
            auto *confirmation =
                new CustomDialog(new CsvImportConfirmationDialog(QStringLiteral("fehler.csv"), 2, true));
            gallery::save(confirmation, QStringLiteral("csv_wipe_confirmation"));
            delete confirmation;
        }
    });
}

} // namespace

MORVANTIS_GALLERY(master_data, masterDataGallery)
