// Draws the till list, the till editor and the printer and terminal pairing dialogs offscreen into PNG files:
// cash_register_clients_gallery [folder].

#include <QLineEdit>

#include "components/custom_dialog.h"
#include "components/page_stack.h"
#include "features/cash_register_clients/blocs/add_cash_register_client_bloc.h"
#include "features/cash_register_clients/blocs/cash_register_client_bloc.h"
#include "features/cash_register_clients/dialogs/printer_pairing_dialog.h"
#include "features/cash_register_clients/dialogs/zvt_terminal_pairing_dialog.h"
#include "features/cash_register_clients/screens/add_cash_register_client_screen.h"
#include "features/cash_register_clients/screens/cash_register_clients_screen.h"
#include "features/pos/fake_till_repositories.h"
#include "features/pos/printing/printer_discovery.h"
#include "support/run_until_idle.h"
#include "support/test_main.h"
#include "support/widget_gallery.h"

using namespace cash_register_clients;

namespace {

// Draws the till administration widgets from canned data that stands in for the till backend, the
// printers and the terminals. The entry function hands gallery::run a lambda that draws the pages
// first and then the five pairing dialogs one after the other. The pages get their tills from this
// repository through their blocs, the dialogs get their answers from service structs filled with
// small coroutines. Each dialog is shown and driven until idle before it is framed and saved,
// because its content arrives through those coroutines.
class GalleryTillRepository : public FakeCashRegisterRepository {
public:
    explicit GalleryTillRepository(CallScript &script)
        : FakeCashRegisterRepository(script)
    {
    }
    // Filled after construction. The order counts: drawTillPages takes the first entry as the
    // active till and the last as the deactivated one.
    QList<CashRegisterClient> tills;

    // Search text and offset are ignored, so every call answers with the complete list and its
    // size, here 2 and both tills.
    QCoro::Task<std::pair<qint64, QList<CashRegisterClient>>> queryCashRegisterClients(QString, int) override
    {
        co_return std::pair<qint64, QList<CashRegisterClient>>{tills.size(), tills};
    }
};

CashRegisterClient galleryTill(const QString &id, const QString &name, bool revoked)
{
    CashRegisterClientData till;
    till.cashRegisterId = id;
    till.name = name;
    // The id "kasse-theke" gives the serial number "SN-KASSE-THEKE".
    till.serialNumber = QStringLiteral("SN-") + id.toUpper();
    TssData tss;
    tss.tssId = QStringLiteral("tss-mitte");
    tss.branch.name = QStringLiteral("Filiale Mitte");
    // The embedded TSE and the separate id come from the same TssData, so the two cannot disagree.
    till.tss = Tss(tss);
    till.tssId = tss.tssId;
    till.printerAddress = QStringLiteral("192.168.1.60");
    till.printerPort = 9100;
    // Only an active till gets a payment terminal. The deactivated one keeps both terminal fields
    // unset, so the pictures cover a till with and one without a terminal.
    if (!revoked) {
        till.zvtAddress = QStringLiteral("192.168.1.20");
        till.zvtPort = 5577;
    } else {
        // A fixed UTC time instead of the current one keeps the picture the same from run to run.
        till.revokedAt = QDateTime(QDate(2025, 3, 5), QTime(9, 30), Qt::UTC);
    }
    return CashRegisterClient(till);
}

void drawTillPages()
{
    // Declared before the repository that receives it by reference, so it is destroyed after it.
    CallScript script;
    auto repository = std::make_shared<GalleryTillRepository>(script);
    repository->tills = {galleryTill(QStringLiteral("kasse-theke"), QStringLiteral("Kasse Theke"), false),
                         galleryTill(QStringLiteral("kasse-lager"), QStringLiteral("Kasse Lager"), true)};
    {
        PageStack stack;
        stack.resize(1200, 650);
        CashRegisterClientBloc bloc(repository);
        stack.setRoot(new CashRegisterClientsScreen(bloc, {}));
        // The load is requested once the screen exists, so the screen is there to follow the bloc
        // from loading to the finished list.
        bloc.add(LoadCashRegisterClient{});
        gallery::save(&stack, QStringLiteral("till_list"));
    }
    // One round per editor state: no till at all, an active till and a revoked one. Each round has
    // a page stack and a bloc of its own, so nothing carries over into the next picture.
    for (const auto &[name, till] :
         {std::pair{QStringLiteral("till_editor_new"), std::optional<CashRegisterClient>()},
          std::pair{QStringLiteral("till_editor_active"), std::optional(repository->tills.first())},
          std::pair{QStringLiteral("till_editor_deactivated"), std::optional(repository->tills.last())}}) {
        PageStack stack;
        stack.resize(900, 700);
        AddCashRegisterClientBloc bloc(till, repository);
        // A stored till brings its printer along. The new one has none, so a printer is added as a
        // change, which lets this picture show a chosen printer too.
        if (!till) {
            till_admin::ChangeData printer;
            printer.printerAddress = QStringLiteral("192.168.1.61");
            printer.printerPort = 9100;
            bloc.add(printer);
        }
        stack.setRoot(new AddCashRegisterClientScreen(bloc, {}));
        gallery::save(&stack, name);
    }
}

// The flag decides both the message of the terminal test and its result, so one picture can show
// success and another a refusal.
ZvtPairingServices galleryServices(bool passes)
{
    ZvtPairingServices services;
    services.discoverTerminals = [](int) -> QCoro::Task<QStringList> {
        co_return QStringList{QStringLiteral("192.168.1.20"), QStringLiteral("192.168.1.31"),
                              QStringLiteral("192.168.1.45")};
    };
    // The choice is dropped, since no editor stands behind the dialog here.
    services.chooseTerminal = [](const QString &, int) {
    };
    // The flag is captured by value because the services outlive this function's parameter. The
    // message is reported before the result is returned.
    services.testTerminal = [passes](QString, int, QString,
                                     std::function<void(const QString &)> progress) -> QCoro::Task<bool> {
        progress(passes ? QStringLiteral("Test erfolgreich! Terminal reagiert korrekt.")
                        : QStringLiteral("Fehler: Verbindung abgelehnt"));
        co_return passes;
    };
    services.readPassword = []() -> QCoro::Task<QString> {
        co_return QStringLiteral("000000");
    };
    services.savePassword = [](QString) -> QCoro::Task<void> {
        co_return;
    };
    return services;
}

PrinterPairingServices galleryPrinterServices(bool scanFails)
{
    PrinterPairingServices services;
    // With scanFails set, the exception is kept in the task and reaches the dialog where it awaits
    // the result, just as a scan that failed halfway would.
    services.discoverPrinters = [scanFails](int) -> QCoro::Task<QStringList> {
        if (scanFails)
            throw pos::NoLocalNetworkAddress();
        co_return QStringList{QStringLiteral("192.168.1.57"), QStringLiteral("192.168.1.60"),
                              QStringLiteral("192.168.1.88")};
    };
    services.printTestBon = [](QString, int) -> QCoro::Task<void> {
        co_return;
    };
    services.choosePrinter = [](const QString &, int) {
    };
    return services;
}

// The frame exists only for the one picture. The body must already be in the state to be drawn, as
// nothing is driven after this point.
void showInFrame(QWidget *body, const QString &name)
{
    CustomDialog frame(body);
    gallery::save(&frame, name);
}

} // namespace

namespace {

int cashRegisterClientsGallery(int argc, char **argv)
{
    return gallery::run(argc, argv, [] {
        drawTillPages();
        auto *scan = new ZvtTerminalPairingDialog(galleryServices(true));
        scan->show();
        runUntilIdle();
        // The button belongs to a found terminal, so it can exist only after the scan has
        // answered. Without one the dialog is still drawn, just without a test result.
        if (auto *test = scan->findChild<QWidget *>(QStringLiteral("testTerminalButton")))
            QTest::mouseClick(test, Qt::LeftButton);
        showInFrame(scan, QStringLiteral("zvt_pairing_scan"));

        auto *manual = new ManualZvtTerminalPairingDialog(galleryServices(false));
        manual->show();
        // The named field is a composite widget. The keys have to go to the line edit inside it.
        QTest::keyClicks(manual->findChild<QWidget *>(QStringLiteral("addressField"))->findChild<QLineEdit *>(),
                         QStringLiteral("192.168.1.99"));
        QTest::mouseClick(manual->findChild<QWidget *>(QStringLiteral("testButton")), Qt::LeftButton);
        // The test runs as a coroutine, so its refusal message is on the dialog only after the
        // event loop has come to rest.
        runUntilIdle();
        showInFrame(manual, QStringLiteral("zvt_pairing_manual"));

        auto *printers = new PrinterPairingDialog(galleryPrinterServices(false));
        printers->show();
        runUntilIdle();
        showInFrame(printers, QStringLiteral("printer_pairing_scan"));
        // The same dialog once more, this time with a scan that throws, to draw its failure state.
        auto *failed = new PrinterPairingDialog(galleryPrinterServices(true));
        failed->show();
        runUntilIdle();
        showInFrame(failed, QStringLiteral("printer_pairing_scan_failed"));

        auto *manualPrinter = new ManualPrinterPairingDialog(galleryPrinterServices(false));
        manualPrinter->show();
        QTest::keyClicks(manualPrinter->findChild<QWidget *>(QStringLiteral("addressField"))->findChild<QLineEdit *>(),
                         QStringLiteral("192.168.1.57"));
        QTest::mouseClick(manualPrinter->findChild<QWidget *>(QStringLiteral("testPrintButton")), Qt::LeftButton);
        runUntilIdle();
        showInFrame(manualPrinter, QStringLiteral("printer_pairing_manual"));
    });
}

} // namespace

MORVANTIS_GALLERY(cash_register_clients, cashRegisterClientsGallery)
