#pragma once

// The till page as the side bar opens it, against the test backend: the services that build its
// bloc on the backend's repositories with a receipt printer double, the catalogue the backend sells,
// and the cashier's taps on its tiles.

#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include "bought_device_repository/api_bought_device_repository.h"
#include "cash_register_repository/api_cash_register_repository.h"
#include "features/pos/blocs/pos_bloc.h"
#include "features/pos/blocs/tcp_zvt_service.h"
#include "features/pos/printing/network_receipt_printer.h"
#include "features/pos/screens/pos_screen.h"
#include "features/pos/till_backend_rig.h"
#include "features/pos/till_screen_rig.h"
#include "part_repository/api_part_repository.h"
#include "support/zvt_test_terminal.h"

namespace pos {

// A service of the catalogue (no pieces to count), a favourite so that it comes first.
inline Json tillCatalogueService(const char *number, const char *name, double gross, double rate)
{
    return {{"devices", Json::array()},
            {"part_number", number},
            {"name", name},
            {"description", ""},
            {"is_favorite", true},
            {"storage", ""},
            {"quality", ""},
            {"price_b2c_gross", gross},
            {"price_b2b_net", gross},
            {"tax", {{"tax_id", "tax-" + std::to_string(int(rate))}, {"tax_rate", rate}}},
            {"warn_at", 0},
            {"service", true},
            {"use_fractions", false},
            {"use_serial", false},
            {"available_count", 0},
            {"part_status", 0},
            {"color", nullptr},
            {"hide_empty", false},
            {"sku", nullptr}};
}

// The page's services on `env`'s backend, with the cashier Lena Berger; the till pairs with the card
// terminal double when `terminal` holds one by the time the page builds its bloc, and prints on
// `printer`, or on the network printer of the till's record when none is given.
inline PosScreenServices tillPageServices(ApiTestEnvironment &env, const std::unique_ptr<ZvtTestTerminal> &terminal,
                                          std::shared_ptr<ReceiptPrinter> printer = {})
{
    using namespace Qt::StringLiterals;
    PosScreenServices services;
    services.dialogs = std::make_shared<WidgetTillDialogs>(nullptr);
    services.user = [] {
        return PosUser{u"Lena"_s, u"Berger"_s};
    };
    services.makeBloc = [&env, &terminal, printer](std::optional<QList<ReceiptPosition>> own) {
        PosBlocEnvironment environment;
        PrinterTransportOptions transport;
        transport.settlePause = std::chrono::milliseconds(10);
        transport.closePause = std::chrono::milliseconds(20);
        environment.receiptPrinter = printer ? printer : std::make_shared<NetworkReceiptPrinter>(transport);
        environment.ownPositions = std::move(own);
        if (terminal) {
            ZvtClientOptions options;
            options.password = []() -> QCoro::Task<QString> {
                co_return u"000000"_s;
            };
            // The terminal double answers on the page's own thread, so a page busy building itself on a
            // loaded machine delays the answer it waits for: the acknowledgement keeps the terminal's own
            // limit. The completion's is shortened for the days that test a terminal going silent.
            options.completionLimit = std::chrono::milliseconds(3000);
            environment.zvtServiceFactory = tcpZvtServiceFactory(options);
        }
        return new PosBloc(std::make_shared<ApiBoughtDeviceRepository>(env.api()),
                           std::make_shared<ApiCashRegisterRepository>(env.api()),
                           std::make_shared<ApiPartRepository>(env.api()), Shop(), environment);
    };
    return services;
}

// The window the page is shown in, large enough for the whole till.
inline std::unique_ptr<QWidget> tillPageWindow()
{
    auto window = std::make_unique<QWidget>();
    window->setLayout(new QVBoxLayout);
    window->resize(1400, 900);
    return window;
}

// The till page built from `services` and shown in `window`, as the side bar's "Kasse" opens it.
inline Pos *showTillPage(QWidget &window, PosScreenServices services)
{
    auto *page = qobject_cast<Pos *>(buildPosPage(std::move(services)));
    page->setParent(&window);
    window.layout()->addWidget(page);
    window.show();
    return page;
}

// The receipts the backend holds as booked.
inline QList<Json> bookedTillReceipts(const TestBackend &backend)
{
    using namespace Qt::StringLiterals;
    QList<Json> booked;
    for (const Json &receipt : backend.records(u"receipts"_s))
        if (receipt["transaction_state"] == "FINISHED")
            booked << receipt;
    return booked;
}

// Answers the day's opening as the cashier does: 100 € in the drawer, saved. False when the opening
// dialog never showed.
inline bool answerTillDayOpening(QWidget *page)
{
    using namespace Qt::StringLiterals;
    QWidget *opening = nullptr;
    if (!QTest::qWaitFor(
            [&] {
                opening = page->findChild<QWidget *>(u"cashDrawerOpeningDialog"_s);
                return opening && opening->isVisible();
            },
            10000))
        return false;
    tillDialogType(opening, u"openingCashField"_s, u"100,00"_s);
    tillDialogClick(opening, u"saveButton"_s);
    return true;
}

// Taps the catalogue tile of each part in turn; true once the cart holds them all in an open
// transaction.
inline bool tapTillTiles(QWidget *page, const QStringList &names)
{
    using namespace Qt::StringLiterals;
    auto *till = page->findChild<PosBloc *>();
    for (const QString &name : names) {
        QWidget *tile = nullptr;
        const bool shown = QTest::qWaitFor([&] {
            for (QLabel *label : page->findChildren<QLabel *>(u"partNameLabel"_s))
                if (label->text() == name && label->isVisible())
                    tile = label->parentWidget();
            return tile != nullptr;
        });
        if (!shown)
            return false;
        const qsizetype before = till->state().receiptPositions.size();
        QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(5, 5));
        if (!QTest::qWaitFor([&] { return till->state().receiptPositions.size() == before + 1; }))
            return false;
    }
    return QTest::qWaitFor([till] { return till->state().activeTransaction.has_value(); });
}

// The bodies of the requests that finished a transaction, answered or refused, oldest first.
inline QList<Json> finishedTransactionBodies(const TestBackend &backend)
{
    QList<Json> sent;
    for (const BackendRequest &request : finishedTransactions(backend))
        sent << request.json();
    return sent;
}

} // namespace pos
