// The till page with its own dialogs against the test backend and a receipt printer double, as a cashier
// meets it over a counter day: the heading on every visit, a sale and its storno as the backend receives
// them, and the day's closing with its printed report.

#include <QLabel>
#include <QMenu>
#include <QTest>

#include "components/delete_dialog.h"
#include "components/loading_overlay.h"
#include "core/utils/pending_work.h"
#include "features/pos/screens/pos_numpad.h"
#include "features/pos/screens/pos_screen.h"
#include "features/pos/till_page_rig.h"
#include "features/pos/till_screen_rig.h"
#include "support/escpos_decoder.h"
#include "support/escpos_test_printer.h"
#include "support/run_until_idle.h"
#include "support/test_main.h"
#include "support/whole_program.h"
#include "support/zvt_test_terminal.h"

using namespace pos;

using namespace Qt::StringLiterals;

namespace {

// A figure the backend received, to the five decimals given.
bool tillPageNear(const Json &value, double expected)
{
    return value.is_number() && std::abs(value.get<double>() - expected) < 0.000005;
}

} // namespace

class TillPageBackendTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ApiTestEnvironment> m_env;
    std::unique_ptr<EscPosTestPrinter> m_printer;
    std::unique_ptr<ZvtTestTerminal> m_terminal; // paired with the till when a test makes one
    std::unique_ptr<QWidget> m_window;
    QPointer<Pos> m_page;

    TestBackend &backend() { return m_env->backend(); }
    PosBloc &till() { return *m_page->findChild<PosBloc *>(); }

    // Opens the till page, as the side bar's "Kasse" does, and waits until it signed in.
    Pos *visitTill()
    {
        m_page = showTillPage(*m_window, tillPageServices(*m_env, m_terminal));
        if (!QTest::qWaitFor([this] { return till().state().status == PosStatus::loaded; }, 10000))
            return nullptr;
        return m_page;
    }
    void leaveTill()
    {
        delete m_page;
        runUntilIdle();
    }

    // Starts the day with 100 € in the drawer through the opening dialog on the page.
    bool openDay()
    {
        if (!answerTillDayOpening(m_page))
            return false;
        return QTest::qWaitFor(
            [this] { return till().state().cashDrawerSession.has_value() && till().state().printerAvailable == true; });
    }

    // "Bar bezahlen", the amount handed over typed into the cash dialog and confirmed with Return.
    bool payCash(const QString &typed)
    {
        const int before = finishedTransactionBodies(backend()).size();
        if (!wholeprogram::payInCashDialog(m_page, typed))
            return false;
        return QTest::qWaitFor(
            [&] {
                return finishedTransactionBodies(backend()).size() == before + 1 &&
                       till().state().receiptPositions.isEmpty();
            },
            10000);
    }

    // Opens the till and its day, taps `tiles`, checks the sum on show and pays it in cash with `typed`;
    // the receipt the backend got, or null when a step did not come through.
    Json sellForCash(const QStringList &tiles, const QString &sum, const QString &typed)
    {
        if (!visitTill() || !openDay() || !tapTillTiles(m_page, tiles))
            return Json();
        const QString shown = m_page->findChild<QLabel *>(u"sumLabel"_s)->text();
        if (shown != sum) {
            qWarning().noquote() << "the till shows" << shown << "instead of" << sum;
            return Json();
        }
        return payCash(typed) ? finishedTransactionBodies(backend()).last() : Json();
    }

    // Keys of the till's keypad clicked in turn, as the cashier types a price.
    void clickKeypad(const QStringList &keys)
    {
        for (const QString &key : keys)
            QTest::mouseClick(m_page->findChild<QWidget *>(PosNumpad::keyObjectName(key)), Qt::LeftButton);
    }

    // The explanation of the open payout question, or empty.
    static QString payoutQuestion()
    {
        QDialog *dialog = wholeprogram::openDialogWith(u"payoutConfirmation"_s);
        return dialog ? dialog->findChild<ConfirmOrCancelBody *>()->explanation() : QString();
    }

    // The documents printed with a line that starts with `prefix`: "Summe:" for a sale's receipt,
    // "Tagesabschluss" for the day's report.
    QList<EscPosDocument> printed(const QString &prefix) const
    {
        QList<EscPosDocument> found;
        for (const QByteArray &job : m_printer->jobs()) {
            EscPosDocument document = decodeEscPos(job);
            if (document.line(prefix))
                found << document;
        }
        return found;
    }

private Q_SLOTS:
    void init()
    {
        m_env = std::make_unique<ApiTestEnvironment>();
        seedWorkstationTill(*m_env);
        m_printer = std::make_unique<EscPosTestPrinter>();
        QVERIFY(m_printer->listenOnLoopback());
        backend().updateRecord(u"cash-register-clients"_s, u"kasse-1"_s,
                               Json{{"printer_address", "127.0.0.1"}, {"printer_port", m_printer->serverPort()}});
        backend().seedMany(u"parts"_s, {tillCatalogueService("LK-19", "Ladekabel", 10, 19),
                                        tillCatalogueService("HB-07", "Handbuch", 5, 7)});
        m_window = tillPageWindow();
    }
    void cleanup()
    {
        delete m_page;
        m_window.reset();
        runUntilIdle();
        // A print or a drawer kick on its way ends before its printer goes, as the window's close waits for it.
        QTRY_COMPARE_WITH_TIMEOUT(PendingWork::instance().count(), 0, 10000);
        m_env.reset();
        m_printer.reset();
        if (m_terminal)
            QVERIFY2(m_terminal->faults.isEmpty(), qPrintable(m_terminal->faults.join(u'|')));
        m_terminal.reset();
    }

    // Each visit signs in again; from the second on with the till kept on the workstation.
    void theHeadingNamesTheTillOnEveryVisit()
    {
        for (int visit = 1; visit <= 3; ++visit) {
            Pos *page = visitTill();
            QVERIFY(page);
            QCOMPARE(page->findChild<QLabel *>(u"tillLineLabel"_s)->text(), u"Kasse Theke (SN-kasse-1)"_s);
            wholeprogram::screenshot(m_window.get(), u"till_heading_visit_%1"_s.arg(visit));
            leaveTill();
        }
        QCOMPARE(backend().requests("POST", u"/cash-register-clients/pos-login"_s).size(), 1);
    }

    // The screen, the payments and the paper are in whole cents; the backend, which checks the tax lines
    // against the lines, gets them unrounded. A storno's lines are lines of the new receipt, without the
    // number of the receipt they annul.
    void aSaleAndItsStornoReachTheBackendWithTheFiguresOfTheirLines()
    {
        const Json sale = sellForCash({u"Ladekabel"_s, u"Handbuch"_s}, u"15,00 €"_s, u"2000"_s);
        QVERIFY(sale.is_object());
        QCOMPARE(sale["gross_total"].get<double>(), 15.0);
        QVERIFY(tillPageNear(sale["net_total"], 13.07626));
        QVERIFY(tillPageNear(sale["tax_total"], 1.92374));
        QCOMPARE(sale["taxes"].size(), std::size_t(2));
        QVERIFY(tillPageNear(sale["taxes"][0]["net_amount"], 8.40336));
        QVERIFY(tillPageNear(sale["taxes"][0]["tax_amount"], 1.59664));
        QVERIFY(tillPageNear(sale["taxes"][1]["net_amount"], 4.67290));
        QVERIFY(tillPageNear(sale["taxes"][1]["tax_amount"], 0.32710));
        QCOMPARE(sale["payments"][0]["amount"].get<double>(), 15.0);
        QCOMPARE(sale["given"].get<double>(), 20.0);
        // The paper shows the till's cents.
        QTRY_COMPARE_WITH_TIMEOUT(printed(u"Summe:"_s).size(), 1, 5000);
        const QStringList paper = printed(u"Summe:"_s).first().texts();
        for (const QString &line : {u"Summe: 15.00€"_s, u"19.00% 1.60€ 8.40€ 10.00€"_s, u"7.00% 0.33€ 4.67€ 5.00€"_s})
            QVERIFY2(paper.contains(line), qPrintable(line + u" missing in\n"_s + paper.join(u'\n')));

        // "Belegstorno" from the till's menu, the sale's receipt number typed and confirmed.
        QString annulled;
        for (const Json &receipt : backend().records(u"receipts"_s))
            if (receipt["transaction_state"] == "FINISHED")
                annulled = QString::fromStdString(receipt["receipt_number"].get<std::string>());
        QVERIFY(!annulled.isEmpty());
        QMenu *menu = m_page->findChild<QMenu *>(u"tillMenu"_s);
        for (QAction *action : menu->actions())
            if (action->text() == u"Belegstorno"_s)
                action->trigger();
        QDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = wholeprogram::openDialogWith(u"annulationDialog"_s)));
        tillDialogType(dialog, u"receiptNumberField"_s, annulled);
        QTest::keyClick(dialog->findChild<CustomTextField *>(u"receiptNumberField"_s)->inputWidget(), Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(till().state().receiptPositions.size(), 2, 10000);
        QCOMPARE(m_page->findChild<QLabel *>(u"sumLabel"_s)->text(), u"-15,00 €"_s);
        QVERIFY(payCash(u"1500"_s)); // paid out

        const Json storno = finishedTransactionBodies(backend()).last();
        QCOMPARE(storno["gross_total"].get<double>(), -15.0);
        QVERIFY(tillPageNear(storno["net_total"], -13.07626));
        QVERIFY(tillPageNear(storno["tax_total"], -1.92374));
        QVERIFY(tillPageNear(storno["taxes"][0]["net_amount"], -8.40336));
        QVERIFY(tillPageNear(storno["taxes"][1]["tax_amount"], -0.32710));
        QCOMPARE(storno["positions"].size(), std::size_t(2));
        for (const Json &line : storno["positions"]) {
            QVERIFY2(!line.contains("receipt_number"), line.dump().c_str());
            QVERIFY(!line.contains("receipt_position_id"));
            QVERIFY(line["unit_price"].get<double>() < 0);
        }
        std::optional<Json> stored = backend().record(u"receipts"_s, QString::fromStdString(storno["receipt_number"]));
        QVERIFY(stored);
        QVERIFY((*stored)["annulation_reference"] == Json(annulled.toStdString()));
    }

    // A cart of a few cents at both rates: in cents its net would be 0,10 €, which a backend checking the
    // tax lines against the lines refuses; the lines' own figures are booked, and screen and paper show
    // the cents.
    void aCartOfAFewCentsIsBooked()
    {
        backend().seedMany(u"parts"_s, {tillCatalogueService("SR-19", "Schraube", 0.03, 19),
                                        tillCatalogueService("US-07", "Unterlegscheibe", 0.07, 7)});
        const Json sale = sellForCash({u"Schraube"_s, u"Unterlegscheibe"_s}, u"0,10 €"_s, u"10"_s);
        QVERIFY(sale.is_object());
        QVERIFY(tillPageNear(sale["net_total"], 0.0906306));
        QVERIFY(tillPageNear(sale["taxes"][0]["net_amount"], 0.0252101));
        QVERIFY(tillPageNear(sale["taxes"][1]["net_amount"], 0.0654206));
        const std::optional<Json> stored =
            backend().record(u"receipts"_s, QString::fromStdString(sale["receipt_number"].get<std::string>()));
        QVERIFY(stored);
        QCOMPARE((*stored)["transaction_state"].get<std::string>(), std::string("FINISHED"));
        QVERIFY(tillPageBars(m_window.get()).isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(printed(u"Summe:"_s).size(), 1, 5000);
        const QStringList paper = printed(u"Summe:"_s).first().texts();
        for (const QString &line :
             {u"Summe: 0.10€"_s, u"19.00% 0.00€ 0.03€ 0.03€"_s, u"7.00% 0.00€ 0.07€ 0.07€"_s, u"Bar: 0.10€"_s})
            QVERIFY2(paper.contains(line), qPrintable(line + u" missing in\n"_s + paper.join(u'\n')));
    }

    // A product stored with more decimals than cents (entered before prices took whole cents) is booked
    // as its line shows it: the lines the backend receives add up to the receipt's total and the payment.
    void aStoredPriceBeyondCentsIsBookedAsItsLineShowsIt()
    {
        backend().seedMany(u"parts"_s, {tillCatalogueService("DS-19", "Displayschutz", 19.999, 19),
                                        tillCatalogueService("KL-07", "Klebepad", 0.995, 7)});
        const Json sale = sellForCash({u"Displayschutz"_s, u"Klebepad"_s}, u"21,00 €"_s, u"2100"_s);
        QVERIFY(sale.is_object());
        QCOMPARE(sale["positions"].size(), std::size_t(2));
        QCOMPARE(sale["positions"][0]["unit_price"].get<double>(), 20.0);
        QCOMPARE(sale["positions"][0]["total_price"].get<double>(), 20.0);
        QCOMPARE(sale["positions"][1]["unit_price"].get<double>(), 1.0);
        QCOMPARE(sale["positions"][1]["total_price"].get<double>(), 1.0);
        QCOMPARE(sale["gross_total"].get<double>(), 21.0);
        QCOMPARE(sale["taxes"][0]["gross_amount"].get<double>(), 20.0);
        QCOMPARE(sale["taxes"][1]["gross_amount"].get<double>(), 1.0);
        QCOMPARE(sale["payments"][0]["amount"].get<double>(), 21.0);
        QVERIFY(tillPageNear(sale["net_total"], 20.0 / 1.19 + 1.0 / 1.07));
    }

    // A receipt the backend refuses: the cashier reads what happened in German with the backend's words,
    // the log keeps the error as it came, and the sale stays to be paid again.
    void aRefusedReceiptIsToldInGerman()
    {
        QVERIFY(visitTill());
        QVERIFY(openDay());
        QVERIFY(tapTillTiles(m_page, {u"Ladekabel"_s}));
        backend().respond("PUT", u"/receipts/transactions"_s,
                          BackendResponse::error(400, u"Invalid receipt: taxes do not match the totals"_s), 1);
        QVERIFY(wholeprogram::payInCashDialog(m_page, u"1000"_s));
        QTRY_COMPARE_WITH_TIMEOUT(
            tillPageBars(m_window.get()),
            QStringList{u"Fehler: Der Server hat die Anfrage abgelehnt: Invalid receipt: taxes do "
                        u"not match the totals"_s},
            10000);
        QVERIFY(m_env->logText().contains(u"BadRequestError(code: 400): Invalid receipt"_s));
        QCOMPARE(till().state().receiptPositions.size(), 1);
        for (const Json &receipt : backend().records(u"receipts"_s))
            QVERIFY(receipt["transaction_state"] == "ACTIVE");
        wholeprogram::screenshot(m_window.get(), u"till_refused_receipt"_s);
    }

    // A free line of -200 € typed on the keypad and paid out in cash while the drawer should hold 100 €:
    // the cash dialog asks for the amount paid out, and the till asks before it books the payout. "Abbrechen"
    // books nothing; "Trotzdem buchen" books it.
    void aPayoutBeyondTheDrawersCashIsAskedFirst()
    {
        QVERIFY(visitTill());
        QVERIFY(openDay());
        QTRY_VERIFY(till().state().parts.has_value());
        clickKeypad({u"-"_s, u"2"_s, u"00"_s, u"00"_s, u"save"_s});
        QDialog *naming = nullptr;
        QTRY_VERIFY((naming = wholeprogram::openDialogWith(u"positionNameDialog"_s)));
        tillDialogType(naming, u"nameField"_s, u"Ankauf Smartphone"_s);
        tillDialogClick(naming, u"addButton"_s);
        QTRY_VERIFY(till().state().receiptPositions.size() == 1 && till().state().activeTransaction.has_value());
        QCOMPARE(m_page->findChild<QLabel *>(u"sumLabel"_s)->text(), u"-200,00 €"_s);

        for (const bool confirm : {false, true}) {
            QTest::mouseClick(m_page->findChild<QWidget *>(u"payCashButton"_s), Qt::LeftButton);
            QDialog *cash = nullptr;
            QTRY_VERIFY((cash = wholeprogram::openDialogWith(u"cashPaymentDialog"_s)));
            QCOMPARE(cash->findChild<QLabel *>(u"amountLineLabel"_s)->text(), u"Auszuzahlender Betrag: 200,00 €"_s);
            QCOMPARE(cash->findChild<QLabel *>(u"entryHintLabel"_s)->text(),
                     u"Geben Sie den an den Kunden ausgezahlten Betrag ein."_s);
            QWidget *body = cash->findChild<QWidget *>(u"cashPaymentDialog"_s);
            QTest::keyClicks(body, u"20000"_s);
            QTest::keyClick(body, Qt::Key_Return);
            QTRY_COMPARE_WITH_TIMEOUT(payoutQuestion(),
                                      u"Es sollen 200,00 € aus der Kasse genommen werden, der erwartete "
                                      u"Bargeldbestand beträgt aber nur 100,00 €. Danach stünde die Kasse bei "
                                      u"-100,00 €. Trotzdem buchen?"_s,
                                      10000);
            QDialog *question = wholeprogram::openDialogWith(u"payoutConfirmation"_s);
            if (!confirm)
                wholeprogram::screenshot(question, u"till_payout_question"_s);
            tillDialogClick(question, confirm ? u"confirmButton"_s : u"cancelButton"_s);
            QTRY_VERIFY(!wholeprogram::openDialogWith(u"payoutConfirmation"_s));
            if (!confirm) {
                runUntilIdle();
                QVERIFY(finishedTransactionBodies(backend()).isEmpty());
                QCOMPARE(till().state().receiptPositions.size(), 1);
            }
        }
        QTRY_COMPARE_WITH_TIMEOUT(finishedTransactionBodies(backend()).size(), 1, 10000);
        QCOMPARE(finishedTransactionBodies(backend()).first()["payments"][0]["amount"].get<double>(), -200.0);
        QTRY_VERIFY(till().state().receiptPositions.isEmpty());
    }

    // "Tagesabschluss (EC)" with the card terminal double: the page says that it runs, then what the
    // terminal answered.
    void theTerminalsEndOfDayIsTold_data()
    {
        QTest::addColumn<QList<QByteArray>>("answer"); // empty: the double's own
        QTest::addColumn<QString>("told");
        QTest::newRow("done") << QList<QByteArray>()
                              << u"Tagesabschluss (EC): Der Tagesabschluss am EC-Terminal wurde durchgeführt."_s;
        QTest::newRow("done with the day's total")
            << QList<QByteArray>{ZvtTestTerminal::hex("80 00 00"),
                                 ZvtTestTerminal::hex("04 0F 09 27 00 04 00 00 00 01 24 89"),
                                 ZvtTestTerminal::hex("06 0F 00")}
            << u"Tagesabschluss (EC): Der Tagesabschluss am EC-Terminal wurde durchgeführt. Umsatz laut Terminal: "
               u"124,89 €."_s;
        QTest::newRow("aborted by the terminal")
            << QList<QByteArray>{ZvtTestTerminal::hex("80 00 00"), ZvtTestTerminal::hex("06 1E 01 6F")}
            << u"Fehler: Der Tagesabschluss am EC-Terminal ist fehlgeschlagen (Fehlercode 6F)."_s;
        QTest::newRow("refused") << QList<QByteArray>{ZvtTestTerminal::hex("84 83 00")}
                                 << u"Fehler: Das EC-Terminal hat den Tagesabschluss abgelehnt."_s;
    }
    void theTerminalsEndOfDayIsTold()
    {
        QFETCH(QList<QByteArray>, answer);
        QFETCH(QString, told);
        m_terminal = std::make_unique<ZvtTestTerminal>();
        QVERIFY(m_terminal->listenOnLoopback());
        backend().updateRecord(u"cash-register-clients"_s, u"kasse-1"_s,
                               Json{{"zvt_address", "127.0.0.1"}, {"zvt_port", m_terminal->serverPort()}});
        if (!answer.isEmpty())
            m_terminal->script(ZvtTestTerminal::hex("06 50"), {.frames = answer, .delayMs = 200});
        else
            m_terminal->acknowledgeDelayMs = 200;
        QVERIFY(visitTill());
        QVERIFY(openDay());
        QTRY_COMPARE_WITH_TIMEOUT(till().state().zvtStatus, std::optional(ZvtStatus::registered), 10000);
        QTest::mouseClick(m_page->findChild<QWidget *>(u"terminalClosingButton"_s), Qt::LeftButton);
        auto *running = m_page->findChild<LoadingOverlay *>(u"terminalDayOverlay"_s);
        QVERIFY(running && running->isVisible());
        QCOMPARE(running->message(), u"Tagesabschluss am EC-Terminal läuft …"_s);
        wholeprogram::screenshot(m_window.get(), u"till_terminal_day_running"_s);
        QTRY_COMPARE_WITH_TIMEOUT(tillPageBars(m_window.get()), QStringList{told}, 10000);
        QTRY_VERIFY(!m_page->findChild<LoadingOverlay *>(u"terminalDayOverlay"_s));
        QCOMPARE(m_terminal->count(ZvtTestTerminal::hex("06 50 03 00 00 00")), 1);
        wholeprogram::screenshot(m_window.get(), u"till_terminal_day_told"_s);
    }

    // "Tagesabschluss": the day's closing is stored and its report printed with the sales per rate the
    // backend's export data gives; a report that cannot be printed is named in words the cashier knows.
    void theDailyClosingPrintsItsReport_data()
    {
        QTest::addColumn<bool>("salesPerRate");
        QTest::newRow("with the sales per rate") << true;
        QTest::newRow("export data without them") << false;
    }

    void theDailyClosingPrintsItsReport()
    {
        QFETCH(bool, salesPerRate);
        QVERIFY(visitTill());
        QVERIFY(openDay());
        QVERIFY(tapTillTiles(m_page, {u"Ladekabel"_s, u"Handbuch"_s}));
        QVERIFY(payCash(u"1500"_s));
        if (!salesPerRate) {
            const Json session = backend().records(u"cash-drawer-sessions"_s).front();
            backend().respond("POST", u"/daily-closings"_s,
                              BackendResponse::json({{"daily_closing_id", "dc-1"},
                                                     {"cash_register_id", "kasse-1"},
                                                     {"cash_drawer_session_id", session["cash_drawer_session_id"]},
                                                     {"opening_cash", 100},
                                                     {"expected_cash", 115},
                                                     {"counted_cash", 115},
                                                     {"difference", 0},
                                                     {"reason", nullptr},
                                                     {"total_sales_cash", 15},
                                                     {"total_sales_card", 0},
                                                     {"user_name", "Berger"},
                                                     {"opened_at", session["opened_at"]},
                                                     {"closed_at", "2026-03-02T18:00:00.000Z"},
                                                     {"dsfinvk_data", {{"cash_statement", Json::object()}}}},
                                                    201),
                              1);
        }

        QTest::mouseClick(m_page->findChild<QWidget *>(u"dailyClosingButton"_s), Qt::LeftButton);
        QDialog *dialog = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((dialog = wholeprogram::openDialogWith(u"dailyClosingDialog"_s)), 10000);
        for (const QString &field : {u"count10000Field"_s, u"count1000Field"_s, u"count500Field"_s})
            tillDialogType(dialog, field, u"1"_s);
        QCOMPARE(dialog->findChild<QLabel *>(u"differenceLabel"_s)->text(), u"0,00 €"_s);
        tillDialogClick(dialog, u"closeDayButton"_s);
        QTRY_VERIFY_WITH_TIMEOUT(!till().state().cashDrawerSession, 10000);
        QCOMPARE(backend().requests("POST", u"/daily-closings"_s).size(), 1);
        QCOMPARE(backend().requests("POST", u"/daily-closings"_s).first().json()["counted_cash"].get<double>(), 115.0);

        if (salesPerRate) {
            QTRY_COMPARE_WITH_TIMEOUT(printed(u"Tagesabschluss"_s).size(), 1, 5000);
            const QStringList report = printed(u"Tagesabschluss"_s).first().texts();
            const qsizetype header = report.indexOf(u"ID: MwSt. exkl. inkl."_s);
            QVERIFY2(header > 0 && report.at(header - 1) == u"Umsatz nach Steuersatz:"_s,
                     qPrintable(report.join(u'\n')));
            QCOMPARE(report.mid(header + 1, 2),
                     (QStringList{u"19.00% 1.60€ 8.40€ 10.00€"_s, u"7.00% 0.33€ 4.67€ 5.00€"_s}));
            QVERIFY(report.contains(u"Umsatz Bar: 15.00€"_s));
            QVERIFY(tillPageBars(m_window.get()).isEmpty());
            // When the day began and ended, as a person reads them: local date and time, the end after
            // the start, whatever zone the backend wrote each in.
            const auto shownTime = [&report](const QString &label) {
                for (const QString &line : report)
                    if (line.startsWith(label))
                        return QDateTime::fromString(line.mid(label.size()), u"dd.MM.yyyy HH:mm"_s);
                return QDateTime();
            };
            const QDateTime began = shownTime(u"Tagesbeginn: "_s);
            const QDateTime ended = shownTime(u"Tagesende: "_s);
            QVERIFY2(began.isValid() && ended.isValid(), qPrintable(report.join(u'\n')));
            QVERIFY(began <= ended);
            QVERIFY(qAbs(ended.secsTo(QDateTime::currentDateTime())) < 120);
        } else {
            const QString notice = u"Fehler: Der Tagesabschluss wurde gespeichert, aber nicht gedruckt (die Daten der "
                                   u"Umsätze nach Steuersatz sind unvollständig)."_s;
            QTRY_COMPARE(tillPageBars(m_window.get()), QStringList{notice});
            wholeprogram::screenshot(m_window.get(), u"till_closing_not_printed"_s);
            QVERIFY(printed(u"Tagesabschluss"_s).isEmpty());
        }
    }
};

MORVANTIS_TEST(TillPageBackendTest)
#include "till_page_backend_test.moc"
