// Draws the maintenance editor of a stored contract with its history, and the print dialog's preview
// of the contract's label, offscreen into PNG files for looking at them.

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>

#include "customer_repository/api_customer_repository.h"
#include "device_repository/api_device_repository.h"
#include "features/maintenances/blocs/add_maintenance_bloc.h"
#include "features/maintenances/maintenance_test_records.h"
#include "features/maintenances/screens/add_maintenance_screen.h"
#include "features/maintenances/screens/maintenance_label.h"
#include "job_repository/api_job_repository.h"
#include "maintenance_repository/api_maintenance_repository.h"
#include "platform/printing/desktop_pdf_printer.h"
#include "support/api_test_environment.h"
#include "support/scripted_date_time_pickers.h"
#include "support/scripted_dialog_service.h"
#include "support/test_main.h"
#include "support/widget_gallery.h"

using namespace maintenances;

namespace {

int maintenancesGallery(int argc, char **argv)
{
    return gallery::run(argc, argv, [] {
        // Declared first so that it is destroyed last: the bloc and the screen below still hold
        // repositories built on its API while they are torn down.
        ApiTestEnvironment env;
        env.signIn();
        Json customer = maintenanceTestCustomer();
        customer["notice"] = "Zahlt nur bar";
        Json contract = maintenanceTestRecord("4711", "2025-05-01T10:00:00", 180);
        // The contract embeds its own copy of the customer, so the copy is replaced to carry the
        // same notice as the record in the customers collection.
        contract["customer"] = customer;
        env.backend().seed(QStringLiteral("customers"), customer);
        env.backend().seed(QStringLiteral("devices"), maintenanceTestDevice());
        env.backend().seed(QStringLiteral("maintenances"), contract);
        // Both jobs repeat the contract's device and serial number and were closed a day after its
        // last maintenance, which gives the history two entries to match.
        for (const char *number : {"120014", "120231"})
            env.backend().seed(QStringLiteral("jobs"), Json{{"job_number", number},
                                                            {"device", maintenanceTestDevice()},
                                                            {"serial_number", "356712110934521"},
                                                            {"closed_at", "2025-05-02T09:00:00.000Z"}});
        auto api = env.api();
        // The bloc is given just the number 4711 and no contract, so the contract's data has to
        // come from the backend.
        AddMaintenanceBloc bloc(std::nullopt, QStringLiteral("4711"),
                                AddMaintenanceBloc::Repositories{std::make_shared<ApiCustomerRepository>(api),
                                                                 std::make_shared<ApiDeviceRepository>(api),
                                                                 std::make_shared<ApiJobRepository>(api),
                                                                 std::make_shared<ApiMaintenanceRepository>(api)});
        AddMaintenanceScreen screen(bloc, std::make_shared<ScriptedDialogService>(),
                                    std::make_shared<ScriptedDateTimePickers>(), nullptr);
        screen.resize(1000, 900);
        screen.show();
        bloc.add(LoadMaintenanceInfo{});
        // Waiting runs the event loop, which the replies need. A timeout after five seconds only
        // prints a warning and the run goes on.
        if (!QTest::qWaitFor([&bloc] { return bloc.state().status == AddMaintenanceStatus::loaded; }, 5000))
            qWarning("the contract did not load");
        bloc.add(ToggleMaintenanceJobHistory{});
        // The history is optional in the state, so having a value means that it arrived, even if
        // it were an empty list.
        if (!QTest::qWaitFor([&bloc] { return bloc.state().maintenanceJobHistory.has_value(); }, 5000))
            qWarning("the history did not load");
        gallery::save(&screen, QStringLiteral("maintenance-editor"), 300);

        // The real print dialog with its preview, grabbed and closed once it is up.
        Maintenance shown = *bloc.state().maintenance;
        // The label is drawn from the contract as the bloc loaded it, not from the JSON seeded
        // above.
        const QByteArray label = drawMaintenanceLabel(shown, QStringLiteral("Handy-Klinik Berlin"));
        // Armed before printPdf because the modal dialog keeps that call from returning; the timer
        // fires inside the dialog's own event loop.
        QTimer::singleShot(300, [] {
            // Without an active modal dialog the cast yields null, and nothing is saved or closed.
            if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                gallery::save(dialog, QStringLiteral("label-print-preview"), 400);
                // Closes the dialog without accepting it, so the blocked printPdf call can return.
                dialog->reject();
            }
        });
        DesktopPdfPrinter().printPdf(label, QStringLiteral("Wartung 4711"));
    });
}

} // namespace

MORVANTIS_GALLERY(maintenances, maintenancesGallery)
