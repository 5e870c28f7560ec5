// The till page against the test backend, a receipt printer double and the card terminal double, as a
// cashier meets a card charge that is not booked yet: a receipt the backend refuses after the card was
// charged, a terminal that charges another amount than asked, a day with both that ends in a daily
// closing, and leaving the page with a sale in the cart.

#include <algorithm>

#include <QAbstractButton>
#include <QLabel>
#include <QMenu>
#include <QTest>

#include "components/custom_dialog.h"
#include "components/unsaved_changes.h"
#include "core/bloc/bloc_base.h"
#include "features/pos/screens/pos_listener.h"
#include "features/pos/screens/pos_screen.h"
#include "features/pos/till_page_fixture.h"
#include "features/pos/till_screen_rig.h"
#include "support/escpos_test_printer.h"
#include "support/run_until_idle.h"
#include "support/test_main.h"
#include "support/whole_program.h"
#include "support/zvt_test_terminal.h"

using namespace pos;

using namespace Qt::StringLiterals;

class TillHeldCardTest : public QObject, TillPageFixture {
    Q_OBJECT

    // The till page opened, as the side bar's "Kasse" does, its day started with 100 € in the drawer
    // through the opening dialog, and the terminal registered.
    bool openTillDay()
    {
        m_page = showTillPage(*m_window, tillPageServices(*m_env, m_terminal));
        if (!answerTillDayOpening(m_page))
            return false;
        return QTest::qWaitFor(
            [this] {
                return till().state().cashDrawerSession.has_value() &&
                       till().state().zvtStatus == std::optional(ZvtStatus::registered);
            },
            10000);
    }

    // The card dialog once it has shown the terminal's charge of another amount.
    QDialog *otherAmountDialog()
    {
        QDialog *card = payByCard();
        if (!card || !QTest::qWaitFor(
                         [&] {
                             auto *status = card->findChild<QLabel *>(u"statusLabel"_s);
                             return status && status->text() == u"Anderer Betrag belastet"_s;
                         },
                         10000))
            return nullptr;
        return card;
    }

    // "Stornieren" in the card dialog, refused by the terminal; true once the till told so.
    bool reversalRefused(QDialog *card)
    {
        m_terminal->script(ZvtTestTerminal::hex("06 30"), {.frames = {ZvtTestTerminal::hex("84 83 00")}});
        auto *reverse = card->findChild<QAbstractButton *>(u"reverseChargeButton"_s);
        if (!reverse)
            return false;
        QTest::mouseClick(reverse, Qt::LeftButton);
        return QTest::qWaitFor(
            [this] {
                return tillPageBars(m_window.get())
                    .contains(
                        u"Fehler: Das Terminal hat die Stornierung nicht durchgeführt. Die Zahlung bleibt belastet."_s);
            },
            10000);
    }

    // The till page opened again after the last one went: a new till page against the same backend and
    // key store, signed in with the day's drawer still open; with `programStart` as the program's first.
    bool startTillAgain(bool programStart)
    {
        if (programStart)
            ApiCashRegisterRepository::resetInterruptedTransactionCheckForTests();
        m_page = showTillPage(*m_window, tillPageServices(*m_env, m_terminal));
        return QTest::qWaitFor(
            [this] {
                return till().state().cashDrawerSession.has_value() &&
                       till().state().zvtStatus == std::optional(ZvtStatus::registered);
            },
            10000);
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(startTillBackend());
        backend().seedMany(u"parts"_s, {tillCatalogueService("DS-19", "Displayschutz", 41.90, 19),
                                        tillCatalogueService("LK-19", "Ladekabel", 10, 19),
                                        tillCatalogueService("HB-07", "Handbuch", 5, 7)});
        m_window = tillPageWindow();
    }
    void cleanup()
    {
        delete m_page;
        m_window.reset();
        runUntilIdle();
        m_env.reset();
        m_printer.reset();
        QVERIFY2(m_terminal->faults.isEmpty(), qPrintable(m_terminal->faults.join(u'|')));
        m_terminal.reset();
    }

    // The terminal charged 41,90 €, then the backend answered the receipt with 500. The page says that
    // the card is charged and the receipt not booked; whatever the cashier does next either books the
    // receipt with that card payment or is refused with that reason, and the receipt the backend keeps
    // carries the card payment once, as the terminal charged it once.
    void aChargedCardWhoseReceiptWasRefusedIsBookedOnce_data()
    {
        QTest::addColumn<QString>("button");  // what the cashier presses after the refusal
        QTest::addColumn<QString>("refusal"); // the notice when it is refused; empty: it books the receipt
        const QString held = u"Fehler: Die Karte wurde mit 41,90 € belastet; der Beleg ist noch nicht gebucht."_s;
        QTest::newRow("Beleg erneut buchen") << u"bookHeldCardButton"_s << QString();
        QTest::newRow("Bar") << u"payCashButton"_s << QString();
        QTest::newRow("Karte") << u"payCardButton"_s << QString();
        QTest::newRow("Bezahlung splitten") << u"paySplitButton"_s << QString();
        QTest::newRow("Position entfernen") << u"deleteButton"_s << held;
        QTest::newRow("Position hinzufügen") << u"Handbuch"_s << held;
        QTest::newRow("Tagesabschluss") << u"dailyClosingButton"_s << held;
        QTest::newRow("Kasse verlassen")
            << u"leave"_s
            << u"Fehler: Die Karte wurde mit 41,90 € belastet; der Beleg ist noch nicht gebucht. Bitte buchen Sie "
               u"den Beleg, bevor Sie die Kasse verlassen."_s;
    }
    void aChargedCardWhoseReceiptWasRefusedIsBookedOnce()
    {
        QFETCH(QString, button);
        QFETCH(QString, refusal);
        QVERIFY(openTillDay());
        QVERIFY(tapTillTiles(m_page, {u"Displayschutz"_s}));
        const QString transaction = till().state().activeTransaction->transactionId;
        backend().respond("PUT", u"/receipts/transactions"_s, BackendResponse::error(500, u"Internal error"_s), 1);
        QVERIFY(payByCard());
        QTRY_COMPARE_WITH_TIMEOUT(finishedTransactionBodies(backend()).size(), 1, 10000);
        QCOMPARE(m_terminal->approvedCents, QList<qint64>{4190});
        QTRY_COMPARE(heldCardText(), u"Die Karte wurde mit 41,90 € belastet; der Beleg ist noch nicht gebucht."_s);
        QTRY_VERIFY_WITH_TIMEOUT(!wholeprogram::openDialogWith(u"cardPaymentDialog"_s), 5000);
        wholeprogram::screenshot(m_window.get(), u"till_held_card"_s);

        if (button == u"Handbuch"_s) {
            QWidget *tile = nullptr;
            for (QLabel *label : m_page->findChildren<QLabel *>(u"partNameLabel"_s))
                if (label->text() == button)
                    tile = label->parentWidget();
            QVERIFY(tile);
            QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(5, 5));
        } else if (button == u"leave"_s) {
            // What the side bar does with the page it would replace.
            bool left = false;
            leaveAfterConfirmation(m_page, [&left] { left = true; });
            runUntilIdle();
            QVERIFY(!left);
            QVERIFY(!qobject_cast<QDialog *>(wholeprogram::openFrame(u"discardChangesDialog"_s)));
        } else {
            click(button);
        }

        if (refusal.isEmpty()) {
            QTRY_COMPARE_WITH_TIMEOUT(bookedReceipts().size(), 1, 10000);
            QTRY_VERIFY(till().state().receiptPositions.isEmpty());
            QCOMPARE(heldCardText(), QString());
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(tillPageBars(m_window.get()).contains(refusal), 5000);
            runUntilIdle();
            QCOMPARE(till().state().receiptPositions.size(), 1);
            QCOMPARE(till().state().activeTransaction->transactionId, transaction);
            QVERIFY(!wholeprogram::openDialogWith(u"dailyClosingDialog"_s));
            QVERIFY(bookedReceipts().isEmpty());
            QCOMPARE(heldCardText(), u"Die Karte wurde mit 41,90 € belastet; der Beleg ist noch nicht gebucht."_s);
            click(u"bookHeldCardButton"_s);
            QTRY_COMPARE_WITH_TIMEOUT(bookedReceipts().size(), 1, 10000);
        }
        QVERIFY(!wholeprogram::openDialogWith(u"cashPaymentDialog"_s));
        const Json receipt = bookedReceipts().first();
        QCOMPARE(QString::fromStdString(receipt["transaction_id"]), transaction);
        QCOMPARE(tillReceiptPayments(receipt), QStringList{u"NON_CASH 41.90"_s});
        QCOMPARE(receipt["given"].get<double>(), 41.9);
        QCOMPARE(finishedTransactionBodies(backend()).size(), 2);
        QCOMPARE(m_terminal->approvedCents, QList<qint64>{4190});
        QCOMPARE(cancelledTransactions(), 0);
    }

    // The terminal approved 1,00 € of the 41,90 € asked. The card dialog says so and offers what matches
    // the terminal: the 1,00 € kept as the card payment with the rest to pay in cash or by card, or the
    // 1,00 € reversed at the terminal and the cart paid anew.
    void aChargeOfAnotherAmountIsBookedAsChargedOrReversed_data()
    {
        QTest::addColumn<QString>("choice");   // in the card dialog
        QTest::addColumn<QString>("rest");     // how the rest is paid: "cash" or "card"
        QTest::addColumn<QStringList>("paid"); // the booked receipt's payments
        QTest::addColumn<QList<qint64>>("reversed");
        QTest::newRow("kept, the rest in cash") << u"keepChargeButton"_s << u"cash"_s
                                                << QStringList{u"NON_CASH 1.00"_s, u"CASH 40.90"_s} << QList<qint64>();
        QTest::newRow("kept, the rest by card")
            << u"keepChargeButton"_s << u"card"_s << QStringList{u"NON_CASH 1.00"_s, u"NON_CASH 40.90"_s}
            << QList<qint64>();
        QTest::newRow("reversed, paid anew by card")
            << u"reverseChargeButton"_s << u"card"_s << QStringList{u"NON_CASH 41.90"_s} << QList<qint64>{100};
    }
    void aChargeOfAnotherAmountIsBookedAsChargedOrReversed()
    {
        QFETCH(QString, choice);
        QFETCH(QString, rest);
        QFETCH(QStringList, paid);
        QFETCH(QList<qint64>, reversed);
        QVERIFY(openTillDay());
        QVERIFY(tapTillTiles(m_page, {u"Displayschutz"_s}));
        m_terminal->approveCents = 100;
        QDialog *card = otherAmountDialog();
        QVERIFY(card);
        QCOMPARE(card->findChild<QLabel *>(u"subtextLabel"_s)->text(),
                 u"Das Terminal hat 1,00 € genehmigt statt 41,90 €. Übernehmen Sie ihn als Kartenzahlung oder "
                 u"stornieren Sie ihn am Terminal."_s);
        QVERIFY(card->findChild<QWidget *>(u"keepChargeButton"_s)->isVisible());
        QVERIFY(card->findChild<QWidget *>(u"reverseChargeButton"_s)->isVisible());
        QVERIFY(!card->findChild<QWidget *>(u"finishButton"_s)->isVisible());
        wholeprogram::screenshot(card, u"till_card_other_amount"_s);
        m_terminal->approveCents.reset();
        // Nothing is booked of what the terminal did not charge.
        runUntilIdle();
        QVERIFY(bookedReceipts().isEmpty());
        tillDialogClick(card, choice);

        if (!reversed.isEmpty()) {
            QTRY_COMPARE_WITH_TIMEOUT(m_terminal->reversedCents, reversed, 10000);
            QTRY_COMPARE(heldCardText(), QString());
            QTRY_VERIFY_WITH_TIMEOUT(!wholeprogram::openDialogWith(u"cardPaymentDialog"_s), 5000);
        } else {
            QTRY_VERIFY(!wholeprogram::openDialogWith(u"cardPaymentDialog"_s));
            QCOMPARE(heldCardText(), u"Die Karte wurde mit 1,00 € belastet; der Beleg ist noch nicht gebucht. Zu "
                                     u"zahlen bleiben 40,90 €. Beleg-Nr. am Terminal: 17."_s);
            QVERIFY(!m_page->findChild<QWidget *>(u"bookHeldCardButton"_s)->isVisible());
        }

        if (rest == u"cash"_s) {
            click(u"payCashButton"_s);
            QDialog *cash = nullptr;
            QTRY_VERIFY((cash = wholeprogram::openDialogWith(u"cashPaymentDialog"_s)));
            QCOMPARE(cash->findChild<QLabel *>(u"amountLineLabel"_s)->text(), u"Zu zahlender Betrag: 40,90 €"_s);
            QWidget *entry = cash->findChild<QWidget *>(u"cashPaymentDialog"_s);
            QTest::keyClicks(entry, u"5000"_s);
            QTest::keyClick(entry, Qt::Key_Return);
        } else {
            QVERIFY(payByCard());
        }
        QTRY_COMPARE_WITH_TIMEOUT(bookedReceipts().size(), 1, 10000);
        QCOMPARE(tillReceiptPayments(bookedReceipts().first()), paid);
        QTRY_VERIFY(till().state().receiptPositions.isEmpty());
        QCOMPARE(m_terminal->reversedCents, reversed);
    }

    // A reversal the terminal refuses leaves the charge held and the choice open.
    void aRefusedReversalKeepsTheCharge()
    {
        QVERIFY(openTillDay());
        QVERIFY(tapTillTiles(m_page, {u"Displayschutz"_s}));
        m_terminal->approveCents = 100;
        QDialog *card = otherAmountDialog();
        QVERIFY(card);
        QVERIFY(reversalRefused(card));
        QCOMPARE(heldCardText(), u"Die Karte wurde mit 1,00 € belastet; der Beleg ist noch nicht gebucht. Zu zahlen "
                                 u"bleiben 40,90 €. Beleg-Nr. am Terminal: 17."_s);
        QVERIFY(card->isVisible());
        QVERIFY(card->findChild<QWidget *>(u"reverseChargeButton"_s)->isVisible());
        QVERIFY(m_terminal->reversedCents.isEmpty());
        QCOMPARE(cancelledTransactions(), 0);
    }

    // The terminal charged 50,00 € for a cart of 41,90 € and refused to reverse it. The charge cannot be
    // the cart's payment and no receipt is sent with cash paid out on it; the till page offers the
    // reversal again and, once the cashier reversed it at the terminal by hand, takes it off the
    // receipt. Either way the cart is then paid anew and nothing of the 50,00 € is booked.
    void aChargeBeyondTheCartWhoseReversalWasRefusedCanBeSettled_data()
    {
        QTest::addColumn<QString>("settle"); // the banner's button
        QTest::addColumn<QList<qint64>>("reversed");
        QTest::addColumn<QStringList>("paid"); // the booked receipt's payments
        QTest::newRow("reversed again by the till")
            << u"reverseHeldCardButton"_s << QList<qint64>{5000} << QStringList{u"NON_CASH 41.90"_s};
        QTest::newRow("reversed at the terminal by hand")
            << u"reversedByHandButton"_s << QList<qint64>() << QStringList{u"CASH 41.90"_s};
    }
    void aChargeBeyondTheCartWhoseReversalWasRefusedCanBeSettled()
    {
        QFETCH(QString, settle);
        QFETCH(QList<qint64>, reversed);
        QFETCH(QStringList, paid);
        QVERIFY(openTillDay());
        QVERIFY(tapTillTiles(m_page, {u"Displayschutz"_s}));
        m_terminal->approveCents = 5000;
        QDialog *card = otherAmountDialog();
        QVERIFY(card);
        m_terminal->approveCents.reset();
        QCOMPARE(card->findChild<QLabel *>(u"subtextLabel"_s)->text(),
                 u"Das Terminal hat 50,00 € genehmigt statt 41,90 €. Der Betrag übersteigt den Warenkorb; stornieren "
                 u"Sie ihn am Terminal."_s);
        QVERIFY(!card->findChild<QWidget *>(u"keepChargeButton"_s)->isVisible());
        QVERIFY(reversalRefused(card));
        tillDialogClick(card, u"closeButton"_s);
        QTRY_VERIFY_WITH_TIMEOUT(!wholeprogram::openDialogWith(u"cardPaymentDialog"_s), 5000);
        m_terminal->clearScripts();
        QCOMPARE(heldCardText(), u"Die Karte wurde mit 50,00 € belastet; der Beleg ist noch nicht gebucht. Der Betrag "
                                 u"übersteigt den Beleg über 41,90 €; bitte stornieren Sie die Zahlung am Terminal. "
                                 u"Beleg-Nr. am Terminal: 17."_s);
        QVERIFY(!m_page->findChild<QWidget *>(u"bookHeldCardButton"_s)->isVisible());
        wholeprogram::screenshot(m_window.get(), u"till_held_card_beyond_cart"_s);

        // Cash would be paid out on the card: refused before anything is sent.
        click(u"payCashButton"_s);
        QTRY_VERIFY_WITH_TIMEOUT(
            tillPageBars(m_window.get())
                .contains(u"Fehler: Die Karte wurde mit 50,00 € belastet; der Beleg ist noch nicht gebucht. Der Betrag "
                          u"übersteigt den Beleg über 41,90 €; bitte stornieren Sie die Zahlung am Terminal."_s),
            5000);
        QVERIFY(!wholeprogram::openDialogWith(u"cashPaymentDialog"_s));
        QVERIFY(finishedTransactionBodies(backend()).isEmpty());

        click(settle);
        if (settle == u"reversedByHandButton"_s) {
            QDialog *question = nullptr;
            QTRY_VERIFY((question = wholeprogram::openDialogWith(u"confirmButton"_s)));
            tillDialogClick(question, u"confirmButton"_s);
        }
        QTRY_COMPARE_WITH_TIMEOUT(heldCardText(), QString(), 10000);
        QCOMPARE(m_terminal->reversedCents, reversed);
        QVERIFY(
            !m_env->keyStore().values().value(ApiCashRegisterRepository::activeTransactionKey).contains(u"NON_CASH"_s));
        if (paid.first().startsWith(u"CASH"_s))
            QVERIFY(wholeprogram::payInCashDialog(m_page, u"5000"_s));
        else
            QVERIFY(payByCard());
        QTRY_COMPARE_WITH_TIMEOUT(bookedReceipts().size(), 1, 10000);
        QCOMPARE(tillReceiptPayments(bookedReceipts().first()), paid);
        QCOMPARE(cancelledTransactions(), 0);
    }

    // The till closed (the program quits, which closes every holder and waits for its closing work)
    // while a charged card waits for its receipt: a charge that pays the cart is booked with it, one that
    // pays only part of it keeps the transaction open. Neither cancels the transaction.
    // The cart's last line removed while the backend is slow to answer its transaction's cancel (the
    // backend cancelled it at once): a payment pressed meanwhile goes to the cart the removal leaves,
    // which is empty. Nothing is charged or booked for the cancelled transaction, and no card dialog
    // waits for a card's part the till never sent to the terminal.
    void aPaymentPressedWhileTheLastLineIsCancelledTakesNothing_data()
    {
        QTest::addColumn<QString>("payment");
        QTest::newRow("Mit Karte bezahlen") << u"payCardButton"_s;
        QTest::newRow("Bar bezahlen") << u"payCashButton"_s;
        QTest::newRow("Bezahlung splitten") << u"paySplitButton"_s;
    }
    void aPaymentPressedWhileTheLastLineIsCancelledTakesNothing()
    {
        QFETCH(QString, payment);
        QVERIFY(openTillDay());
        QVERIFY(tapTillTiles(m_page, {u"Ladekabel"_s}));
        backend().delayRoute("PUT", u"/receipts/transactions"_s, std::chrono::milliseconds(1500), 1);
        QWidget *remove = nullptr;
        QTRY_VERIFY((remove = m_page->findChild<QWidget *>(u"deleteButton"_s)) && remove->isVisible());
        click(u"deleteButton"_s);
        QTRY_COMPARE_WITH_TIMEOUT(cancelledTransactions(), 1, 5000);
        QCOMPARE(till().state().receiptPositions.size(), 1); // the cancel's answer is still on its way
        if (payment == u"payCashButton"_s) {
            QVERIFY(wholeprogram::payInCashDialog(m_page, u"1000"_s));
        } else if (payment == u"paySplitButton"_s) {
            // 4 € in cash, the card's 6 € filled in and confirmed before the cancel's answer came.
            click(payment);
            QDialog *split = nullptr;
            QTRY_VERIFY((split = wholeprogram::openDialogWith(u"splitPaymentDialog"_s)));
            QWidget *shares = split->findChild<QWidget *>(u"splitPaymentDialog"_s);
            QTest::keyClicks(shares, u"400"_s);
            QTest::mouseClick(shares->findChild<QWidget *>(u"cardRow"_s), Qt::LeftButton, {}, QPoint(5, 5));
            QTest::mouseClick(shares->findChild<QWidget *>(u"fillCardButton"_s), Qt::LeftButton);
            QCOMPARE(shares->findChild<QLabel *>(u"cardEntryLabel"_s)->text(), u"6,00 €"_s);
            QTest::keyClick(shares, Qt::Key_Return);
            QTRY_VERIFY(!wholeprogram::openDialogWith(u"splitPaymentDialog"_s));
            QCOMPARE(till().state().receiptPositions.size(), 1); // confirmed before the removal ended
        } else {
            click(payment);
        }
        QTRY_VERIFY_WITH_TIMEOUT(till().state().receiptPositions.isEmpty() && !till().state().activeTransaction, 10000);
        // What the press set going has had its time.
        QTest::qWait(500);
        runUntilIdle();
        QVERIFY(!wholeprogram::openDialogWith(u"cardPaymentDialog"_s));
        QVERIFY(!wholeprogram::openDialogWith(u"cashPaymentDialog"_s));
        QCOMPARE(m_terminal->approvedCents, QList<qint64>());
        QCOMPARE(finishedTransactionBodies(backend()).size(), 0);
        QCOMPARE(heldCardText(), QString());
    }

    // The sale's booking on its way (the backend booked it and answers late) and a line removed meanwhile,
    // its key reached under the page's busy cover: the removal waits for the booking and then finds the
    // cart empty. The booked transaction is never sent cancelled.
    void aLineRemovedWhileTheSaleIsBookedLeavesItBooked()
    {
        QVERIFY(openTillDay());
        QVERIFY(tapTillTiles(m_page, {u"Ladekabel"_s}));
        QWidget *remove = nullptr;
        QTRY_VERIFY((remove = m_page->findChild<QWidget *>(u"deleteButton"_s)) && remove->isVisible());
        backend().delayRoute("PUT", u"/receipts/transactions"_s, std::chrono::milliseconds(1500), 1);
        QVERIFY(wholeprogram::payInCashDialog(m_page, u"1000"_s));
        QTRY_COMPARE_WITH_TIMEOUT(finishedTransactionBodies(backend()).size(), 1, 5000);
        click(u"deleteButton"_s);
        QTRY_COMPARE_WITH_TIMEOUT(bookedReceipts().size(), 1, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(till().state().receiptPositions.isEmpty() && !till().state().activeTransaction, 10000);
        QTest::qWait(300); // what the removal set going has had its time
        runUntilIdle();
        QCOMPARE(cancelledTransactions(), 0);
        QVERIFY(till().state().receiptPositions.isEmpty());
    }

    void closingTheTillWithAChargedCardBooksOrKeepsIt_data()
    {
        QTest::addColumn<std::optional<qint64>>("approve"); // cents the terminal approves; none: as asked
        QTest::addColumn<QStringList>("booked");            // the payments booked on closing; empty: none
        QTest::newRow("the whole cart charged") << std::optional<qint64>() << QStringList{u"NON_CASH 41.90"_s};
        QTest::newRow("part of it charged") << std::optional<qint64>(100) << QStringList();
    }
    void closingTheTillWithAChargedCardBooksOrKeepsIt()
    {
        QFETCH(std::optional<qint64>, approve);
        QFETCH(QStringList, booked);
        QVERIFY(openTillDay());
        QVERIFY(tapTillTiles(m_page, {u"Displayschutz"_s}));
        const QString transaction = till().state().activeTransaction->transactionId;
        m_terminal->approveCents = approve;
        if (approve) {
            QDialog *card = otherAmountDialog();
            QVERIFY(card);
            tillDialogClick(card, u"keepChargeButton"_s);
        } else {
            backend().respond("PUT", u"/receipts/transactions"_s, BackendResponse::error(500, u"Internal error"_s), 1);
            QVERIFY(payByCard());
            QTRY_COMPARE_WITH_TIMEOUT(finishedTransactionBodies(backend()).size(), 1, 10000);
        }
        QTRY_VERIFY(!heldCardText().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(!wholeprogram::openDialogWith(u"cardPaymentDialog"_s), 5000);
        const qsizetype finishedBefore = finishedTransactionBodies(backend()).size();

        delete m_page;
        QTRY_COMPARE_WITH_TIMEOUT(closingWorkRunning(), 0, 10000);
        runUntilIdle();
        QCOMPARE(cancelledTransactions(), 0);
        if (booked.isEmpty()) {
            QCOMPARE(finishedTransactionBodies(backend()).size(), finishedBefore);
            QVERIFY(bookedReceipts().isEmpty());
            QVERIFY(m_env->logText().contains(u"Die Karte wurde mit 1,00 € belastet, der Beleg ist nicht bezahlt; die "
                                              u"Transaktion bleibt offen: "_s +
                                              transaction));
        } else {
            QCOMPARE(bookedReceipts().size(), 1);
            QCOMPARE(QString::fromStdString(bookedReceipts().first()["transaction_id"]), transaction);
            QCOMPARE(tillReceiptPayments(bookedReceipts().first()), booked);
        }
    }

    // The program ended (killed, crashed, the power gone) while a charged card waited for its receipt:
    // the page went without booking anything, its transaction still open on the backend. The next start
    // never cancels that transaction: a charge that pays the cart is booked with it at once, one of part
    // of it is shown held with the cart it was charged for, and the rest is paid as at the counter.
    void aChargeOutlivesTheProgram_data()
    {
        QTest::addColumn<std::optional<qint64>>("approve"); // cents the terminal approves; none: as asked
        QTest::addColumn<bool>("programStart");             // false: the page went within the run (the session ended)
        QTest::addColumn<QString>("banner");                // after the start; empty: booked at once
        QTest::addColumn<QStringList>("paid");              // the booked receipt's payments
        const QString partBanner = u"Die Karte wurde mit 1,00 € belastet; der Beleg ist noch nicht gebucht. Zu zahlen "
                                   u"bleiben 40,90 €. Beleg-Nr. am Terminal: 17."_s;
        QTest::newRow("the whole cart charged")
            << std::optional<qint64>() << true << QString() << QStringList{u"NON_CASH 41.90"_s};
        QTest::newRow("part of it charged")
            << std::optional<qint64>(100) << true << partBanner << QStringList{u"NON_CASH 1.00"_s, u"CASH 40.90"_s};
        QTest::newRow("part of it charged, the session ended")
            << std::optional<qint64>(100) << false << partBanner << QStringList{u"NON_CASH 1.00"_s, u"CASH 40.90"_s};
    }
    void aChargeOutlivesTheProgram()
    {
        QFETCH(std::optional<qint64>, approve);
        QFETCH(bool, programStart);
        QFETCH(QString, banner);
        QFETCH(QStringList, paid);
        QVERIFY(openTillDay());
        QVERIFY(tapTillTiles(m_page, {u"Displayschutz"_s}));
        const QString transaction = till().state().activeTransaction->transactionId;
        const QString receiptNumber = till().state().activeTransaction->receiptNumber;
        m_terminal->approveCents = approve;
        if (approve) {
            QDialog *card = otherAmountDialog();
            QVERIFY(card);
            m_terminal->approveCents.reset();
            tillDialogClick(card, u"keepChargeButton"_s);
        } else {
            // The receipt refused, and refused again when the going till tries it once more: the program
            // ends with nothing booked, as a kill leaves it.
            backend().respond("PUT", u"/receipts/transactions"_s, BackendResponse::error(500, u"Internal error"_s), 2);
            QVERIFY(payByCard());
        }
        QTRY_VERIFY_WITH_TIMEOUT(!heldCardText().isEmpty(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!wholeprogram::openDialogWith(u"cardPaymentDialog"_s), 5000);
        delete m_page;
        QTRY_COMPARE_WITH_TIMEOUT(closingWorkRunning(), 0, 10000);
        runUntilIdle();
        QVERIFY(bookedReceipts().isEmpty());
        const std::optional<Json> left = backend().record(u"receipts"_s, receiptNumber);
        QVERIFY(left);
        QCOMPARE((*left)["transaction_state"].get<std::string>(), std::string("ACTIVE"));

        QVERIFY(startTillAgain(programStart));
        if (banner.isEmpty()) {
            QTRY_COMPARE_WITH_TIMEOUT(bookedReceipts().size(), 1, 10000);
            QTRY_VERIFY(till().state().receiptPositions.isEmpty());
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(heldCardText(), banner, 10000);
            QCOMPARE(m_page->findChild<QLabel *>(u"sumLabel"_s)->text(), u"41,90 €"_s);
            wholeprogram::screenshot(m_window.get(), u"till_held_card_after_restart"_s);
            QVERIFY(wholeprogram::payInCashDialog(m_page, u"5000"_s));
            QTRY_COMPARE_WITH_TIMEOUT(bookedReceipts().size(), 1, 10000);
        }
        QTRY_COMPARE_WITH_TIMEOUT(heldCardText(), QString(), 10000);
        const Json receipt = bookedReceipts().first();
        QCOMPARE(QString::fromStdString(receipt["transaction_id"]), transaction);
        QCOMPARE(tillReceiptPayments(receipt), paid);
        QCOMPARE(cancelledTransactions(), 0);
        QCOMPARE(m_terminal->approvedCents, QList<qint64>{approve.value_or(4190)});
        QVERIFY(!m_env->keyStore().values().contains(ApiCashRegisterRepository::activeTransactionKey));
    }

    // The program ended (killed) after the backend booked a sale and before the booking's answer came:
    // nothing printed its receipt. The next start finds it booked, holds no charge for it, cancels
    // nothing and tells the cashier that the receipt was booked but not printed, and how to print it.
    void aSaleBookedAsTheProgramEndedIsToldUnprinted_data()
    {
        QTest::addColumn<bool>("byCard");
        QTest::newRow("card") << true;
        QTest::newRow("cash") << false;
    }
    void aSaleBookedAsTheProgramEndedIsToldUnprinted()
    {
        QFETCH(bool, byCard);
        QVERIFY(openTillDay());
        QVERIFY(tapTillTiles(m_page, {u"Displayschutz"_s}));
        const QString receiptNumber = till().state().activeTransaction->receiptNumber;
        backend().delayRoute("PUT", u"/receipts/transactions"_s, std::chrono::milliseconds(3000), 1);
        if (byCard) {
            QVERIFY(payByCard());
        } else {
            click(u"payCashButton"_s);
            QDialog *cash = nullptr;
            QTRY_VERIFY((cash = wholeprogram::openDialogWith(u"cashPaymentDialog"_s)));
            QWidget *entry = cash->findChild<QWidget *>(u"cashPaymentDialog"_s);
            QTest::keyClicks(entry, u"5000"_s);
            QTest::keyClick(entry, Qt::Key_Return);
        }
        QTRY_COMPARE_WITH_TIMEOUT(bookedReceipts().size(), 1, 10000); // booked; its answer on the way
        // Killed: what the going page would still send reaches nothing.
        const int killed =
            backend().respond("PUT", u"/receipts/transactions"_s, BackendResponse::error(500, u"Internal error"_s));
        delete m_page;
        QTRY_COMPARE_WITH_TIMEOUT(closingWorkRunning(), 0, 10000);
        runUntilIdle();
        backend().removeRoute(killed);
        // The printer's jobs with bytes (the till's probe connects and sends none).
        const auto printed = [this] {
            return std::count_if(m_printer->jobs().cbegin(), m_printer->jobs().cend(),
                                 [](const QByteArray &job) { return !job.isEmpty(); });
        };
        const qsizetype printedBefore = printed();

        QVERIFY(startTillAgain(true));
        const QString told = u"Fehler: Der Beleg "_s + receiptNumber +
                             u" wurde gebucht, aber nicht gedruckt (das Programm wurde vor der Antwort der Buchung "
                             u"beendet), und die Kassenschublade wurde nicht geöffnet. Über \"Belegkopie (Kasse)\" im "
                             u"Menü der Kasse kann er erneut gedruckt werden."_s;
        QTRY_VERIFY2_WITH_TIMEOUT(tillPageBars(m_window.get()).contains(told),
                                  qPrintable(tillPageBars(m_window.get()).join(u'|')), 10000);
        QCOMPARE(heldCardText(), QString());
        QVERIFY(till().state().receiptPositions.isEmpty());
        QCOMPARE(bookedReceipts().size(), 1);
        QCOMPARE(cancelledTransactions(), 0);
        QCOMPARE(printed(), printedBefore); // told, not printed behind the cashier's back
        QVERIFY(!m_env->keyStore().values().contains(ApiCashRegisterRepository::activeTransactionKey));
    }

    // A till opened as a dialog sells only the lines it was given and tells its page whether they are
    // paid: a charged sale an earlier run left open waits for the till page, which shows it held.
    void aChargedSaleOfAnEarlierRunWaitsForTheTillPage()
    {
        QVERIFY(openTillDay());
        QVERIFY(tapTillTiles(m_page, {u"Displayschutz"_s}));
        const QString transaction = till().state().activeTransaction->transactionId;
        m_terminal->approveCents = 100;
        QDialog *card = otherAmountDialog();
        QVERIFY(card);
        m_terminal->approveCents.reset();
        tillDialogClick(card, u"keepChargeButton"_s);
        QTRY_VERIFY_WITH_TIMEOUT(!wholeprogram::openDialogWith(u"cardPaymentDialog"_s), 5000);
        delete m_page;
        QTRY_COMPARE_WITH_TIMEOUT(closingWorkRunning(), 0, 10000);

        ApiCashRegisterRepository::resetInterruptedTransactionCheckForTests();
        TillDialogAnswer answer;
        PosDialog *body = openTillDialog(u"Ladekabel"_s, 10, tillPageServices(*m_env, m_terminal), answer);
        QVERIFY(body);
        auto *dialogTill = body->findChild<PosBloc *>();
        QVERIFY(dialogTill->state().activeTransaction->transactionId != transaction);
        QCOMPARE(dialogTill->state().receiptPositions.size(), 1);
        QVERIFY(dialogTill->state().heldCardPayments.isEmpty());
        QVERIFY(!body->findChild<QWidget *>(u"heldCardBanner"_s)->isVisible());
        delete body->window();
        QTRY_COMPARE_WITH_TIMEOUT(closingWorkRunning(), 0, 10000);

        QVERIFY(startTillAgain(false));
        QTRY_COMPARE_WITH_TIMEOUT(heldCardText(),
                                  u"Die Karte wurde mit 1,00 € belastet; der Beleg ist noch nicht gebucht. Zu zahlen "
                                  u"bleiben 40,90 €. Beleg-Nr. am Terminal: 17."_s,
                                  10000);
        QCOMPARE(till().state().activeTransaction->transactionId, transaction);
        QCOMPARE(cancelledTransactions(), 1); // the dialog's own sale, left unpaid
    }

    // The till opened as a dialog from another page (an invoice's "Zur Kasse gehen") shows a charged card
    // whose receipt is not booked as the till page does. Its close control books the receipt the charge
    // pays, and the page that opened it learns that it is paid; with part of the cart charged it stays
    // open with the reason, the transaction neither booked nor cancelled, until the rest is paid.
    void theTillAsADialogKeepsAHeldCharge_data()
    {
        QTest::addColumn<std::optional<qint64>>("approve"); // cents the terminal approves; none: as asked
        QTest::addColumn<QString>("refusal");               // of the close; empty: the close books
        QTest::newRow("the whole cart charged") << std::optional<qint64>() << QString();
        QTest::newRow("part of it charged")
            << std::optional<qint64>(100)
            << u"Fehler: Die Karte wurde mit 1,00 € belastet; der Beleg ist noch nicht gebucht. Bitte buchen Sie den "
               u"Beleg, bevor Sie die Kasse schließen."_s;
    }
    void theTillAsADialogKeepsAHeldCharge()
    {
        QFETCH(std::optional<qint64>, approve);
        QFETCH(QString, refusal);
        QVERIFY(openTillDay()); // the day's drawer, opened on the till page
        delete m_page;
        QTRY_COMPARE_WITH_TIMEOUT(closingWorkRunning(), 0, 10000);

        TillDialogAnswer answer;
        PosDialog *body = openTillDialog(u"Displayschutz"_s, 41.90, tillPageServices(*m_env, m_terminal), answer);
        QVERIFY(body);
        QTRY_VERIFY_WITH_TIMEOUT(
            body->findChild<PosBloc *>()->state().zvtStatus == std::optional(ZvtStatus::registered), 10000);
        const auto press = [body](const QString &name) {
            auto *button = body->findChild<QWidget *>(name);
            QVERIFY2(button && button->isVisible(), qPrintable(name));
            QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(button->width() / 2, button->height() / 2));
        };
        m_terminal->approveCents = approve;
        if (!approve)
            backend().respond("PUT", u"/receipts/transactions"_s, BackendResponse::error(500, u"Internal error"_s), 1);
        press(u"payCardButton"_s);
        QDialog *card = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((card = wholeprogram::openDialogWith(u"cardPaymentDialog"_s)), 10000);
        if (approve) {
            QWidget *keep = nullptr;
            QTRY_VERIFY_WITH_TIMEOUT((keep = card->findChild<QWidget *>(u"keepChargeButton"_s)) && keep->isVisible(),
                                     10000);
            m_terminal->approveCents.reset();
            tillDialogClick(card, u"keepChargeButton"_s);
        }
        auto *banner = body->findChild<QLabel *>(u"heldCardLabel"_s);
        QTRY_VERIFY_WITH_TIMEOUT(banner->isVisible() && !banner->text().isEmpty(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!wholeprogram::openDialogWith(u"cardPaymentDialog"_s), 5000);
        const QString shown = banner->text();

        press(u"closeButton"_s);
        if (refusal.isEmpty()) {
            QTRY_VERIFY_WITH_TIMEOUT(answer.answered, 10000);
            QVERIFY(answer.result);
            QCOMPARE(answer.result->splitPaymentResult.cardAmount, 41.9);
            QCOMPARE(tillReceiptPayments(bookedReceipts().value(0)), QStringList{u"NON_CASH 41.90"_s});
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(tillPageBars(m_window.get()).contains(refusal), 5000);
            runUntilIdle();
            QVERIFY(!answer.answered);
            QVERIFY(body->isVisible());
            QCOMPARE(banner->text(), shown);
            QVERIFY(bookedReceipts().isEmpty());
            QCOMPARE(cancelledTransactions(), 0);
            // The rest paid in cash: the dialog closes paid.
            QVERIFY(wholeprogram::payInCashDialog(body, u"5000"_s));
            QTRY_VERIFY_WITH_TIMEOUT(answer.answered, 10000);
            QVERIFY(answer.result);
            QCOMPARE(answer.result->splitPaymentResult.cardAmount, 1.0);
            QCOMPARE(answer.result->splitPaymentResult.cashAmount, 40.9);
        }
        QCOMPARE(bookedReceipts().size(), 1);
        QCOMPARE(cancelledTransactions(), 0);
    }

    // A day at the counter: a card sale whose receipt the backend first refuses, a sale the terminal
    // approves only in part (kept, the rest in cash), one whose partial approval is reversed and paid
    // anew by card, and a storno paid out in cash. The daily closing's card total is what the terminal
    // charged and did not reverse.
    void theDaysCardTotalIsWhatTheTerminalCharged()
    {
        QVERIFY(openTillDay());

        QVERIFY(tapTillTiles(m_page, {u"Displayschutz"_s}));
        backend().respond("PUT", u"/receipts/transactions"_s, BackendResponse::error(500, u"Internal error"_s), 1);
        QVERIFY(payByCard());
        QTRY_VERIFY_WITH_TIMEOUT(!heldCardText().isEmpty(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!wholeprogram::openDialogWith(u"cardPaymentDialog"_s), 5000);
        click(u"bookHeldCardButton"_s);
        QTRY_COMPARE_WITH_TIMEOUT(bookedReceipts().size(), 1, 10000);

        QTRY_VERIFY(till().state().receiptPositions.isEmpty());
        QVERIFY(tapTillTiles(m_page, {u"Ladekabel"_s, u"Handbuch"_s}));
        m_terminal->approveCents = 100;
        QDialog *card = otherAmountDialog();
        QVERIFY(card);
        m_terminal->approveCents.reset();
        tillDialogClick(card, u"keepChargeButton"_s);
        QTRY_VERIFY(!wholeprogram::openDialogWith(u"cardPaymentDialog"_s));
        QVERIFY(wholeprogram::payInCashDialog(m_page, u"1400"_s));
        QTRY_COMPARE_WITH_TIMEOUT(bookedReceipts().size(), 2, 10000);

        QTRY_VERIFY(till().state().receiptPositions.isEmpty());
        QVERIFY(tapTillTiles(m_page, {u"Ladekabel"_s}));
        m_terminal->approveCents = 200;
        card = otherAmountDialog();
        QVERIFY(card);
        m_terminal->approveCents.reset();
        tillDialogClick(card, u"reverseChargeButton"_s);
        QTRY_COMPARE_WITH_TIMEOUT(m_terminal->reversedCents, QList<qint64>{200}, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!wholeprogram::openDialogWith(u"cardPaymentDialog"_s), 5000);
        QVERIFY(payByCard());
        QTRY_COMPARE_WITH_TIMEOUT(bookedReceipts().size(), 3, 10000);
        const QString cardSale = QString::fromStdString(bookedReceipts().last()["receipt_number"]);

        // "Belegstorno" of the last sale, paid out in cash.
        QTRY_VERIFY(till().state().receiptPositions.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(!wholeprogram::openDialogWith(u"cardPaymentDialog"_s), 5000);
        QMenu *menu = m_page->findChild<QMenu *>(u"tillMenu"_s);
        for (QAction *action : menu->actions())
            if (action->text() == u"Belegstorno"_s)
                action->trigger();
        QDialog *annulation = nullptr;
        QTRY_VERIFY((annulation = wholeprogram::openDialogWith(u"annulationDialog"_s)));
        tillDialogType(annulation, u"receiptNumberField"_s, cardSale);
        QTest::keyClick(annulation->findChild<CustomTextField *>(u"receiptNumberField"_s)->inputWidget(),
                        Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(till().state().receiptPositions.size(), 1, 10000);
        QVERIFY(wholeprogram::payInCashDialog(m_page, u"1000"_s));
        QTRY_COMPARE_WITH_TIMEOUT(bookedReceipts().size(), 4, 10000);

        // The day's closing: 100 € opening, 14 € cash taken, 10 € paid out.
        QTRY_VERIFY(till().state().receiptPositions.isEmpty());
        click(u"dailyClosingButton"_s);
        QDialog *closing = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((closing = wholeprogram::openDialogWith(u"dailyClosingDialog"_s)), 10000);
        tillDialogType(closing, u"count10000Field"_s, u"1"_s);
        tillDialogType(closing, u"count200Field"_s, u"2"_s);
        QCOMPARE(closing->findChild<QLabel *>(u"differenceLabel"_s)->text(), u"0,00 €"_s);
        tillDialogClick(closing, u"closeDayButton"_s);
        QTRY_VERIFY_WITH_TIMEOUT(!till().state().cashDrawerSession, 10000);

        qint64 charged = 0;
        for (const qint64 cents : std::as_const(m_terminal->approvedCents))
            charged += cents;
        for (const qint64 cents : std::as_const(m_terminal->reversedCents))
            charged -= cents;
        QCOMPARE(charged, qint64(5290));
        const auto closings = backend().records(u"daily-closings"_s);
        QCOMPARE(closings.size(), std::size_t(1));
        QCOMPARE(qRound64(closings.front()["total_sales_card"].get<double>() * 100), charged);
        QCOMPARE(closings.front()["total_sales_cash"].get<double>(), 4.0);
    }

    // Leaving the page with a sale in the cart asks first, in the words of the till; backing out keeps
    // the sale as it was, leaving cancels its transaction. An empty cart leaves at once.
    void leavingWithASaleInTheCartAsksFirst_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<QString>("answer"); // the question's button; empty: no question
        QTest::newRow("backing out") << 2 << u"keepEditingButton"_s;
        QTest::newRow("leaving") << 2 << u"discardChangesButton"_s;
        QTest::newRow("empty cart") << 0 << QString();
    }
    void leavingWithASaleInTheCartAsksFirst()
    {
        QFETCH(int, lines);
        QFETCH(QString, answer);
        QVERIFY(openTillDay());
        if (lines > 0)
            QVERIFY(tapTillTiles(m_page, {u"Ladekabel"_s, u"Handbuch"_s}));
        const std::optional<Receipt> transaction = till().state().activeTransaction;

        bool left = false;
        leaveAfterConfirmation(m_page, [&] {
            left = true;
            delete m_page; // as the home screen replaces the page
        });
        if (answer.isEmpty()) {
            QVERIFY(left);
            QVERIFY(!qobject_cast<QDialog *>(wholeprogram::openFrame(u"discardChangesDialog"_s)));
            return;
        }
        QDialog *question = nullptr;
        QTRY_VERIFY((question = qobject_cast<QDialog *>(wholeprogram::openFrame(u"discardChangesDialog"_s))));
        QCOMPARE(question->findChild<ConfirmationBody *>()->explanation(),
                 u"Im Warenkorb liegen noch 2 Positionen über 15,00 €. Wenn Sie die Kasse verlassen, wird der Verkauf "
                 u"abgebrochen."_s);
        wholeprogram::screenshot(question, u"till_leave_question"_s);
        tillDialogClick(question, answer);
        QTRY_VERIFY(!qobject_cast<QDialog *>(wholeprogram::openFrame(u"discardChangesDialog"_s)));
        runUntilIdle();
        if (answer == u"keepEditingButton"_s) {
            QVERIFY(!left);
            QCOMPARE(till().state().receiptPositions.size(), 2);
            QCOMPARE(till().state().activeTransaction, transaction);
            QCOMPARE(cancelledTransactions(), 0);
            QCOMPARE(m_page->findChild<QLabel *>(u"sumLabel"_s)->text(), u"15,00 €"_s);
        } else {
            QVERIFY(left);
            QTRY_COMPARE_WITH_TIMEOUT(cancelledTransactions(), 1, 10000);
            const std::optional<Json> stored = backend().record(u"receipts"_s, transaction->receiptNumber);
            QVERIFY(stored);
            QCOMPARE((*stored)["transaction_state"].get<std::string>(), std::string("CANCELLED"));
        }
    }
};

MORVANTIS_TEST(TillHeldCardTest)
#include "till_held_card_test.moc"
