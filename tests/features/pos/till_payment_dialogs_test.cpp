// The till's keypad and its cash, split and card payment dialogs, driven as a cashier would; the card
// dialog on a signed-in till with and without a terminal.

#include <algorithm>

#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "components/container_icon_button.h"
#include "components/display_elements.h"
#include "features/pos/dialogs/payment_dialogs.h"
#include "features/pos/screens/pos_numpad.h"
#include "features/pos/screens/pos_ui.h"
#include "features/pos/till_screen_rig.h"
#include "support/run_until_idle.h"
#include "support/test_main.h"

using namespace pos;

using namespace Qt::StringLiterals;

namespace {

// A missing label comes back as "<no name>", so a comparison fails with a readable mismatch
// instead of dereferencing null.
QString tillDialogText(const QWidget *dialog, const QString &name)
{
    const auto *label = dialog->findChild<QLabel *>(name);
    return label ? label->text() : QStringLiteral("<no %1>").arg(name);
}

// Reads WindowText, the role a QLabel draws its plain text in. The label has to exist: callers
// compare the text of the same label first, and a failed QCOMPARE leaves the test before this
// lookup runs.
QColor tillDialogColour(const QWidget *dialog, const QString &name)
{
    return dialog->findChild<QLabel *>(name)->palette().color(QPalette::WindowText);
}

// Finds the key below any owner, so it serves a bare keypad as well as a dialog containing one.
// QVERIFY2 returns only from this helper: a missing key marks the test as failed, but the calling
// test runs on to its next statement.
void tillPress(QWidget *numpadOwner, const QString &key)
{
    auto *button = numpadOwner->findChild<NumpadButton *>(PosNumpad::keyObjectName(key));
    QVERIFY2(button, qPrintable(key));
    QTest::mouseClick(button, Qt::LeftButton);
}

} // namespace

// Each test builds its own dialog, and the card tests their own rig, so no state passes from one
// to the next. Input goes in as key events, button clicks or direct calls, and the outcome is read
// from the labels and from the finished signal. A QSignalSpy records only what is emitted after
// its construction, so it is set up before the input that may close the dialog. In the card tests
// the terminal answers only when a test calls one of its callbacks, which lets a test check the
// dialog before and after that answer.
class TillPaymentDialogsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The constructor's flag decides on the minus key: with true it is there and can be pressed,
    // with false it is not created. Keys reach the callback under their names and in the order of
    // pressing, with "00" as one key and not as two zeros.
    void numpadHandsOverItsKeys()
    {
        QStringList pressed;
        PosNumpad till([&](const QString &key) { pressed << key; }, true);
        till.resize(400, 300);
        till.show();
        for (const QString &key : {u"-"_s, u"00"_s, u"clear"_s, u"save"_s, u"7"_s})
            tillPress(&till, key);
        QCOMPARE(pressed, (QStringList{u"-"_s, u"00"_s, u"clear"_s, u"save"_s, u"7"_s}));

        PosNumpad dialog([](const QString &) {}, false);
        dialog.resize(400, 300);
        // The heights compared below come from the layout, which is applied when the widget is
        // shown.
        dialog.show();
        QVERIFY(!dialog.findChild<NumpadButton *>(PosNumpad::keyObjectName(u"-"_s)));
        auto *save = dialog.findChild<NumpadButton *>(PosNumpad::keyObjectName(u"save"_s));
        auto *seven = dialog.findChild<NumpadButton *>(PosNumpad::keyObjectName(u"7"_s));
        QVERIFY(save->height() > 2 * seven->height()); // three rows high
    }

    // Typed digits are cents that shift in from the right, and the change is the entry minus the
    // sale. For a sale of 12.50 an empty entry gives -12.50 in red, 10.00 is still too little, and
    // 20.00 gives 7.50 in another colour.
    void cashShowsChangeAndConfirmsOnlyCoveredSales()
    {
        CashPaymentDialog dialog(12.5);
        dialog.show();
        QSignalSpy finished(&dialog, &CashPaymentDialog::finished);
        QCOMPARE(tillDialogText(&dialog, u"amountLineLabel"_s), u"Zu zahlender Betrag: 12,50 €"_s);
        QCOMPARE(tillDialogText(&dialog, u"entryHintLabel"_s), u"Geben Sie den vom Kunden erhaltenen Betrag ein."_s);
        QCOMPARE(tillDialogText(&dialog, u"changeTitleLabel"_s), u"Rückgeld:"_s);
        QCOMPARE(tillDialogText(&dialog, u"changeLabel"_s), u"-12,50 €"_s);
        QCOMPARE(tillDialogColour(&dialog, u"changeLabel"_s), pos_ui::red);

        QTest::keyClicks(&dialog, u"1000"_s);
        QCOMPARE(tillDialogText(&dialog, u"entryLabel"_s), u"10,00 €"_s);
        // Return on an uncovered sale leaves the dialog open with its entry, so the test goes on
        // with the same dialog.
        QTest::keyClick(&dialog, Qt::Key_Return);
        QCOMPARE(finished.size(), 0); // less cash than the sale is never booked

        // Delete drops the whole entry. Without it the next digits would be appended to the 1000
        // still standing there.
        QTest::keyClick(&dialog, Qt::Key_Delete);
        tillPress(&dialog, u"2"_s);
        // One press adds two digits, so the entry grows from 2 to 200 and with the next zero to
        // 2000, which is 20.00.
        tillPress(&dialog, u"00"_s);
        tillPress(&dialog, u"0"_s);
        QCOMPARE(tillDialogText(&dialog, u"changeLabel"_s), u"7,50 €"_s);
        QVERIFY(tillDialogColour(&dialog, u"changeLabel"_s) != pos_ui::red);
        tillPress(&dialog, u"save"_s);
        QCOMPARE(finished.size(), 1);
        // The signal carries the cash received, 20.00, and not the sale amount or the change.
        QCOMPARE(finished.at(0).at(0).value<std::optional<double>>(), std::optional<double>(20.0));
    }

    // A chip adds its euros to the amount instead of appending digits: 2 cents plus the 5 euro
    // chip are 502 cents, shown as 5,02. On an empty entry the chip counts from zero, and pressing
    // it twice adds up to 40,00.
    void cashChipsAddWholeEuros()
    {
        CashPaymentDialog dialog(3);
        dialog.show();
        QTest::keyClick(&dialog, Qt::Key_Backspace); // nothing to remove
        QTest::keyClicks(&dialog, u"2"_s);
        QTest::mouseClick(dialog.findChild<QWidget *>(u"chip5Button"_s), Qt::LeftButton);
        QCOMPARE(tillDialogText(&dialog, u"entryLabel"_s), u"5,02 €"_s);
        CashPaymentDialog empty(3);
        QTest::mouseClick(empty.findChild<QWidget *>(u"chip20Button"_s), Qt::LeftButton);
        QTest::mouseClick(empty.findChild<QWidget *>(u"chip20Button"_s), Qt::LeftButton);
        QCOMPARE(tillDialogText(&empty, u"entryLabel"_s), u"40,00 €"_s);
    }

    // Typing or a chip stops at 999.999,99 €: what would pass it is not taken, and the dialog says why
    // until the next key that is taken.
    void cashEntryStopsAtTheLimit()
    {
        // The sale equals the limit, so the largest possible entry just covers it and leaves a
        // change of 0,00.
        CashPaymentDialog dialog(999999.99);
        dialog.show();
        QSignalSpy finished(&dialog, &CashPaymentDialog::finished);
        // Eight nines are 99999999 cents, exactly the limit. They are all taken, so no notice may
        // show yet.
        QTest::keyClicks(&dialog, u"99999999"_s);
        QCOMPARE(tillDialogText(&dialog, u"entryLabel"_s), u"999999,99 €"_s);
        QVERIFY(!dialog.findChild<QLabel *>(u"limitLabel"_s)->isVisible());
        // A digit, the double zero and a chip would each pass the limit. All three have to leave
        // the entry as it was, neither cut down nor partly applied.
        QTest::keyClicks(&dialog, u"9"_s);
        tillPress(&dialog, u"00"_s);
        QTest::mouseClick(dialog.findChild<QWidget *>(u"chip100Button"_s), Qt::LeftButton);
        QCOMPARE(dialog.entry(), u"99999999"_s);
        QVERIFY(dialog.findChild<QLabel *>(u"limitLabel"_s)->isVisible());
        QCOMPARE(tillDialogText(&dialog, u"limitLabel"_s),
                 u"Beträge über 999.999,99 € sind an der Kasse nicht möglich."_s);
        QCOMPARE(tillDialogText(&dialog, u"changeLabel"_s), u"0,00 €"_s);
        // Backspace leaves 9999999, which is 99999.99, and as a key that is taken it hides the
        // notice. The next nine brings the entry back to the limit, so that Return finds the sale
        // covered.
        QTest::keyClick(&dialog, Qt::Key_Backspace);
        QVERIFY(!dialog.findChild<QLabel *>(u"limitLabel"_s)->isVisible());
        QTest::keyClicks(&dialog, u"9"_s);
        QTest::keyClick(&dialog, Qt::Key_Return);
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.at(0).at(0).value<std::optional<double>>(), std::optional<double>(999999.99));
    }

    // The limit holds for each share by itself, not for their sum. Of twelve nines the first eight
    // are taken and the other four refused, in both fields. Together the shares make 1999999.98,
    // and less the total of 10 that leaves 1999989.98.
    void splitEntriesStopAtTheLimit()
    {
        SplitPaymentDialog dialog(10);
        dialog.show();
        QSignalSpy finished(&dialog, &SplitPaymentDialog::finished);
        QTest::keyClicks(&dialog, u"999999999999"_s);
        QCOMPARE(dialog.cashEntry(), u"99999999"_s);
        QVERIFY(dialog.findChild<QLabel *>(u"limitLabel"_s)->isVisible());
        // Tab moves typing from the cash field, active at the start, to the card field.
        QTest::keyClick(&dialog, Qt::Key_Tab);
        QTest::keyClicks(&dialog, u"999999999999"_s);
        QCOMPARE(dialog.cardEntry(), u"99999999"_s);
        // Both shares at the limit: the change is shown in full, nothing wraps, and the card share above
        // the total is refused.
        QCOMPARE(tillDialogText(&dialog, u"remainingLabel"_s), u"1999989,98 €"_s);
        QTest::keyClick(&dialog, Qt::Key_Return);
        QCOMPARE(finished.size(), 0);
    }

    // A negative amount turns the dialog into a pay-out. The sign is dropped from the display, and
    // the outstanding sum is what is still to be handed over: 20.00 at first, in red, and 0.00
    // once 2000 has been typed.
    void cashPayOutAsksWhatIsOutstanding()
    {
        CashPaymentDialog dialog(-20);
        dialog.show();
        QSignalSpy finished(&dialog, &CashPaymentDialog::finished);
        QCOMPARE(tillDialogText(&dialog, u"amountLineLabel"_s), u"Auszuzahlender Betrag: 20,00 €"_s);
        // The cashier types what was handed to the customer, not what was received.
        QCOMPARE(tillDialogText(&dialog, u"entryHintLabel"_s),
                 u"Geben Sie den an den Kunden ausgezahlten Betrag ein."_s);
        QCOMPARE(tillDialogText(&dialog, u"changeTitleLabel"_s), u"Ausstehend:"_s);
        QCOMPARE(tillDialogText(&dialog, u"changeLabel"_s), u"20,00 €"_s);
        QCOMPARE(tillDialogColour(&dialog, u"changeLabel"_s), pos_ui::red);
        QTest::keyClicks(&dialog, u"2000"_s);
        QCOMPARE(tillDialogText(&dialog, u"changeLabel"_s), u"0,00 €"_s);
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QCOMPARE(finished.size(), 1);
        // Escape finishes with an empty optional even though the typed amount covers the pay-out.
        // The caller can thus tell a dismissed dialog from an amount.
        QVERIFY(!finished.at(0).at(0).value<std::optional<double>>());
    }

    // Neither 0.23 nor 0.21 has an exact double, so the rest has to come out in whole cents: 23 -
    // 21 = 2. The card entry is then "2", and the exact comparison with 0.02 at the end holds.
    void splitFillsTheRestInCents()
    {
        SplitPaymentDialog dialog(0.23);
        dialog.show();
        QSignalSpy finished(&dialog, &SplitPaymentDialog::finished);
        QTest::keyClicks(&dialog, u"21"_s);
        QTest::mouseClick(dialog.findChild<QToolButton *>(u"fillCardButton"_s), Qt::LeftButton);
        QCOMPARE(dialog.cardEntry(), u"2"_s);
        // Filling the card share does not move typing there; the cash field stays active.
        QCOMPARE(dialog.activeField(), SplitPaymentDialog::Field::cash);
        QCOMPARE(tillDialogText(&dialog, u"remainingTitleLabel"_s), u"Rückgeld:"_s);
        QCOMPARE(tillDialogText(&dialog, u"remainingLabel"_s), u"0,00 €"_s);
        // With the total covered to the cent, the title changes from what remains to the change,
        // and the zero is shown in green.
        QCOMPARE(tillDialogColour(&dialog, u"remainingLabel"_s), pos_ui::green);
        QTest::keyClick(&dialog, Qt::Key_Return);
        QCOMPARE(finished.size(), 1);
        const auto result = finished.at(0).at(0).value<std::optional<SplitPaymentResult>>();
        QCOMPARE(result, std::optional(SplitPaymentResult{0.21, 0.02}));
    }

    // Three attempts on one dialog with a total of 10, since a refused Return leaves it open. Cash
    // 5 leaves 5 uncovered, card 20 is above the total, and cash 20 is accepted with 10 in change.
    void splitRefusesUncoveredTotalsAndCardAboveTheTotal()
    {
        SplitPaymentDialog dialog(10);
        dialog.show();
        QSignalSpy finished(&dialog, &SplitPaymentDialog::finished);
        QTest::keyClicks(&dialog, u"500"_s);
        QCOMPARE(tillDialogText(&dialog, u"remainingTitleLabel"_s), u"Verbleibend:"_s);
        QCOMPARE(tillDialogText(&dialog, u"remainingLabel"_s), u"5,00 €"_s);
        QTest::keyClick(&dialog, Qt::Key_Return);
        QCOMPARE(finished.size(), 0);

        // Delete empties the cash share while it is still the active field; only then does Tab
        // move on to the card.
        QTest::keyClick(&dialog, Qt::Key_Delete);
        QTest::keyClick(&dialog, Qt::Key_Tab);
        QCOMPARE(dialog.activeField(), SplitPaymentDialog::Field::card);
        QTest::keyClicks(&dialog, u"2000"_s);
        // The empty cash entry shows that the digits typed after Tab went to the card share alone.
        QCOMPARE(dialog.cashEntry(), QString());
        QVERIFY(dialog.findChild<QLabel *>(u"refusalLabel"_s)->isVisible());
        QTest::keyClick(&dialog, Qt::Key_Return);
        QCOMPARE(finished.size(), 0); // a card is charged exactly, never with change

        // The card share has to be emptied before going back to cash, or it would still stand
        // above the total and Return would be refused again.
        QTest::keyClick(&dialog, Qt::Key_Delete);
        QTest::keyClick(&dialog, Qt::Key_Tab);
        QTest::keyClicks(&dialog, u"2000"_s);
        QCOMPARE(tillDialogText(&dialog, u"remainingLabel"_s), u"10,00 €"_s);
        // Change to be handed back is red here, whereas an exactly covered total is green.
        QCOMPARE(tillDialogColour(&dialog, u"remainingLabel"_s), pos_ui::red);
        QTest::keyClick(&dialog, Qt::Key_Return);
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.at(0).at(0).value<std::optional<SplitPaymentResult>>(),
                 std::optional(SplitPaymentResult{20, 0}));
    }

    // The card share of 12.00 is already above the total of 10. Filling cash therefore gives "0"
    // and not the negative rest of -2.00.
    void splitFillOnCashWhenTheCardCoversAll()
    {
        SplitPaymentDialog dialog(10);
        dialog.setActiveField(SplitPaymentDialog::Field::card);
        dialog.press(u"1200"_s);
        dialog.fillRemaining(SplitPaymentDialog::Field::cash);
        QCOMPARE(dialog.cashEntry(), u"0"_s);
        // The card field is still active after filling cash, so Backspace shortens 1200 to 120 and
        // leaves the filled zero alone.
        QTest::keyClick(&dialog, Qt::Key_Backspace);
        QCOMPARE(dialog.cardEntry(), u"120"_s);
        QCOMPARE(dialog.cashEntry(), u"0"_s);
    }

    // Covers the closing delay the dialog uses when none is passed to its constructor. The other
    // tests that wait for the dialog to close pass a shorter one.
    void cardSuccessFromTheTerminalClosesTwoSecondsLater()
    {
        PosPaymentRig rig(true);
        QVERIFY(rig.startCardSale());
        CardPaymentDialog dialog(*rig.bloc, 30);
        dialog.show();
        QSignalSpy finished(&dialog, &CardPaymentDialog::finished);
        // With a working terminal only the terminal confirms a payment.
        QVERIFY(!dialog.findChild<ContainerIconButton *>(u"finishButton"_s)->isVisible());
        QVERIFY(dialog.findChild<ContainerIconButton *>(u"cancelButton"_s)->isVisible());
        QVERIFY(!dialog.findChild<QToolButton *>(u"closeButton"_s)->isVisible());
        QCOMPARE(tillDialogText(&dialog, u"statusLabel"_s), u"Warte auf Kartenzahlung..."_s);

        // Started before the callback, so the measured time cannot come out shorter than the
        // dialog's own delay.
        QElapsedTimer clock;
        clock.start();
        // The label is compared right after the call without running the event loop, so the new
        // state has to reach the dialog within the callback itself.
        rig.terminal->callbacks.onPaymentSuccess();
        QCOMPARE(tillDialogText(&dialog, u"statusLabel"_s), u"Zahlung erfolgreich!"_s);
        QVERIFY(finished.wait(3000));
        // The 100 ms below two seconds match the 5 percent by which a coarse Qt timer may fire
        // early.
        QVERIFY(clock.elapsed() >= 1900);
        QCOMPARE(finished.at(0).at(0).value<std::optional<CardPaymentResult>>(),
                 std::optional(CardPaymentResult::success));
        QTRY_COMPARE(rig.cash->ended.size(), 1); // booked once, by the till
    }

    // From "Zahlung erfolgreich!" on, the success stays on show until the dialog closes, also once the
    // sale is booked and the till's terminal reads as ready again.
    void cardSuccessStaysShownUntilTheDialogCloses_data()
    {
        QTest::addColumn<bool>("withTerminal");
        QTest::newRow("confirmed by the terminal") << true;
        QTest::newRow("finished by hand without a terminal") << false;
    }

    // The 500 ms delay keeps the test short but leaves time for the booking to finish while the
    // dialog is still open, which is the moment under test.
    void cardSuccessStaysShownUntilTheDialogCloses()
    {
        QFETCH(bool, withTerminal);
        PosPaymentRig rig(withTerminal);
        QVERIFY(rig.startCardSale());
        CardPaymentDialog dialog(*rig.bloc, 30, std::chrono::milliseconds(500));
        dialog.show();
        QSignalSpy finished(&dialog, &CardPaymentDialog::finished);
        // Connected after the dialog's own handler: what each new state left on show.
        QList<std::pair<std::optional<ZvtStatus>, QString>> shown;
        connect(rig.bloc.get(), &PosBloc::stateChanged, &dialog, [&] {
            shown.append({rig.state().zvtStatus, tillDialogText(&dialog, u"statusLabel"_s) + u" / "_s +
                                                     tillDialogText(&dialog, u"subtextLabel"_s)});
        });
        // Success is reached by two routes, the terminal's callback or the cashier's button, and
        // both have to lead to the same display.
        if (withTerminal)
            rig.terminal->callbacks.onPaymentSuccess();
        else
            QTest::mouseClick(dialog.findChild<ContainerIconButton *>(u"finishButton"_s), Qt::LeftButton);
        QVERIFY(finished.wait(3000));
        QCOMPARE(finished.at(0).at(0).value<std::optional<CardPaymentResult>>(),
                 std::optional(CardPaymentResult::success));
        // Compared without retrying: the sale has to be booked by the time the dialog closes, not
        // some time later.
        QCOMPARE(rig.cash->ended.size(), 1);
        // The booked sale reached the open dialog, with the terminal as it is ...
        const ZvtStatus terminal = withTerminal ? ZvtStatus::registered : ZvtStatus::unavailable;
        // Makes sure that such a state was recorded at all. Without this the loop below could pass
        // on states from before the booking alone.
        QVERIFY(std::any_of(shown.cbegin(), shown.cend(),
                            [terminal](const auto &entry) { return entry.first == terminal; }));
        // ... which went on showing the success.
        const QString success = u"Zahlung erfolgreich! / Die Kartenzahlung wurde erfolgreich durchgeführt."_s;
        QVERIFY(!shown.isEmpty());
        for (const auto &[status, text] : std::as_const(shown))
            QCOMPARE(text, success);
        // The unavailable state would otherwise offer this button, as it does before the payment
        // is finished.
        QVERIFY(!dialog.findChild<ContainerIconButton *>(u"finishButton"_s)->isVisible());
    }

    // Escape closes at once instead of waiting out the delay. The payment has already gone
    // through, so the result stays success and no cancel request goes to the terminal.
    void cardEscapeAfterSuccessStillReturnsSuccess()
    {
        PosPaymentRig rig(true);
        QVERIFY(rig.startCardSale(true));
        CardPaymentDialog dialog(*rig.bloc, 30);
        dialog.show();
        QSignalSpy finished(&dialog, &CardPaymentDialog::finished);
        rig.terminal->callbacks.onPaymentSuccess();
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.at(0).at(0).value<std::optional<CardPaymentResult>>(),
                 std::optional(CardPaymentResult::success));
        QCOMPARE(rig.count(u"zvtCancel"_s), 0);
    }

    // The cancel button only sends a request. The dialog stays open until the terminal answers,
    // and it is that answer which sets the result.
    void cardCancelWaitsForTheTerminalsAnswer()
    {
        PosPaymentRig rig(true);
        QVERIFY(rig.startCardSale());
        CardPaymentDialog dialog(*rig.bloc, 30);
        dialog.show();
        QSignalSpy finished(&dialog, &CardPaymentDialog::finished);
        QTest::mouseClick(dialog.findChild<ContainerIconButton *>(u"cancelButton"_s), Qt::LeftButton);
        // The request reaches the terminal through the event loop, so the count is polled.
        QTRY_COMPARE(rig.count(u"zvtCancel"_s), 1);
        QCOMPARE(finished.size(), 0);
        rig.terminal->callbacks.onPaymentCancelled();
        // Unlike a success, a cancelled payment closes the dialog within the callback, without a
        // delay.
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.at(0).at(0).value<std::optional<CardPaymentResult>>(),
                 std::optional(CardPaymentResult::cancelled));
    }

    // Without a terminal the cashier confirms the payment, so the finish and close buttons are on
    // show from the start. The dialog stays open for another 50 ms after the press, and a second
    // press in that time must not book the sale again.
    void cardWithoutTerminalIsFinishedByHandOnce()
    {
        PosPaymentRig rig(false);
        QVERIFY(rig.startCardSale());
        CardPaymentDialog dialog(*rig.bloc, 30, std::chrono::milliseconds(50));
        dialog.show();
        QSignalSpy finished(&dialog, &CardPaymentDialog::finished);
        QCOMPARE(tillDialogText(&dialog, u"statusLabel"_s), u"Kein ZVT Terminal verbunden"_s);
        auto *finish = dialog.findChild<ContainerIconButton *>(u"finishButton"_s);
        QVERIFY(finish->isVisible());
        QVERIFY(dialog.findChild<QToolButton *>(u"closeButton"_s)->isVisible());
        QTest::mouseClick(finish, Qt::LeftButton);
        dialog.finishByHand(); // a second press books nothing more
        QVERIFY(finished.wait(2000));
        QCOMPARE(finished.at(0).at(0).value<std::optional<CardPaymentResult>>(),
                 std::optional(CardPaymentResult::success));
        QTRY_COMPARE(rig.cash->ended.size(), 1);
        // The retry above stops at the first booking. Running the remaining work first gives a
        // second booking the chance to appear before the count is checked again.
        runUntilIdle();
        QCOMPARE(rig.cash->ended.size(), 1);
    }

    // The terminal's message is put in brackets behind the status. A failure closes the dialog
    // after the delay, like a success, but books no sale.
    void cardFailureShowsTheTerminalsMessage()
    {
        PosPaymentRig rig(true);
        QVERIFY(rig.startCardSale());
        CardPaymentDialog dialog(*rig.bloc, 30, std::chrono::milliseconds(50));
        dialog.show();
        QSignalSpy finished(&dialog, &CardPaymentDialog::finished);
        rig.terminal->callbacks.onPaymentFailed(u"Karte abgelehnt"_s);
        QCOMPARE(tillDialogText(&dialog, u"statusLabel"_s), u"Zahlung fehlgeschlagen (Karte abgelehnt)"_s);
        QVERIFY(finished.wait(2000));
        QCOMPARE(finished.at(0).at(0).value<std::optional<CardPaymentResult>>(),
                 std::optional(CardPaymentResult::failed));
        QCOMPARE(rig.cash->ended.size(), 0);
    }

    // Goes through WidgetTillDialogs, which puts the card dialog into a QDialog frame. Escape is
    // sent to that frame and still has to cancel the payment instead of just closing the window.
    void cardEscapeOnTheFrameCancelsThePayment()
    {
        PosPaymentRig rig(true);
        QVERIFY(rig.startCardSale(true));
        WidgetTillDialogs dialogs(nullptr);
        QWidget window;
        window.show();
        // The outer optional tells whether the call has answered at all, the inner one is the
        // answer, which may itself be empty.
        std::optional<std::optional<CardPaymentResult>> result;
        QCoro::connect(dialogs.showCardPaymentDialog(&window, rig.bloc.get(), 30), &window,
                       [&](std::optional<CardPaymentResult> answer) { result = answer; });
        QDialog *frame = nullptr;
        // The lookup is repeated on each try until the frame exists and is visible, because a key
        // press needs a frame that is already there.
        QTRY_VERIFY((frame = window.findChild<QDialog *>()) && frame->isVisible());
        QTest::keyClick(frame, Qt::Key_Escape);
        QTRY_COMPARE(rig.count(u"zvtCancel"_s), 1);
        QVERIFY(!result); // the terminal's answer decides
        rig.terminal->callbacks.onPaymentCancelled();
        QTRY_VERIFY(result.has_value());
        QCOMPARE(*result, std::optional(CardPaymentResult::cancelled));
    }

    // An unknown outcome is settled by the cashier from the terminal's receipt; the dialog never
    // closes on its own then, and never offers a second card payment.
    void cardWithAnUnknownOutcomeIsSettledByTheCashier_data()
    {
        QTest::addColumn<bool>("charged");
        QTest::newRow("charged per receipt") << true;
        QTest::newRow("not charged") << false;
    }

    // Runs the whole course for both rows: the question is shown, the receipt is repeated, another
    // card payment is tried and the cashier settles the outcome. Finishing counts as paid and
    // books the sale, while "not charged" ends as cancelled.
    void cardWithAnUnknownOutcomeIsSettledByTheCashier()
    {
        QFETCH(bool, charged);
        PosPaymentRig rig(true);
        QVERIFY(rig.startCardSale());
        CardPaymentDialog dialog(*rig.bloc, 30, std::chrono::milliseconds(50));
        dialog.show();
        QSignalSpy finished(&dialog, &CardPaymentDialog::finished);
        rig.terminal->callbacks.onPaymentUnknown(u"Das Terminal hat nicht rechtzeitig geantwortet."_s);
        QCOMPARE(tillDialogText(&dialog, u"statusLabel"_s), u"Zahlungsergebnis unbekannt"_s);
        QVERIFY(tillDialogText(&dialog, u"subtextLabel"_s)
                    .startsWith(u"Das Terminal hat nicht rechtzeitig geantwortet."_s));
        auto *repeat = dialog.findChild<ContainerIconButton *>(u"repeatReceiptButton"_s);
        auto *finish = dialog.findChild<ContainerIconButton *>(u"finishButton"_s);
        auto *notCharged = dialog.findChild<ContainerIconButton *>(u"notChargedButton"_s);
        QVERIFY(repeat->isVisible());
        QVERIFY(finish->isVisible());
        QVERIFY(notCharged->isVisible());
        QVERIFY(!dialog.findChild<ContainerIconButton *>(u"cancelButton"_s)->isVisible());
        // Twice the closing delay of 50 ms, so a dialog that closed by itself would have done so
        // by now.
        QTest::qWait(100);
        QCOMPARE(finished.size(), 0); // waits for the cashier

        QTest::mouseClick(repeat, Qt::LeftButton);
        QTRY_COMPARE(rig.count(u"zvtReceiptCopy"_s), 1);
        // Paying by card again shows the question again instead of charging the card.
        rig.bloc->add(StartCardPayment{std::nullopt, false});
        QTRY_VERIFY(rig.state().request<ShowCardDialog>());
        // Still the one payment from the start of the sale; the second attempt sent none to the
        // terminal.
        QCOMPARE(rig.count(u"zvtPayment 30.00"_s), 1);

        QTest::mouseClick(charged ? finish : notCharged, Qt::LeftButton);
        QVERIFY(finished.wait(2000));
        QCOMPARE(finished.at(0).at(0).value<std::optional<CardPaymentResult>>(),
                 std::optional(charged ? CardPaymentResult::success : CardPaymentResult::cancelled));
        if (charged) {
            QTRY_COMPARE(rig.cash->ended.size(), 1);
        } else {
            // Nothing is booked, and the open question is settled. The same event that only
            // brought the question back before now reaches the terminal, which raises the payment
            // count from 1 to 2.
            QCOMPARE(rig.cash->ended.size(), 0);
            rig.bloc->add(StartCardPayment{std::nullopt, false}); // now a new payment starts
            QTRY_COMPARE(rig.count(u"zvtPayment 30.00"_s), 2);
        }
    }

    // An approval without completion counts as paid: the dialog closes and the sale is booked as
    // after a normal success. Only the line below the status differs, as it shows the terminal's
    // own text.
    void cardApprovedWithoutCompletionSaysSo()
    {
        PosPaymentRig rig(true);
        QVERIFY(rig.startCardSale());
        CardPaymentDialog dialog(*rig.bloc, 30, std::chrono::milliseconds(50));
        dialog.show();
        QSignalSpy finished(&dialog, &CardPaymentDialog::finished);
        rig.terminal->callbacks.onPaymentApprovedWithoutCompletion(u"Das Terminal hat die Zahlung genehmigt."_s);
        QCOMPARE(tillDialogText(&dialog, u"statusLabel"_s), u"Zahlung erfolgreich!"_s);
        QCOMPARE(tillDialogText(&dialog, u"subtextLabel"_s), u"Das Terminal hat die Zahlung genehmigt."_s);
        QVERIFY(finished.wait(2000));
        QTRY_COMPARE(rig.cash->ended.size(), 1);
    }

    // Signs in and fills the sale step by step, because the connection has to drop before the
    // payment starts.
    void cardOffersFinishingByHandWhenTheTerminalDropped()
    {
        PosPaymentRig rig(true);
        QVERIFY(rig.signIn());
        QVERIFY(rig.fill({PosPaymentRig::line(u"Akku"_s, 30, 19)}));
        rig.terminal->callbacks.onConnectionLost();
        // The payment must not start before the till has noticed the loss, since that is what
        // makes it connect again.
        QTRY_COMPARE(rig.state().zvtStatus, std::optional(ZvtStatus::unavailable));
        // The payment connects to the terminal again first; it is still out of reach.
        rig.script->failWith(u"zvtConnect"_s, std::runtime_error("Connection refused"));
        rig.bloc->add(StartCardPayment{std::nullopt, false});
        QTRY_VERIFY(rig.state().request<ShowCardDialog>());
        // One connection from before the loss and one failed attempt by the payment. The card
        // dialog is requested all the same, though no payment was sent to the terminal.
        QCOMPARE(rig.count(u"zvtConnect"_s), 2);
        QCOMPARE(rig.count(u"zvtPayment"_s), 0);
        CardPaymentDialog dialog(*rig.bloc, 30);
        dialog.show();
        // The rig has a terminal, but it cannot be reached, so the cashier gets the same way out
        // as on a till without one.
        QVERIFY(dialog.findChild<ContainerIconButton *>(u"finishButton"_s)->isVisible());
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so its moc output has to be included after
// it, as done below.
MORVANTIS_TEST(TillPaymentDialogsTest)
#include "till_payment_dialogs_test.moc"
