#include <QSignalSpy>
#include <QTest>

#include "features/pos/pos_payment_rig.h"
#include "support/run_until_idle.h"
#include "support/state_recorder.h"
#include "support/test_main.h"

using namespace pos;

namespace {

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
        QTest::newRow("one rate's lines summed before rounding")
            << QList<ReceiptPosition>{PosPaymentRig::line(QStringLiteral("A"), 0.11, 19),
                                      PosPaymentRig::line(QStringLiteral("B"), 1.10, 7),
                                      PosPaymentRig::line(QStringLiteral("C"), 0.11, 19),
                                      PosPaymentRig::line(QStringLiteral("D"), 0.11, 19)}
            << "19%:0.33000/0.27731/0.05269 7%:1.10000/1.02804/0.07196"
            << "1.43000/1.30535/0.12465";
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
        double gross = 0;
        for (const ReceiptPosition &position : cart)
            gross += position.totalPrice;
        rig.bloc->add(PayReceipt{{PosPaymentRig::payment(ReceiptPayment::cash, gross)}, 50});
        QTRY_COMPARE(rig.cash->ended.size(), 1);
        const Receipt &ended = rig.cash->ended.first();
        QCOMPARE(posPaymentTaxLines(ended), taxLines);
        QCOMPARE(posPaymentTotals(ended), totals);
        QCOMPARE(ended.given, 50.0);
        QCOMPARE(ended.payments.size(), 1);
        QCOMPARE(ended.payments.first().receiptNumber, ended.receiptNumber);
    }

    void cashPaymentFinishesPrintsAndResetsTheTill()
    {
        PosPaymentRig rig;
        QVERIFY(rig.signIn());
        QVERIFY(rig.fill({PosPaymentRig::line(QStringLiteral("Kabel"), 10, 19)}));
        rig.bloc->add(ChangePosTab{false});
        QTRY_VERIFY(rig.state().boughtDevices.has_value());
        StateRecorder recorder(*rig.bloc);
        rig.bloc->add(PayReceipt{{PosPaymentRig::payment(ReceiptPayment::cash, 10)}, 20});
        QTRY_VERIFY(rig.state().parts.has_value() && rig.state().receiptPositions.isEmpty());
        QCOMPARE(rig.count(QStringLiteral("printReceipt R-1 kick")), 1);
        QVERIFY(!rig.state().activeTransaction);
        QVERIFY(rig.state().partTab);
        QCOMPARE(rig.state().partQuery, QString());
        QCOMPARE(rig.state().zvtStatus, std::optional<ZvtStatus>(ZvtStatus::registered));
        const PaymentCompleted *completed = nullptr;
        for (const PosState &emitted : std::as_const(recorder.states))
            if (const auto *request = emitted.request<PaymentCompleted>())
                completed = request;
        QVERIFY(completed);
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
        QTest::newRow("a fraction asks for whole pieces") << 1.5 << 3 << 1 << true << "";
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
        rig.bloc->add(PayReceipt{{PosPaymentRig::payment(ReceiptPayment::cash, position.totalPrice)}, 10});
        QTRY_COMPARE(rig.count(QStringLiteral("listIndividualParts")), 1);
        QCOMPARE(rig.count(QStringLiteral("listIndividualParts CBL-1 unused %1").arg(asked)), 1);
        if (booked) {
            QTRY_COMPARE(rig.cash->ended.size(), 1);
            QCOMPARE(rig.cash->ended.first().positions.first().individualParts.size(), asked);
        } else {
            QTRY_COMPARE(rig.state().status, PosStatus::error);
            QVERIFY(rig.state().message->contains(message));
            QCOMPARE(rig.state().receiptPositions.size(), 1);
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
        rig.bloc->add(pay);
        rig.bloc->add(pay);
        QTRY_VERIFY(rig.state().receiptPositions.isEmpty() && rig.state().parts.has_value());
        runUntilIdle();
        QCOMPARE(rig.count(QStringLiteral("endTransaction")), 1);
    }

    void aFailedFinishKeepsTheCartAndPayingAgainBooks()
    {
        PosPaymentRig rig;
        QVERIFY(rig.signIn());
        QVERIFY(rig.fill({PosPaymentRig::line(QStringLiteral("Kabel"), 10, 19)}));
        rig.script->failWith(QStringLiteral("endTransaction"), UnknownError(500, QStringLiteral("kaputt")));
        const PayReceipt pay{{PosPaymentRig::payment(ReceiptPayment::cash, 10)}, 10};
        rig.bloc->add(pay);
        QTRY_COMPARE(rig.state().status, PosStatus::error);
        QVERIFY(rig.state().message->contains(QStringLiteral("kaputt")));
        QCOMPARE(rig.state().receiptPositions.size(), 1);
        QCOMPARE(rig.state().activeTransaction->receiptNumber, QStringLiteral("R-1"));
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
        rig.script->failWith(QStringLiteral("printReceipt"), std::runtime_error("Drucker offline"));
        StateRecorder recorder(*rig.bloc);
        rig.bloc->add(PayReceipt{{PosPaymentRig::payment(ReceiptPayment::cash, 10)}, 10});
        QTRY_VERIFY(rig.state().receiptPositions.isEmpty() && rig.state().parts.has_value());
        QCOMPARE(rig.cash->ended.size(), 1);
        QVERIFY(!rig.state().activeTransaction);
        std::optional<QString> shown;
        for (const PosState &emitted : std::as_const(recorder.states))
            if (emitted.status == PosStatus::error)
                shown = emitted.message;
        QVERIFY(shown);
        QVERIFY(shown->contains(QStringLiteral("Drucker offline")));
        QVERIFY(shown->contains(QStringLiteral("Belegkopie (Kasse)")));
    }

    void anApprovedCardPaymentBooksOnce()
    {
        PosPaymentRig rig(true);
        QVERIFY(rig.signIn());
        QVERIFY(rig.fill(
            {PosPaymentRig::line(QStringLiteral("Kabel"), 10, 19), PosPaymentRig::line(QStringLiteral("Buch"), 5, 7)}));
        StateRecorder recorder(*rig.bloc);
        rig.bloc->add(StartCardPayment{});
        QTRY_COMPARE(rig.state().zvtStatus, std::optional<ZvtStatus>(ZvtStatus::waiting));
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
        if (outcome == QStringLiteral("refused"))
            rig.terminal->acknowledgesPayment = false;
        if (outcome != QStringLiteral("unasked")) {
            rig.bloc->add(StartCardPayment{});
            QTRY_COMPARE(rig.count(QStringLiteral("zvtPayment")), 1);
        }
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
        QCOMPARE(rig.state().zvtStatus, status);
        QCOMPARE(rig.state().message.value_or(QString()), message);
        QCOMPARE(rig.count(QStringLiteral("endTransaction")), 0);
        QCOMPARE(rig.state().receiptPositions.size(), 1);
        if (outcome == QStringLiteral("refused"))
            QVERIFY(rig.state().splitPayment);
    }

    void aRetryAfterAFailedFinishDoesNotChargeTheCardAgain()
    {
        PosPaymentRig rig(true);
        QVERIFY(rig.signIn());
        QVERIFY(rig.fill({PosPaymentRig::line(QStringLiteral("Kabel"), 10, 19)}));
        rig.script->failWith(QStringLiteral("endTransaction"), UnknownError(500, QStringLiteral("kaputt")));
        rig.bloc->add(StartCardPayment{});
        QTRY_COMPARE(rig.state().zvtStatus, std::optional<ZvtStatus>(ZvtStatus::waiting));
        rig.terminal->callbacks.onPaymentSuccess();
        QTRY_COMPARE(rig.state().status, PosStatus::error);
        QCOMPARE(rig.state().receiptPositions.size(), 1);

        rig.script->succeed(QStringLiteral("endTransaction"));
        rig.bloc->add(StartCardPayment{});
        QTRY_COMPARE(rig.cash->ended.size(), 1);
        QCOMPARE(rig.count(QStringLiteral("zvtPayment")), 1);
        QCOMPARE(rig.cash->ended.first().payments.first().paymentType, ReceiptPayment::nonCash);
    }

    void withoutTerminalTheDialogFinishesByHandOnce()
    {
        PosPaymentRig rig;
        QVERIFY(rig.signIn());
        QVERIFY(rig.fill({PosPaymentRig::line(QStringLiteral("Kabel"), 12.5, 19)}));
        rig.bloc->add(StartCardPayment{});
        QTRY_VERIFY(rig.state().request<ShowCardDialog>());
        QCOMPARE(rig.state().request<ShowCardDialog>()->amount, 12.5);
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
        rig.bloc->add(StartCardPayment{5.0, true});
        QTRY_COMPARE(rig.state().zvtStatus, std::optional<ZvtStatus>(ZvtStatus::waiting));
        QVERIFY(!rig.state().request<ShowCardDialog>());
        rig.terminal->callbacks.onPaymentSuccess();
        QTRY_COMPARE(rig.state().zvtStatus, std::optional<ZvtStatus>(ZvtStatus::paymentSuccessful));
        runUntilIdle();
        QCOMPARE(rig.count(QStringLiteral("endTransaction")), 0);
        QVERIFY(rig.state().splitPayment);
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
