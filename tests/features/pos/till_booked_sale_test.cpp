// The till page against the test backend, the card terminal double and a receipt printer that answers
// late, as a cashier meets a sale from the confirmation to its printed receipt: booked is booked while
// the receipt prints, whatever the cashier does meanwhile; the booking on its way is one pending write
// and shows busy, and neither a split payment nor the till dialog's close is taken meanwhile; notices are told once and
// leave the page's controls where they are; the terminal's state and the card dialog read as they are.

#include <optional>

#include <QCoro/QCoroTask>
#include <QLabel>
#include <QTcpServer>
#include <QTest>
#include <QTimer>

#include "components/animated_status_indicator.h"
#include "components/container_icon_button.h"
#include "components/flush_bar.h"
#include "components/theme.h"
#include "components/unsaved_changes.h"
#include "core/utils/pending_work.h"
#include "features/pos/late_receipt_printer.h"
#include "features/pos/screens/pos_listener.h"
#include "features/pos/screens/pos_screen.h"
#include "features/pos/till_page_fixture.h"
#include "features/pos/till_screen_rig.h"
#include "support/escpos_test_printer.h"
#include "support/run_until_idle.h"
#include "support/shown_whole.h"
#include "support/test_main.h"
#include "support/whole_program.h"
#include "support/zvt_test_terminal.h"

using namespace pos;

using namespace Qt::StringLiterals;

namespace {

// Every notice that came into the window or a notice area of it, as "title: message", in order: bars are
// counted when they are shown, so a copy that went again meanwhile still counts.
class ShownNotices : public QObject {
public:
    explicit ShownNotices(QWidget *window)
        : m_window(window)
    {
        QTimer *poll = new QTimer(this);
        poll->setInterval(0);
        connect(poll, &QTimer::timeout, this, [this] { take(); });
        poll->start();
    }
    QStringList all()
    {
        take();
        return m_seen;
    }

private:
    void take()
    {
        for (FlushBar *bar : m_window->findChildren<FlushBar *>()) {
            if (m_known.contains(bar) || !bar->isVisible())
                continue;
            m_known << bar;
            m_seen << bar->title() + u": "_s + bar->message();
        }
    }
    QWidget *m_window;
    QList<QPointer<FlushBar>> m_known;
    QStringList m_seen;
};

// The notices on show now.
QStringList visibleNotices(QWidget *window)
{
    QStringList shown;
    for (FlushBar *bar : window->findChildren<FlushBar *>())
        if (bar->isVisible() && !bar->property("leaving").toBool())
            shown << bar->title() + u": "_s + bar->message();
    return shown;
}

bool pendingWrite(const QString &what)
{
    for (const PendingEntry &entry : PendingWork::instance().running())
        if (entry.kind == PendingKind::write && entry.what == what)
            return true;
    return false;
}

} // namespace

class TillBookedSaleTest : public QObject, TillPageFixture {
    Q_OBJECT

    std::shared_ptr<LateReceiptPrinter> m_late;

    // The till page opened, its day started with 100 € in the drawer, and the terminal registered when
    // `withTerminal`.
    bool openTillDay(bool withTerminal = true)
    {
        m_page = showTillPage(*m_window, tillPageServices(*m_env, m_terminal, m_late));
        if (!answerTillDayOpening(m_page))
            return false;
        return QTest::qWaitFor(
            [&] {
                return till().state().cashDrawerSession.has_value() &&
                       (!withTerminal || till().state().zvtStatus == std::optional(ZvtStatus::registered));
            },
            10000);
    }

    // What came out of the printer double: its jobs with bytes (the till's probe connects and sends none).
    int printedJobs() const
    {
        int printed = 0;
        for (const QByteArray &job : m_printer->jobs())
            printed += job.isEmpty() ? 0 : 1;
        return printed;
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(startTillBackend());
        PrinterTransportOptions transport;
        transport.settlePause = std::chrono::milliseconds(10);
        transport.closePause = std::chrono::milliseconds(20);
        m_late = std::make_shared<LateReceiptPrinter>(std::make_shared<NetworkReceiptPrinter>(transport));
        backend().seedMany(u"parts"_s, {tillCatalogueService("SS-19", "Schraubenset", 22.97, 19),
                                        tillCatalogueService("HB-07", "Handbuch", 5, 7)});
        m_window = tillPageWindow();
    }
    void cleanup()
    {
        delete m_page;
        QTRY_COMPARE_WITH_TIMEOUT(PendingWork::instance().count(), 0, 10000);
        m_window.reset();
        runUntilIdle();
        m_env.reset();
        m_printer.reset();
        if (m_terminal)
            QVERIFY2(m_terminal->faults.isEmpty(), qPrintable(m_terminal->faults.join(u'|')));
        m_terminal.reset();
        m_late.reset();
    }

    // "Schraubenset", "Bar", "50 €", ✓ with a printer that takes its time. From the moment the backend
    // booked the receipt the till holds no open transaction: the cashier may stay, leave the page or the
    // till may close (as the window's close closes it), and the receipt is never cancelled; it prints, or
    // its failure is told, on the page or, once the till has gone, on the window. Until it printed, the
    // print is a write the window's close waits for, ending failed when it failed.
    void aBookedSaleIsNeverCancelledWhileItsReceiptPrints_data()
    {
        QTest::addColumn<QString>("meanwhile"); // "stay", "leave", "close"
        QTest::addColumn<bool>("unreachable");
        for (const QString &meanwhile : {u"stay"_s, u"leave"_s, u"close"_s}) {
            QTest::addRow("%s, printed", qPrintable(meanwhile)) << meanwhile << false;
            QTest::addRow("%s, printer off", qPrintable(meanwhile)) << meanwhile << true;
        }
    }
    void aBookedSaleIsNeverCancelledWhileItsReceiptPrints()
    {
        QFETCH(QString, meanwhile);
        QFETCH(bool, unreachable);
        m_late->unreachable = unreachable;
        QVERIFY(openTillDay());
        QVERIFY(tapTillTiles(m_page, {u"Schraubenset"_s}));
        const QString receiptNumber = till().state().activeTransaction->receiptNumber;
        std::optional<bool> printFailed;
        const QMetaObject::Connection watching =
            connect(&PendingWork::instance(), &PendingWork::ended, this, [&printFailed](const PendingEntry &entry) {
                if (entry.what == u"Beleg wird gedruckt"_s)
                    printFailed = entry.failed;
            });

        QVERIFY(wholeprogram::payInCashDialog(m_page, u"5000"_s));
        QTRY_COMPARE_WITH_TIMEOUT(bookedReceipts().size(), 1, 10000);
        // Booked: nothing open to discard or cancel, and the print on its way is what the close waits for.
        QTRY_VERIFY(!till().state().activeTransaction);
        QVERIFY(till().state().receiptPositions.isEmpty());
        QVERIFY(!m_page->hasUnsavedChanges());
        QVERIFY(pendingWrite(u"Beleg wird gedruckt"_s));
        QCOMPARE(heldCardText(), QString());

        if (meanwhile == u"leave"_s) {
            bool left = false;
            leaveAfterConfirmation(m_page, [&] {
                left = true;
                delete m_page;
            });
            QVERIFY(left);
            QVERIFY(!wholeprogram::openFrame(u"discardChangesDialog"_s));
        } else if (meanwhile == u"close"_s) {
            till().close();
        }

        const QString notPrinted = u"Fehler: Der Beleg "_s + receiptNumber +
                                   u" wurde gebucht, aber nicht gedruckt (Drucker nicht erreichbar), und die "
                                   u"Kassenschublade wurde nicht geöffnet. Über \"Belegkopie (Kasse)\" im Menü der "
                                   u"Kasse kann er erneut gedruckt werden."_s;
        QTRY_VERIFY_WITH_TIMEOUT(!pendingWrite(u"Beleg wird gedruckt"_s), 10000);
        disconnect(watching);
        QCOMPARE(printFailed, std::optional<bool>(unreachable));
        if (unreachable) {
            QTRY_VERIFY(tillPageBars(m_window.get()).contains(notPrinted));
            QCOMPARE(printedJobs(), 0);
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(printedJobs(), 1, 10000);
            QVERIFY(!tillPageBars(m_window.get()).contains(notPrinted));
        }
        runUntilIdle();
        QCOMPARE(cancelledTransactions(), 0);
        const std::optional<Json> stored = backend().record(u"receipts"_s, receiptNumber);
        QVERIFY(stored);
        QCOMPARE((*stored)["transaction_state"].get<std::string>(), std::string("FINISHED"));
    }

    // From "Bar" ✓ until the backend answered, the sale is one pending write, the page shows it busy and
    // leaving is refused rather than discarding a paid sale; once booked, nothing is left of it.
    void aBookingOnItsWayIsOnePendingWriteAndShowsBusy()
    {
        QVERIFY(openTillDay());
        QVERIFY(tapTillTiles(m_page, {u"Schraubenset"_s}));
        backend().delayRoute("PUT", u"/receipts/transactions"_s, std::chrono::milliseconds(1500), 1);

        QVERIFY(wholeprogram::payInCashDialog(m_page, u"5000"_s));
        QTRY_VERIFY(pendingWrite(u"Beleg wird gebucht"_s));
        QTRY_COMPARE_WITH_TIMEOUT(finishedTransactionBodies(backend()).size(), 1, 5000);
        QWidget *busy = m_page->findChild<QWidget *>(u"loadingOverlay"_s);
        QVERIFY(busy && busy->isVisible());

        bool left = false;
        leaveAfterConfirmation(m_page, [&left] { left = true; });
        runUntilIdle();
        QVERIFY(!left);
        QVERIFY(!wholeprogram::openFrame(u"discardChangesDialog"_s));
        QVERIFY(tillPageBars(m_window.get())
                    .contains(u"Fehler: Der Beleg wird gerade gebucht. Bitte warten Sie, bis er gebucht ist, bevor Sie "
                              u"die Kasse verlassen."_s));

        QTRY_VERIFY_WITH_TIMEOUT(!pendingWrite(u"Beleg wird gebucht"_s), 10000);
        QCOMPARE(bookedReceipts().size(), 1);
        QTRY_VERIFY(!busy->isVisible());
        QVERIFY(!till().state().activeTransaction);
        QCOMPARE(cancelledTransactions(), 0);
    }

    // The till opened as a dialog (which shows no busy cover over its buttons): "Bezahlung splitten"
    // pressed while the sale paid in cash is being booked is ignored as "Mit Karte bezahlen" is. No split
    // is asked for, no card dialog waits for a card part the till never sends, the terminal charges
    // nothing, and the dialog closes paid in cash.
    void splittingWhileTheSaleIsBookedIsIgnored()
    {
        QVERIFY(openTillDay());
        delete m_page;
        QTRY_COMPARE_WITH_TIMEOUT(closingWorkRunning(), 0, 10000);
        TillDialogAnswer answer;
        PosDialog *body = openTillDialog(u"Anzahlung"_s, 40, tillPageServices(*m_env, m_terminal, m_late), answer);
        QVERIFY(body);
        QTRY_VERIFY_WITH_TIMEOUT(
            body->findChild<PosBloc *>()->state().zvtStatus == std::optional(ZvtStatus::registered), 10000);
        backend().delayRoute("PUT", u"/receipts/transactions"_s, std::chrono::milliseconds(1500), 1);
        QVERIFY(wholeprogram::payInCashDialog(body, u"5000"_s));
        QTRY_VERIFY(pendingWrite(u"Beleg wird gebucht"_s));

        auto *split = body->findChild<QWidget *>(u"paySplitButton"_s);
        QVERIFY(split->isVisible());
        QTest::mouseClick(split, Qt::LeftButton, {}, split->rect().center());
        runUntilIdle();
        QVERIFY(!wholeprogram::openDialogWith(u"splitPaymentDialog"_s));
        QTRY_VERIFY_WITH_TIMEOUT(answer.result.has_value(), 10000);
        QCOMPARE(answer.result->splitPaymentResult.cashAmount, 40.0);
        runUntilIdle();
        QVERIFY(!wholeprogram::openDialogWith(u"splitPaymentDialog"_s));
        QVERIFY(!wholeprogram::openDialogWith(u"cardPaymentDialog"_s));
        QCOMPARE(bookedReceipts().size(), 1);
        QVERIFY(m_terminal->approvedCents.isEmpty());
    }

    // The till opened as a dialog from another page (an invoice's "Zur Kasse gehen"), paid in cash: its
    // close control, "×" or Escape, while the booking is on its way is refused with the reason, as leaving
    // the till page is. Nothing is cancelled, and once booked the dialog closes and tells the page that
    // opened it what was paid.
    void theTillDialogStaysOpenWhileItsBookingIsOnItsWay_data()
    {
        QTest::addColumn<bool>("byEscape");
        QTest::newRow("×") << false;
        QTest::newRow("Escape") << true;
    }
    void theTillDialogStaysOpenWhileItsBookingIsOnItsWay()
    {
        QFETCH(bool, byEscape);
        QVERIFY(openTillDay());
        delete m_page;
        QTRY_COMPARE_WITH_TIMEOUT(closingWorkRunning(), 0, 10000);
        TillDialogAnswer answer;
        PosDialog *body = openTillDialog(u"Anzahlung"_s, 40, tillPageServices(*m_env, m_terminal, m_late), answer);
        QVERIFY(body);
        backend().delayRoute("PUT", u"/receipts/transactions"_s, std::chrono::milliseconds(1500), 1);

        QVERIFY(wholeprogram::payInCashDialog(body, u"5000"_s));
        QTRY_VERIFY(pendingWrite(u"Beleg wird gebucht"_s));
        if (byEscape) {
            QTest::keyClick(body, Qt::Key_Escape);
        } else {
            auto *close = body->findChild<QWidget *>(u"closeButton"_s);
            QTest::mouseClick(close, Qt::LeftButton, {}, close->rect().center());
        }
        runUntilIdle();
        QVERIFY(!answer.answered);
        QVERIFY(body->isVisible());
        QVERIFY(tillPageBars(m_window.get())
                    .contains(u"Fehler: Der Beleg wird gerade gebucht. Bitte warten Sie, bis er gebucht ist, bevor Sie "
                              u"die Kasse schließen."_s));

        QTRY_VERIFY_WITH_TIMEOUT(answer.answered, 10000);
        QVERIFY(answer.result);
        QCOMPARE(answer.result->splitPaymentResult.cashAmount, 40.0);
        QCOMPARE(answer.result->splitPaymentResult.cardAmount, 0.0);
        const QList<Json> booked = bookedReceipts();
        QCOMPARE(booked.size(), 1);
        QCOMPARE(QString::fromStdString(booked.first()["receipt_number"].get<std::string>()),
                 answer.result->receipt.receiptNumber);
        QTRY_COMPARE_WITH_TIMEOUT(closingWorkRunning(), 0, 10000);
        runUntilIdle();
        QCOMPARE(cancelledTransactions(), 0);
    }

    // A card charged, its receipt refused twice by the backend, then booked with "Beleg erneut buchen", at
    // 1280×720: each refusal is told once, not again with the states after it, and not after the booking;
    // the notices never make the window taller nor push "Bar", "Karte" and "Bezahlung splitten" out of it.
    // Once booked, the banner of the held charge goes while the receipt still prints.
    void noticesAreToldOnceAndLeaveThePaymentButtonsInView()
    {
        m_window->resize(1280, 720);
        QVERIFY(openTillDay());
        ShownNotices notices(m_window.get());
        QVERIFY(tapTillTiles(m_page, {u"Schraubenset"_s}));
        backend().respond("PUT", u"/receipts/transactions"_s, BackendResponse::error(500, u"Internal error"_s), 2);
        QVERIFY(payByCard());
        QTRY_COMPARE_WITH_TIMEOUT(finishedTransactionBodies(backend()).size(), 1, 10000);
        QTRY_VERIFY(!heldCardText().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(!wholeprogram::openDialogWith(u"cardPaymentDialog"_s), 5000);
        click(u"bookHeldCardButton"_s);
        QTRY_COMPARE_WITH_TIMEOUT(finishedTransactionBodies(backend()).size(), 2, 10000);
        runUntilIdle();
        const QStringList refusals = notices.all();
        QCOMPARE(refusals.size(), 2);
        QCOMPARE(refusals.first(), refusals.last());
        QCOMPARE(visibleNotices(m_window.get()).size(), 1);

        click(u"bookHeldCardButton"_s);
        QTRY_COMPARE_WITH_TIMEOUT(bookedReceipts().size(), 1, 10000);
        // Booked: the banner goes at once, not after the receipt printed.
        QTRY_VERIFY(heldCardText().isEmpty());
        QCOMPARE(m_late->started, 1);
        QCOMPARE(m_late->answered, 0);
        QTRY_COMPARE_WITH_TIMEOUT(printedJobs(), 1, 10000);
        runUntilIdle();
        QCOMPARE(notices.all(), refusals);

        QCOMPARE(m_window->height(), 720);
        QVERIFY(m_window->minimumSizeHint().height() <= 720);
        for (const QString &button : {u"payCashButton"_s, u"payCardButton"_s, u"paySplitButton"_s})
            QVERIFY2(shownWhole(m_page->findChild<QWidget *>(button)), qPrintable(button));
    }

    // The terminal indicator says "EC-Terminal verbunden" only while the till holds a connection: after a
    // cash sale with the terminal out of reach from the start, or gone after the sign-in, it does not.
    void theTerminalsStateIsShownAsItIs_data()
    {
        QTest::addColumn<bool>("reachedFirst");
        QTest::newRow("never reached") << false;
        QTest::newRow("gone after the sign-in") << true;
    }
    void theTerminalsStateIsShownAsItIs()
    {
        QFETCH(bool, reachedFirst);
        if (!reachedFirst) {
            QTcpServer closed;
            QVERIFY(closed.listen(QHostAddress::LocalHost));
            const quint16 port = closed.serverPort();
            closed.close();
            backend().updateRecord(u"cash-register-clients"_s, u"kasse-1"_s, Json{{"zvt_port", port}});
            m_terminal.reset();
        }
        QVERIFY(openTillDay(reachedFirst));
        auto *indicator = m_page->findChild<AnimatedStatusIndicator *>(u"terminalIndicator"_s);
        if (reachedFirst) {
            QCOMPARE(indicator->state(), AnimatedStatusIndicator::State::yes);
            m_terminal.reset();
            QTRY_VERIFY_WITH_TIMEOUT(!till().state().zvtService, 10000);
        }
        runUntilIdle();
        QVERIFY(indicator->state() != AnimatedStatusIndicator::State::yes);
        QVERIFY(tapTillTiles(m_page, {u"Schraubenset"_s}));
        QVERIFY(wholeprogram::payInCashDialog(m_page, u"5000"_s));
        QTRY_COMPARE_WITH_TIMEOUT(bookedReceipts().size(), 1, 10000);
        QTRY_VERIFY(!till().state().activeTransaction);
        QTRY_COMPARE_WITH_TIMEOUT(printedJobs(), 1, 10000);
        QVERIFY(indicator->state() != AnimatedStatusIndicator::State::yes);
        QVERIFY(indicator->label() != u"EC-Terminal verbunden"_s);
    }

    // The card dialog over the till at 1280×720, with the terminal's charge of another amount: each of
    // its buttons is wide and high enough for its whole label.
    void theCardDialogsButtonsReadWhole()
    {
        // The program's own font, which the labels are measured in.
        Theme::instance().applyTo(qApp);
        m_window->resize(1280, 720);
        QVERIFY(openTillDay());
        QVERIFY(tapTillTiles(m_page, {u"Schraubenset"_s}));
        m_terminal->approveCents = 100;
        QDialog *card = payByCard();
        QVERIFY(card);
        QTRY_VERIFY_WITH_TIMEOUT(card->findChild<QLabel *>(u"statusLabel"_s)->text() == u"Anderer Betrag belastet"_s,
                                 10000);
        int checked = 0;
        for (ContainerIconButton *button : card->findChildren<ContainerIconButton *>()) {
            if (!button->isVisible())
                continue;
            ++checked;
            const QString name = button->label();
            QVERIFY2(shownWhole(button), qPrintable(name));
            QVERIFY2(button->width() >= button->minimumSizeHint().width(), qPrintable(name));
            if (button->hasHeightForWidth())
                QVERIFY2(button->height() >= button->heightForWidth(button->width()), qPrintable(name));
        }
        QVERIFY(checked >= 2);
        // The charge is reversed, so that nothing stays held.
        m_terminal->approveCents.reset();
        tillDialogClick(card, u"reverseChargeButton"_s);
        QTRY_COMPARE_WITH_TIMEOUT(m_terminal->reversedCents, QList<qint64>{100}, 10000);
    }
};

MORVANTIS_TEST(TillBookedSaleTest)
#include "till_booked_sale_test.moc"
