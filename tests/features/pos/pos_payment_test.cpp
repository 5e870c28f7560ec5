/*
 * Checks how the till bloc takes a payment from the event to the booked receipt, with fakes in
 * place of the backend, the printer and the card terminal. A test builds its own PosPaymentRig,
 * signs in, fills the cart and adds a payment event. It then reads the bloc's state, the receipts
 * the fake repository ended and the calls noted in the script. Terminal outcomes are played by
 * invoking the callbacks of the fake terminal, which exists only after signing in. Where nothing
 * more may happen, runUntilIdle comes before the count, so that a late second booking would still
 * be seen.
 */
#include <QSignalSpy>
#include <QTest>

#include "core/utils/pending_work.h"
#include "features/pos/pos_payment_rig.h"
#include "support/run_until_idle.h"
#include "support/state_recorder.h"
#include "support/test_main.h"

using namespace pos;

namespace {

// Writes the tax lines as one string, rate%:gross/net/tax with a blank between rates, so a row can
// state them whole. Five decimals tell 8.40336 from an amount rounded to 8.40.
QString posPaymentTaxLines(const Receipt &receipt)
{
    QStringList lines;
    for (const ReceiptTax &tax : receipt.taxes)
        lines << QStringLiteral("%1%:%2/%3/%4")
                     .arg(tax.taxRate)
                     .arg(tax.grossAmount, 0, 'f', 5)
                     .arg(tax.netAmount, 0, 'f', 5)
                     .arg(tax.taxAmount, 0, 'f', 5);
    return lines.join(u' ');
}

// Gross, net and tax in the same five-decimal form as the tax lines, so the two can be compared by
// eye.
QString posPaymentTotals(const Receipt &receipt)
{
    return QStringLiteral("%1/%2/%3")
        .arg(receipt.grossTotal, 0, 'f', 5)
        .arg(receipt.netTotal, 0, 'f', 5)
        .arg(receipt.taxTotal, 0, 'f', 5);
}

} // namespace

class PosPaymentTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The backend gets the tax lines and totals unrounded (but for each rate's gross), as it checks them
    // against the lines; the payments stay in cents.
    void theBackendGetsUnroundedTaxLinesAndTotals_data()
    {
        QTest::addColumn<QList<ReceiptPosition>>("cart");
        QTest::addColumn<QString>("taxLines");
        QTest::addColumn<QString>("totals");
        // 10 / 1.19 = 8.40336 and 5 / 1.07 = 4.67290, together 13.07626 net; the tax is the rest
        // of 15.
        QTest::newRow("19 % and 7 %") << QList<ReceiptPosition>{PosPaymentRig::line(QStringLiteral("Kabel"), 10, 19),
                                                                PosPaymentRig::line(QStringLiteral("Buch"), 5, 7)}
                                      << "19%:10.00000/8.40336/1.59664 7%:5.00000/4.67290/0.32710"
                                      << "15.00000/13.07626/1.92374";
        // In cents the net would be 0.10, which a backend checking the lines refuses.
        QTest::newRow("a few cents at both rates")
            << QList<ReceiptPosition>{PosPaymentRig::line(QStringLiteral("Schraube"), 0.03, 19),
                                      PosPaymentRig::line(QStringLiteral("Unterlegscheibe"), 0.07, 7)}
            << "19%:0.03000/0.02521/0.00479 7%:0.07000/0.06542/0.00458"
            << "0.10000/0.09063/0.00937";
        // The three lines at 19 % are not next to each other and still make one tax line: 0.33 /
        // 1.19 = 0.27731. Rounding each line first would give 3 × 0.09 = 0.27.
        QTest::newRow("one rate's lines summed before rounding")
            << QList<ReceiptPosition>{PosPaymentRig::line(QStringLiteral("A"), 0.11, 19),
                                      PosPaymentRig::line(QStringLiteral("B"), 1.10, 7),
                                      PosPaymentRig::line(QStringLiteral("C"), 0.11, 19),
                                      PosPaymentRig::line(QStringLiteral("D"), 0.11, 19)}
            << "19%:0.33000/0.27731/0.05269 7%:1.10000/1.02804/0.07196"
            << "1.43000/1.30535/0.12465";
        // At 0 % net equals gross, and the rate still gets its own tax line instead of being left
        // out.
        QTest::newRow("margin scheme at 0 %")
            << QList<ReceiptPosition>{PosPaymentRig::line(QStringLiteral("Gebrauchtgerät"), 199.99, 0)}
            << "0%:199.99000/199.99000/0.00000"
            << "199.99000/199.99000/0.00000";
    }
    void theBackendGetsUnroundedTaxLinesAndTotals()
    {
        QFETCH(QList<ReceiptPosition>, cart);
        QFETCH(QString, taxLines);
        QFETCH(QString, totals);
        PosPaymentRig rig;
        QVERIFY(rig.signIn());
        QVERIFY(rig.fill(cart));
        // The payment has to make the cart's total, or the till refuses it before anything is
        // booked.
        double gross = 0;
        for (const ReceiptPosition &position : cart)
            gross += position.totalPrice;
        rig.bloc->add(PayReceipt{{PosPaymentRig::payment(ReceiptPayment::cash, gross)}, 50});
        QTRY_COMPARE(rig.cash->ended.size(), 1);
        const Receipt &ended = rig.cash->ended.first();
        QCOMPARE(posPaymentTaxLines(ended), taxLines);
        QCOMPARE(posPaymentTotals(ended), totals);
        // Handed on as entered; in the 199.99 € row it is even below the total.
        QCOMPARE(ended.given, 50.0);
        QCOMPARE(ended.payments.size(), 1);
        // The rig's payment carries no receipt number, so the till has to fill in that of the
        // transaction.
        QCOMPARE(ended.payments.first().receiptNumber, ended.receiptNumber);
    }

    void cashPaymentFinishesPrintsAndResetsTheTill()
    {
        PosPaymentRig rig;
        QVERIFY(rig.signIn());
        QVERIFY(rig.fill({PosPaymentRig::line(QStringLiteral("Kabel"), 10, 19)}));
        // Leaves the parts tab first, so that the return to it after the sale can be told from
        // never having left.
        rig.bloc->add(ChangePosTab{false});
        QTRY_VERIFY(rig.state().boughtDevices.has_value());
        // Starts before the payment, because PaymentCompleted belongs to a passing state which the
        // reset of the till soon replaces.
        StateRecorder recorder(*rig.bloc);
        rig.bloc->add(PayReceipt{{PosPaymentRig::payment(ReceiptPayment::cash, 10)}, 20});
        // An empty cart together with loaded parts marks the end of the reset, after the booking
        // and the printing.
        QTRY_VERIFY(rig.state().parts.has_value() && rig.state().receiptPositions.isEmpty());
        QCOMPARE(rig.count(QStringLiteral("printReceipt R-1 kick")), 1);
        QVERIFY(!rig.state().activeTransaction);
        QVERIFY(rig.state().partTab);
        QCOMPARE(rig.state().partQuery, QString());
        // A till without a terminal: the sale says nothing of one.
        QCOMPARE(rig.state().zvtStatus, std::optional<ZvtStatus>());
        // Points into the states kept by the recorder, so it stays usable after the loop although
        // the bloc has moved on.
        const PaymentCompleted *completed = nullptr;
        for (const PosState &emitted : std::as_const(recorder.states))
            if (const auto *request = emitted.request<PaymentCompleted>())
                completed = request;
        QVERIFY(completed);
        // The 10 € were paid in cash and nothing by card. The 20 € handed over do not count here.
        QCOMPARE(completed->splitPaymentResult, (SplitPaymentResult{10, 0}));
        QCOMPARE(completed->receipt.transactionState, QStringLiteral("FINISHED"));
    }

    void piecesOfNonSerialPartsAreAssigned_data()
    {
        QTest::addColumn<double>("quantity");
        QTest::addColumn<int>("stock");
        QTest::addColumn<int>("asked");
        QTest::addColumn<bool>("booked");
        QTest::addColumn<QString>("message");
        QTest::newRow("enough pieces") << 2.0 << 5 << 2 << true << "";
        QTest::newRow("one piece short") << 2.0 << 1 << 2 << false << "Nicht genügend Teile verfügbar!";
        // 1.5 is cut to 1 piece and not rounded up to 2.
        QTest::newRow("a fraction asks for whole pieces") << 1.5 << 3 << 1 << true << "";
        // A stock of −1 is no amount; it marks the row whose lookup is made to fail.
        QTest::newRow("stock lookup fails") << 1.0 << -1 << 1 << false << "Lager nicht erreichbar";
    }
    void piecesOfNonSerialPartsAreAssigned()
    {
        QFETCH(double, quantity);
        QFETCH(int, stock);
        QFETCH(int, asked);
        QFETCH(bool, booked);
        QFETCH(QString, message);
        PosPaymentRig rig;
        // The pieces the fake can hand out. The count on the part itself stays at 10, so a
        // shortage shows up in the lookup at payment and not earlier.
        rig.parts->unusedPieces.insert(QStringLiteral("CBL-1"), stock);
        if (stock < 0)
            rig.script->failWith(QStringLiteral("listIndividualParts"), std::runtime_error("Lager nicht erreichbar"));
        Part cable;
        cable.partNumber = QStringLiteral("CBL-1");
        cable.availableCount = 10;
        ReceiptPosition position = PosPaymentRig::line(QStringLiteral("Kabel"), 4, 19, quantity);
        position.part = cable;
        QVERIFY(rig.signIn());
        QVERIFY(rig.fill({position}));
        // Pays the line's total exactly, 4 € times the quantity, so 1.5 pieces cost 6 €. A refusal
        // can then come from the pieces alone.
        rig.bloc->add(PayReceipt{{PosPaymentRig::payment(ReceiptPayment::cash, position.totalPrice)}, 10});
        QTRY_COMPARE(rig.count(QStringLiteral("listIndividualParts")), 1);
        // The script's entry ends with the number of pieces asked for, which checks the
        // whole-number rule apart from the result.
        QCOMPARE(rig.count(QStringLiteral("listIndividualParts CBL-1 unused %1").arg(asked)), 1);
        if (booked) {
            QTRY_COMPARE(rig.cash->ended.size(), 1);
            QCOMPARE(rig.cash->ended.first().positions.first().individualParts.size(), asked);
        } else {
            QTRY_COMPARE(rig.state().status, PosStatus::error);
            QVERIFY(rig.state().message->contains(message));
            QCOMPARE(rig.state().receiptPositions.size(), 1);
            // Lets anything still queued run, so the zero below means that no booking follows
            // later either.
            runUntilIdle();
            QCOMPARE(rig.count(QStringLiteral("endTransaction")), 0);
            QVERIFY(rig.state().activeTransaction);
        }
    }

    void paymentsThatDoNotMakeTheTotalAreRefused()
    {
        PosPaymentRig rig;
        QVERIFY(rig.signIn());
        QVERIFY(rig.fill({PosPaymentRig::line(QStringLiteral("Kabel"), 10, 19)}));
        // One cent short is enough for a refusal, and the backend is not asked at all.
        rig.bloc->add(PayReceipt{{PosPaymentRig::payment(ReceiptPayment::cash, 9.99)}, 9.99});
        QTRY_COMPARE(rig.state().status, PosStatus::error);
        QCOMPARE(rig.state().message,
                 QStringLiteral("Die Zahlungen (9,99 €) ergeben nicht die Summe des Belegs (10,00 €)."));
        QCOMPARE(rig.count(QStringLiteral("endTransaction")), 0);
    }

    void twoQuickPaysEndOneTransaction()
    {
        PosPaymentRig rig;
        QVERIFY(rig.signIn());
        QVERIFY(rig.fill({PosPaymentRig::line(QStringLiteral("Kabel"), 10, 19)}));
        const PayReceipt pay{{PosPaymentRig::payment(ReceiptPayment::cash, 10)}, 10};
        // Both events are added without the event loop running in between, so the second one
        // arrives while the first sale is still being booked.
        rig.bloc->add(pay);
        rig.bloc->add(pay);
        QTRY_VERIFY(rig.state().receiptPositions.isEmpty() && rig.state().parts.has_value());
        // The cart is already empty here; a second booking still under way would need this time to
        // show.
        runUntilIdle();
        QCOMPARE(rig.count(QStringLiteral("endTransaction")), 1);
    }

    void aFailedFinishKeepsTheCartAndPayingAgainBooks()
    {
        PosPaymentRig rig;
        QVERIFY(rig.signIn());
        QVERIFY(rig.fill({PosPaymentRig::line(QStringLiteral("Kabel"), 10, 19)}));
        // Fails until succeed is called, so the first attempt cannot get through by a repetition
        // of its own.
        rig.script->failWith(QStringLiteral("endTransaction"), UnknownError(500, QStringLiteral("kaputt")));
        const PayReceipt pay{{PosPaymentRig::payment(ReceiptPayment::cash, 10)}, 10};
        rig.bloc->add(pay);
        QTRY_COMPARE(rig.state().status, PosStatus::error);
        QVERIFY(rig.state().message->contains(QStringLiteral("kaputt")));
        QCOMPARE(rig.state().receiptPositions.size(), 1);
        // The transaction stays open under its number, which is what lets the next payment finish
        // the same one.
        QCOMPARE(rig.state().activeTransaction->receiptNumber, QStringLiteral("R-1"));
        // Nothing is printed for a sale that is not booked.
        QCOMPARE(rig.count(QStringLiteral("printReceipt")), 0);

        rig.script->succeed(QStringLiteral("endTransaction"));
        rig.bloc->add(pay);
        QTRY_COMPARE(rig.cash->ended.size(), 1);
        QCOMPARE(rig.cash->ended.first().receiptNumber, QStringLiteral("R-1"));
        QTRY_VERIFY(rig.state().receiptPositions.isEmpty());
    }

    void aFailedPrintIsShownAndTheSaleStaysBooked()
    {
        PosPaymentRig rig;
        QVERIFY(rig.signIn());
        QVERIFY(rig.fill({PosPaymentRig::line(QStringLiteral("Kabel"), 10, 19)}));
        // Printing comes after the booking, so this failure must not undo the sale or keep the
        // cart.
        rig.script->failWith(QStringLiteral("printReceipt"), std::runtime_error("Drucker offline"));
        StateRecorder recorder(*rig.bloc);
        rig.bloc->add(PayReceipt{{PosPaymentRig::payment(ReceiptPayment::cash, 10)}, 10});
        QTRY_VERIFY(rig.state().receiptPositions.isEmpty() && rig.state().parts.has_value());
        QCOMPARE(rig.cash->ended.size(), 1);
        QVERIFY(!rig.state().activeTransaction);
        // The error passes by while the till resets for the next sale, so it is looked up among
        // the recorded states; the last one found counts.
        std::optional<QString> shown;
        for (const PosState &emitted : std::as_const(recorder.states))
            if (emitted.status == PosStatus::error)
                shown = emitted.message;
        QVERIFY(shown);
        QVERIFY(shown->contains(QStringLiteral("Drucker offline")));
        // The message has to name the way to a copy, since the customer has no receipt for a sale
        // that is already booked.
        QVERIFY(shown->contains(QStringLiteral("Belegkopie (Kasse)")));
    }

    void anApprovedCardPaymentBooksOnce()
    {
        PosPaymentRig rig(true);
        QVERIFY(rig.signIn());
        QVERIFY(rig.fill(
            {PosPaymentRig::line(QStringLiteral("Kabel"), 10, 19), PosPaymentRig::line(QStringLiteral("Buch"), 5, 7)}));
        // Recording begins before the payment starts, because the request to show the card dialog
        // is one of the passing states.
        StateRecorder recorder(*rig.bloc);
        rig.bloc->add(StartCardPayment{});
        QTRY_COMPARE(rig.state().zvtStatus, std::optional<ZvtStatus>(ZvtStatus::waiting));
        // The terminal is asked once for the whole cart, 10 + 5 = 15.
        QCOMPARE(rig.count(QStringLiteral("zvtPayment 15.00")), 1);
        const ShowCardDialog *dialog = nullptr;
        for (const PosState &emitted : std::as_const(recorder.states))
            if (const auto *request = emitted.request<ShowCardDialog>())
                dialog = request;
        QVERIFY(dialog);
        QCOMPARE(dialog->amount, 15.0);
        QVERIFY(!rig.state().splitPayment);

        rig.terminal->callbacks.onPaymentSuccess();
        // The card dialog's own success comes too; it must not book again.
        rig.bloc->add(CardPaymentSuccess{true});
        QTRY_COMPARE(rig.cash->ended.size(), 1);
        QTRY_VERIFY(rig.state().receiptPositions.isEmpty());
        runUntilIdle();
        QCOMPARE(rig.cash->ended.size(), 1);
        const Receipt &ended = rig.cash->ended.first();
        QCOMPARE(ended.payments.size(), 1);
        QCOMPARE(ended.payments.first().paymentType, ReceiptPayment::nonCash);
        QCOMPARE(ended.payments.first().amount, 15.0);
        // The terminal is back to registered, and so ready for the next sale.
        QCOMPARE(rig.state().zvtStatus, std::optional<ZvtStatus>(ZvtStatus::registered));
    }

    void terminalOutcomesThatBookNothing_data()
    {
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<std::optional<ZvtStatus>>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("declined") << "declined" << std::optional<ZvtStatus>(ZvtStatus::paymentFailed)
                                  << "Die Karte wurde abgelehnt.";
        QTest::newRow("cancelled") << "cancelled" << std::optional<ZvtStatus>(ZvtStatus::paymentCancelled) << "";
        QTest::newRow("not acknowledged") << "refused" << std::optional<ZvtStatus>(ZvtStatus::registered)
                                          << "Das Kartenterminal hat die Zahlung nicht angenommen.";
        // A completion without an authorisation of ours in flight, as the terminal's end-of-day sends.
        QTest::newRow("end-of-day completion") << "unasked" << std::optional<ZvtStatus>(ZvtStatus::registered) << "";
    }
    void terminalOutcomesThatBookNothing()
    {
        QFETCH(QString, outcome);
        QFETCH(std::optional<ZvtStatus>, status);
        QFETCH(QString, message);
        PosPaymentRig rig(true);
        QVERIFY(rig.signIn());
        QVERIFY(rig.fill({PosPaymentRig::line(QStringLiteral("Kabel"), 10, 19)}));
        // Set before the payment starts, since the fake terminal answers as soon as it is asked.
        if (outcome == QStringLiteral("refused"))
            rig.terminal->acknowledgesPayment = false;
        // The unasked row starts no payment, so its success callback meets a till that expects
        // none.
        if (outcome != QStringLiteral("unasked")) {
            rig.bloc->add(StartCardPayment{});
            QTRY_COMPARE(rig.count(QStringLiteral("zvtPayment")), 1);
        }
        // A payment that is not acknowledged never gets to waiting, so that row must not wait for
        // it.
        if (outcome == QStringLiteral("declined") || outcome == QStringLiteral("cancelled"))
            QTRY_COMPARE(rig.state().zvtStatus, std::optional<ZvtStatus>(ZvtStatus::waiting));
        if (outcome == QStringLiteral("declined"))
            rig.terminal->callbacks.onPaymentFailed(QStringLiteral("Die Karte wurde abgelehnt."));
        else if (outcome == QStringLiteral("cancelled"))
            rig.terminal->callbacks.onPaymentCancelled();
        else if (outcome == QStringLiteral("refused"))
            QTRY_COMPARE(rig.state().status, PosStatus::error);
        else
            rig.terminal->callbacks.onPaymentSuccess();
        if (outcome != QStringLiteral("refused"))
            QTRY_COMPARE(rig.state().zvtStatus, status);
        runUntilIdle();
        // Compared again after the queue has run dry, so a status reached for a moment and then
        // replaced does not pass.
        QCOMPARE(rig.state().zvtStatus, status);
        QCOMPARE(rig.state().message.value_or(QString()), message);
        QCOMPARE(rig.count(QStringLiteral("endTransaction")), 0);
        QCOMPARE(rig.state().receiptPositions.size(), 1);
        if (outcome == QStringLiteral("refused"))
            QVERIFY(rig.state().splitPayment);
    }

    // A card payment at the terminal is pending work from its start until the till took in its outcome,
    // ended once whichever way the payment ends or when the till closes first: closing the window waits
    // for it with the till still open to hold an approval. When an approval ends it, the booking of its
    // receipt already runs, so that the window never finds nothing to wait for between the two; an
    // outcome that may have charged the card keeps the window from closing.
    void aCardPaymentAtTheTerminalIsPendingUntilItsOutcome_data()
    {
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<bool>("booking");
        // What closingRefusal has to say after the outcome; empty where the window may close.
        QTest::addColumn<QString>("refusal");
        QTest::newRow("approved") << "approved" << true << "";
        QTest::newRow("approved without completion") << "approvedWithoutCompletion" << true << "";
        QTest::newRow("declined") << "declined" << false << "";
        QTest::newRow("cancelled") << "cancelled" << false << "";
        QTest::newRow("not acknowledged") << "refused" << false << "";
        QTest::newRow("unknown") << "unknown" << false
                                 << "Das Ergebnis der Kartenzahlung über 30,00 € ist unbekannt. Bitte prüfen Sie den "
                                    "Beleg des Terminals, ob die Karte belastet wurde.";
        // 1000 cents charged on a cart of 30 € leave 20 € to pay. The till keeps the charge and
        // books nothing until the rest is settled.
        QTest::newRow("another amount") << "otherAmount" << false
                                        << "Die Karte wurde mit 10,00 € belastet; der Beleg ist noch nicht gebucht. "
                                           "Zu zahlen bleiben 20,00 €.";
        QTest::newRow("till closed first") << "closed" << false << "";
    }
    void aCardPaymentAtTheTerminalIsPendingUntilItsOutcome()
    {
        QFETCH(QString, outcome);
        QFETCH(bool, booking);
        QFETCH(QString, refusal);
        // The entries are recognised by these texts, which have to match the till's wording
        // exactly.
        const QString paying = QStringLiteral("Kartenzahlung am EC-Terminal läuft");
        const QString bookingWork = QStringLiteral("Beleg wird gebucht");
        const auto runningWrites = [](const QString &what) {
            int found = 0;
            for (const PendingEntry &entry : PendingWork::instance().running())
                found += entry.kind == PendingKind::write && entry.what == what ? 1 : 0;
            return found;
        };
        int ended = 0;
        bool bookingAtEnd = false;
        // Declared after the two values the handler writes to, so it is destroyed before them and
        // takes the connection with it. PendingWork is a shared instance that outlives this test.
        QObject context;
        QObject::connect(&PendingWork::instance(), &PendingWork::ended, &context, [&](const PendingEntry &entry) {
            if (entry.kind != PendingKind::write || entry.what != paying)
                return;
            ++ended;
            // Looked up inside the signal, at the very moment the payment's entry ends. Checked
            // later, a gap between the two entries could go unnoticed.
            bookingAtEnd = runningWrites(bookingWork) > 0;
        });

        PosPaymentRig rig(true);
        QVERIFY(rig.signIn());
        QVERIFY(rig.fill({PosPaymentRig::line(QStringLiteral("Akku"), 30, 19)}));
        // Can be set only after signing in, because the factory creates the terminal then.
        rig.terminal->acknowledgesPayment = outcome != QStringLiteral("refused");
        rig.bloc->add(StartCardPayment{});
        QCOMPARE(runningWrites(paying), 1); // from the start, before the terminal took it
        if (outcome == QStringLiteral("refused")) {
            QTRY_COMPARE(rig.state().status, PosStatus::error);
        } else {
            // The fake has taken the payment. The approval that follows is not yet an outcome, and
            // even a decline or a cancellation may come after it.
            QTRY_COMPARE(rig.state().zvtStatus, std::optional<ZvtStatus>(ZvtStatus::waiting));
            rig.terminal->callbacks.onPaymentApproved(); // the completion is still to come
            QCOMPARE(ended, 0);
            QCOMPARE(runningWrites(paying), 1);
        }

        // The rig keeps the terminal alive, so its callbacks can still be invoked after the bloc
        // was closed.
        const ZvtCallbacks &terminal = rig.terminal->callbacks;
        if (outcome == QStringLiteral("approved"))
            terminal.onPaymentSuccess();
        else if (outcome == QStringLiteral("approvedWithoutCompletion"))
            terminal.onPaymentApprovedWithoutCompletion(
                QStringLiteral("Das Terminal hat die Zahlung genehmigt; der Abschluss kam nicht mehr an."));
        else if (outcome == QStringLiteral("declined"))
            terminal.onPaymentFailed(QStringLiteral("Die Karte wurde abgelehnt."));
        else if (outcome == QStringLiteral("cancelled"))
            terminal.onPaymentCancelled();
        else if (outcome == QStringLiteral("unknown"))
            terminal.onPaymentUnknown(
                QStringLiteral("Die Verbindung zum Terminal ist während der Zahlung abgebrochen."));
        else if (outcome == QStringLiteral("otherAmount"))
            terminal.onPaymentApprovedOtherAmount(1000, 17,
                                                  QStringLiteral("Das Terminal hat 10,00 € genehmigt statt 30,00 €."));
        else if (outcome == QStringLiteral("closed"))
            rig.bloc->close();
        // Compared without waiting: the entry has to end within the callback or the close itself,
        // not at some later turn of the event loop.
        QCOMPARE(ended, 1);
        QCOMPARE(bookingAtEnd, booking);
        QCOMPARE(runningWrites(paying), 0);
        runUntilIdle();
        if (outcome == QStringLiteral("closed")) {
            // The closed till takes in no outcome.
            terminal.onPaymentSuccess();
            runUntilIdle();
            QCOMPARE(rig.count(QStringLiteral("endTransaction")), 0);
        } else {
            QCOMPARE(rig.bloc->closingRefusal().value_or(QString()), refusal);
            QCOMPARE(rig.cash->ended.size(), booking ? 1 : 0);
        }
        QCOMPARE(runningWrites(bookingWork), 0);
        // Destroying the bloc must not end the same entry a second time, which the last check
        // confirms.
        rig.bloc.reset();
        runUntilIdle();
        QCOMPARE(ended, 1);
    }

    void aRetryAfterAFailedFinishDoesNotChargeTheCardAgain()
    {
        PosPaymentRig rig(true);
        QVERIFY(rig.signIn());
        QVERIFY(rig.fill({PosPaymentRig::line(QStringLiteral("Kabel"), 10, 19)}));
        // The approval comes through but the booking fails, so the card is charged for a receipt
        // that is still open.
        rig.script->failWith(QStringLiteral("endTransaction"), UnknownError(500, QStringLiteral("kaputt")));
        rig.bloc->add(StartCardPayment{});
        QTRY_COMPARE(rig.state().zvtStatus, std::optional<ZvtStatus>(ZvtStatus::waiting));
        rig.terminal->callbacks.onPaymentSuccess();
        QTRY_COMPARE(rig.state().status, PosStatus::error);
        QCOMPARE(rig.state().receiptPositions.size(), 1);

        rig.script->succeed(QStringLiteral("endTransaction"));
        // Asks for a card payment as before. The till uses the one it holds, and the count of
        // zvtPayment stays at 1.
        rig.bloc->add(StartCardPayment{});
        QTRY_COMPARE(rig.cash->ended.size(), 1);
        QCOMPARE(rig.count(QStringLiteral("zvtPayment")), 1);
        QCOMPARE(rig.cash->ended.first().payments.first().paymentType, ReceiptPayment::nonCash);
    }

    // The terminal charged 50,00 € for a cart of 30,00 € and gave no number to reverse it by: nothing is
    // booked with cash paid out on the card, the till cannot reverse it itself, and once the cashier
    // reversed it at the terminal by hand it is no longer held, its note says so, and the cart is paid
    // anew. The charge is noted with the transaction the moment the terminal approves.
    void aChargeBeyondTheCartWithoutTheTerminalsNumberIsSettledByHand()
    {
        PosPaymentRig rig(true);
        QVERIFY(rig.startCardSale());
        // 5000 is in cents. The empty second argument is the missing number that a reversal from
        // the till would need.
        rig.terminal->callbacks.onPaymentApprovedOtherAmount(
            5000, std::nullopt, QStringLiteral("Das Terminal hat 50,00 € genehmigt statt 30,00 €."));
        // The held amount is there at once, while the note with the transaction is written
        // asynchronously and has to be waited for.
        QCOMPARE(rig.state().heldCardCents(), 5000);
        QTRY_COMPARE(rig.count(QStringLiteral("noteHeldCardPayments R-1")), 1);

        ReceiptPaymentData cash;
        cash.receiptNumber = QStringLiteral("R-1");
        cash.paymentType = ReceiptPayment::cash;
        // 50 on the card and −20 in cash would make the 30 € of the receipt, so the sum alone is
        // no reason to refuse. The till must do so because the charge exceeds the cart.
        cash.amount = -20;
        rig.bloc->add(PayReceipt{{ReceiptPayment(cash)}, -20, true});
        QTRY_COMPARE(rig.state().status, PosStatus::error);
        QCOMPARE(*rig.state().message,
                 QStringLiteral("Die Karte wurde mit 50,00 € belastet; der Beleg ist noch nicht gebucht. Der Betrag "
                                "übersteigt den Beleg über 30,00 €; bitte stornieren Sie die Zahlung am Terminal."));
        rig.bloc->add(ReverseCardPayment{});
        QTRY_COMPARE(*rig.state().message, QStringLiteral("Die Zahlung kann nur am Terminal selbst storniert werden."));
        runUntilIdle();
        // Neither a booking nor a reversal may have reached the fakes, and the charge stays held
        // until someone settles it.
        QCOMPARE(rig.count(QStringLiteral("endTransaction")), 0);
        QCOMPARE(rig.count(QStringLiteral("zvtReversal")), 0);
        QCOMPARE(rig.state().heldCardCents(), 5000);

        // Takes the cashier's word for the reversal. The hold ends immediately, and a second note
        // replaces what the first one said about the charge.
        rig.bloc->add(HeldCardReversedByHand{});
        QCOMPARE(rig.state().heldCardCents(), 0);
        QTRY_COMPARE(rig.count(QStringLiteral("noteHeldCardPayments R-1")), 2);
        cash.amount = 30;
        rig.bloc->add(PayReceipt{{ReceiptPayment(cash)}, 30});
        QTRY_COMPARE(rig.cash->ended.size(), 1);
        QCOMPARE(rig.cash->ended.first().payments.size(), 1);
        QCOMPARE(rig.cash->ended.first().payments.first().paymentType, ReceiptPayment::cash);
        // The new payment finishes the transaction that was open all along; it is not cancelled to
        // start afresh.
        QCOMPARE(rig.count(QStringLiteral("cancelTransaction")), 0);
    }

    void withoutTerminalTheDialogFinishesByHandOnce()
    {
        PosPaymentRig rig;
        QVERIFY(rig.signIn());
        QVERIFY(rig.fill({PosPaymentRig::line(QStringLiteral("Kabel"), 12.5, 19)}));
        rig.bloc->add(StartCardPayment{});
        // With no terminal to ask, the till requests the dialog and waits for the cashier to
        // confirm the payment.
        QTRY_VERIFY(rig.state().request<ShowCardDialog>());
        QCOMPARE(rig.state().request<ShowCardDialog>()->amount, 12.5);
        // Confirmed twice in a row, as a double press would do. The first one books, and the
        // second must find nothing left to pay.
        rig.bloc->add(CardPaymentSuccess{true});
        rig.bloc->add(CardPaymentSuccess{true});
        QTRY_COMPARE(rig.cash->ended.size(), 1);
        runUntilIdle();
        QCOMPARE(rig.cash->ended.size(), 1);
        QCOMPARE(rig.cash->ended.first().payments.first().amount, 12.5);
    }

    void aSplitPaymentBooksBothSharesOnce()
    {
        PosPaymentRig rig(true);
        QVERIFY(rig.signIn());
        QVERIFY(rig.fill({PosPaymentRig::line(QStringLiteral("Kabel"), 15, 19)}));
        // A card share of 5 € out of 15 €, started unattended, so the bloc must not ask for the
        // card dialog.
        rig.bloc->add(StartCardPayment{5.0, true});
        QTRY_COMPARE(rig.state().zvtStatus, std::optional<ZvtStatus>(ZvtStatus::waiting));
        QVERIFY(!rig.state().request<ShowCardDialog>());
        rig.terminal->callbacks.onPaymentSuccess();
        // The approval of a share books nothing. The status stays at successful until both shares
        // arrive together.
        QTRY_COMPARE(rig.state().zvtStatus, std::optional<ZvtStatus>(ZvtStatus::paymentSuccessful));
        runUntilIdle();
        QCOMPARE(rig.count(QStringLiteral("endTransaction")), 0);
        QVERIFY(rig.state().splitPayment);
        // 5 € by card and 10 € in cash make the 15 € of the cart. The terminal has already
        // approved the card share, and 25 is what was handed over.
        rig.bloc->add(PayReceipt{
            {PosPaymentRig::payment(ReceiptPayment::nonCash, 5), PosPaymentRig::payment(ReceiptPayment::cash, 10)},
            25});
        QTRY_COMPARE(rig.cash->ended.size(), 1);
        QTRY_VERIFY(rig.state().receiptPositions.isEmpty());
        QCOMPARE(rig.cash->ended.first().payments.size(), 2);
    }
};

MORVANTIS_GUILESS_TEST(PosPaymentTest)
#include "pos_payment_test.moc"
