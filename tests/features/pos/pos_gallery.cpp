// Draws the till page, its loading screens and the till's dialogs offscreen into PNG files:
// pos_gallery [folder].

#include <QAbstractItemView>
#include <QComboBox>

#include "components/custom_dialog.h"
#include "features/pos/dialogs/drawer_dialogs.h"
#include "features/pos/dialogs/payment_dialogs.h"
#include "features/pos/dialogs/position_dialogs.h"
#include "features/pos/dialogs/receipt_dialogs.h"
#include "features/pos/screens/pos_listener.h"
#include "features/pos/screens/pos_numpad.h"
#include "features/pos/screens/pos_screen.h"
#include "features/pos/till_screen_rig.h"
#include "support/scripted_date_time_pickers.h"
#include "support/test_main.h"
#include "support/widget_gallery.h"

using namespace pos;

namespace {

// Draws everything on one signed-in till, so a picture shows the state that the events before it
// left behind. The order therefore matters: the cart and the numpad digits come before the page,
// and a card payment has to be running before its dialog is drawn.
void drawTill()
{
    // The terminal is needed for the card dialogs further down; without it rig.terminal would stay
    // null and its callbacks could not be played.
    PosPaymentRig rig(true);
    rig.cash->till->name = QStringLiteral("Kasse Theke");
    rig.cash->till->serialNumber = QStringLiteral("SN-4711");
    Part display = tillScreenPart(QStringLiteral("100200300"), QStringLiteral("Display iPhone 12"), 89.9, 4);
    display.description = QStringLiteral("Original, schwarz");
    display.favorite = true;
    Part battery = tillScreenPart(QStringLiteral("100200301"), QStringLiteral("Akku Galaxy S21"), 39.5, 1);
    Part cable = tillScreenPart(QStringLiteral("100200302"), QStringLiteral("Ladekabel USB-C"), 9.99, 0);
    Part service = tillScreenPart(QStringLiteral("100200303"), QStringLiteral("Datenrettung"), 49, 0);
    service.service = true;
    // Set before signing in, because signIn waits until the bloc has loaded the parts from this
    // fake.
    rig.parts->catalogue = {display, battery, cable, service};
    // signIn gives up when its wait runs out. Ending the program then keeps a half-loaded till
    // from being saved as a valid picture.
    if (!rig.signIn())
        qFatal("till did not sign in");
    // This line at 89.90 and the free one at 2 × 25.00 make 139.90, the amount the card dialogs
    // below are given.
    ReceiptPosition line = PosPaymentRig::line(QStringLiteral("Display iPhone 12"), 89.9, 19);
    line.part = display;
    line.referenceDomain = ReferenceDomain::part;
    ReceiptPosition free = PosPaymentRig::line(QStringLiteral("Reparaturpauschale"), 25, 19, 2);
    (void)rig.fill({line, free});
    rig.bloc->add(PosNumpadAction{QStringLiteral("1")});
    rig.bloc->add(PosNumpadAction{QStringLiteral("2")});
    rig.bloc->add(PosNumpadAction{QStringLiteral("5")});
    auto dialogs = std::make_shared<ScriptedTillDialogs>();
    {
        // The page lives on the stack and is gone before PosDialog is built on the same bloc. The
        // dialogs passed to saveDialog are made with new and not deleted here.
        Pos page(*rig.bloc, tillScreenServices(dialogs));
        page.resize(1500, 900);
        gallery::save(&page, QStringLiteral("pos_page"));
    }
    gallery::saveDialog(new PosDialog(*rig.bloc, tillScreenServices(dialogs)), QStringLiteral("pos_dialog"));

    gallery::saveDialog(new CashPaymentDialog(12.5), QStringLiteral("cash_dialog"));
    {
        auto *cash = new CashPaymentDialog(-20);
        cash->press(QStringLiteral("1"));
        cash->press(QStringLiteral("000"));
        gallery::saveDialog(cash, QStringLiteral("cash_dialog_payout"));
    }
    {
        auto *split = new SplitPaymentDialog(23);
        split->press(QStringLiteral("2100"));
        // Comes after the key presses, since what remains for the card depends on the amount
        // already typed.
        split->fillRemaining(SplitPaymentDialog::Field::card);
        gallery::saveDialog(split, QStringLiteral("split_dialog"));
    }
    // No amount is given, so the payment is for the whole cart. The wait lets the fake terminal
    // take it first; otherwise the dialog would be drawn in an earlier state.
    rig.bloc->add(StartCardPayment{std::nullopt, false});
    (void)QTest::qWaitFor([&] { return rig.state().zvtStatus == ZvtStatus::waiting; });
    gallery::saveDialog(new CardPaymentDialog(*rig.bloc, 139.9), QStringLiteral("card_dialog_waiting"));
    {
        // Built before the callback runs, so the failure reaches a dialog that is already open, as
        // it does at the till.
        auto *card = new CardPaymentDialog(*rig.bloc, 139.9);
        rig.terminal->callbacks.onPaymentFailed(QStringLiteral("Karte abgelehnt"));
        gallery::saveDialog(card, QStringLiteral("card_dialog_failed"));
    }
    // The failed payment is over. A new one has to be in flight before the terminal can report an
    // unknown ending for it.
    rig.bloc->add(StartCardPayment{std::nullopt, false});
    (void)QTest::qWaitFor([&] { return rig.state().zvtStatus == ZvtStatus::waiting; });
    {
        auto *card = new CardPaymentDialog(*rig.bloc, 139.9);
        // The longest of the terminal's unknown endings.
        rig.terminal->callbacks.onPaymentUnknown(QStringLiteral(
            "Das Terminal hat 120,00 € genehmigt statt 139,90 €. Danach hat es die Zahlung abgebrochen."));
        gallery::saveDialog(card, QStringLiteral("card_dialog_unknown"));
    }
    gallery::saveDialog(new PositionNameDialog(*rig.bloc), QStringLiteral("position_name_dialog"));
    gallery::saveDialog(new PositionPriceDialog(*rig.bloc, line), QStringLiteral("position_price_dialog"));
    gallery::saveDialog(new PositionQuantityDialog(*rig.bloc, free), QStringLiteral("position_quantity_dialog"));
    {
        auto *serial = new ReceiptPositionPositionSerialDialog(*rig.bloc, display);
        gallery::saveDialog(serial, QStringLiteral("serial_dialog"));
    }
    gallery::saveDialog(new CashDrawerOpeningDialog(*rig.bloc, 250.5), QStringLiteral("opening_dialog"));
    {
        auto *drawer = new DrawerEventDialog(*rig.bloc, PosUser{QStringLiteral("Lena"), QStringLiteral("Berger")});
        drawer->chooseReason(3);
        // Framed here instead of through saveDialog, because the combo box has to stay alive for
        // the second picture.
        CustomDialog frame(drawer);
        gallery::save(&frame, QStringLiteral("drawer_event_dialog"));
        // An open popup is a top-level window of its own and would be missing from a picture of
        // the frame, so the window around its list is saved instead. The combo is found by object
        // name, which has to stay the same in the dialog.
        auto *reasons = drawer->findChild<QComboBox *>(QStringLiteral("reasonCombo"));
        reasons->showPopup();
        gallery::save(reasons->view()->window(), QStringLiteral("drawer_reasons"));
        reasons->hidePopup();
    }
    {
        auto *closing =
            new DailyClosingDialog(*rig.bloc, 100, 245.3, PosUser{QStringLiteral("Lena"), QStringLiteral("Berger")});
        gallery::saveDialog(closing, QStringLiteral("daily_closing_dialog"));
    }
    auto pickers = std::make_shared<ScriptedDateTimePickers>();
    // A fixed time keeps the dates in the pictures the same on whatever day they are drawn.
    const QDateTime now(QDate(2025, 3, 17), QTime(10, 30));
    gallery::saveDialog(new AnnulationDialog(*rig.bloc), QStringLiteral("annulation_dialog"));
    gallery::saveDialog(new PrintMultipleReceipts(*rig.bloc, pickers, now), QStringLiteral("range_dialog"));
    DsfinvkExport done;
    done.exportId = QStringLiteral("e-1");
    done.createdAt = QDateTime(QDate(2025, 3, 1), QTime(14, 3, 22));
    done.status = QStringLiteral("COMPLETED");
    // The copies differ from the finished export in id and status alone, so the list shows the
    // three states side by side with the same creation time.
    DsfinvkExport running = done;
    running.exportId = QStringLiteral("e-2");
    running.status = QStringLiteral("WORKING");
    DsfinvkExport failed = done;
    failed.exportId = QStringLiteral("e-3");
    failed.status = QStringLiteral("ERROR");
    rig.cash->exports = {done, running, failed};
    rig.bloc->add(LoadDsfinvkExports{});
    (void)QTest::qWaitFor([&] { return rig.state().dsfinvkExports.has_value(); });
    gallery::saveDialog(new DsfinVkExportDialog(*rig.bloc, pickers, now), QStringLiteral("export_dialog"));
}

void drawLoadingScreens()
{
    for (const auto &[name, message] : {std::pair{QStringLiteral("pos_not_registered"), QString()},
                                        std::pair{QStringLiteral("pos_login_failed"),
                                                  QStringLiteral("Die Anmeldung der Kasse hat zu lange gedauert.")}}) {
        // Supplies the fakes alone: signIn is never called, so rig.bloc stays null and a separate
        // bloc is built below.
        PosPaymentRig rig;
        rig.cash->till.reset();
        PosBlocEnvironment environment;
        environment.printerProbe = rig.probe;
        PosBloc bloc(rig.devices, rig.cash, rig.parts, rig.shop, environment);
        Pos page(bloc, tillScreenServices(std::make_shared<ScriptedTillDialogs>()));
        page.resize(1000, 600);
        // The state is put together by hand instead of being reached through a failing login, so
        // there is nothing to wait for and the message is exactly the one given.
        QWidget *screen =
            posLoadingScreen(bloc, PosState{}.copyWith({.status = PosStatus::unauthenticated, .message = message}));
        screen->resize(1000, 600);
        gallery::save(screen, name);
        // Deleted before the loop body ends, while the bloc it was built on still exists.
        delete screen;
    }
}

} // namespace

namespace {

int posGallery(int argc, char **argv)
{
    return gallery::run(argc, argv, [] {
        drawTill();
        drawLoadingScreens();
    });
}

} // namespace

MORVANTIS_GALLERY(pos, posGallery)
