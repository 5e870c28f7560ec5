// The till page and its receipt column on a signed-in till with fake backend and scripted dialogs:
// paying in cash, by card and split, the keyboard and scanner, the catalogue, the till's buttons and
// menu, the listener's notices and the till as a dialog.

#include <algorithm>

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QPropertyAnimation>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include "components/animated_status_indicator.h"
#include "components/container_icon_button.h"
#include "components/custom_text_field.h"
#include "components/display_elements.h"
#include "components/flush_bar.h"
#include "components/loading_overlay.h"
#include "features/pos/blocs/receipt_positions_collector.h"
#include "features/pos/screens/pos_listener.h"
#include "features/pos/screens/pos_screen.h"
#include "features/pos/screens/pos_ui.h"
#include "features/pos/screens/positions_column.h"
#include "features/pos/till_screen_rig.h"
#include "navigation/entry_points.h"
#include "support/run_until_idle.h"
#include "support/test_main.h"
#include "support/wheel_turn.h"

using namespace pos;

using namespace Qt::StringLiterals;

namespace {

// Turns a booked receipt into one line of text, so a single comparison covers the kind, order and
// amount of its payments and the money handed over. A receipt with 2 by card and 21 in cash, for
// which 52 was given, reads "NON_CASH 2.00, CASH 21.00 given 52.00". QString::number() writes a
// decimal point whatever the locale, unlike the labels of the page, which show "0,00 €".
QString tillPagePayments(const Receipt &receipt)
{
    QStringList payments;
    for (const ReceiptPayment &payment : receipt.payments)
        payments << payment.paymentType + u' ' + QString::number(payment.amount, 'f', 2);
    return payments.join(u", "_s) + u" given "_s + QString::number(receipt.given, 'f', 2);
}

// Where `widget` shows in `window`: its rectangle as far as every parent up to the window shows it.
QRect tillPageShownRect(const QWidget *widget, const QWidget *window)
{
    // mapTo() needs `window` to be an ancestor of `widget`; both rectangles below are in the
    // window's coordinates, so they can be intersected directly.
    QRect shown(widget->mapTo(window, QPoint(0, 0)), widget->size());
    // A scroll area's viewport cuts off what is scrolled out of it, so the widget's own rectangle
    // is not enough. Intersecting with a parent it lies wholly outside of gives a null rectangle,
    // and QRect::intersects() is false for that, so a control scrolled out of view does not count
    // as covered.
    for (const QWidget *parent = widget->parentWidget(); parent && parent != window; parent = parent->parentWidget())
        shown &= QRect(parent->mapTo(window, QPoint(0, 0)), parent->size());
    return shown;
}

// A till page filling a window of `size`, as the home screen holds it.
Pos *tillPageIn(QWidget &window, QSize size, PosBloc &bloc, const PosScreenServices &services)
{
    // The layout and the page are children of `window`, which therefore deletes them; the returned
    // pointer is valid as long as the window lives. The bloc is only referred to, so it has to
    // outlive the window.
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *page = new Pos(bloc, services, &window);
    layout->addWidget(page);
    window.resize(size);
    window.show();
    // QApplication::focusWidget() is null while no window of the application is active. The
    // keyboard tests send their keys to that widget, so the window is made the active one here.
    QApplication::setActiveWindow(&window);
    return page;
}

} // namespace

// Runs the till page, its receipt column and its dialog against a rig with a fake backend. A test
// first builds the rig and the scripted dialogs, queues the answers the dialogs are to give, then
// acts on the widgets and compares three records: the dialogs asked for (`m_dialogs->calls`), the
// receipts booked (`m_rig->cash->ended`) and the calls the script counted. Pages, columns and
// windows are locals of the test, so they are gone before cleanup() takes the rig with its bloc
// away.
class TillPageTest : public QObject {
    Q_OBJECT

private:
    // Owns the bloc that the pages and columns of a test refer to. It is made anew by the test
    // itself, because the tests need different tills: with or without a terminal, with or without
    // an opened day, with their own catalogue.
    std::unique_ptr<PosPaymentRig> m_rig;
    // Shared with the services handed to the page. The test keeps its own reference to queue
    // answers and to read `calls`, where a dialog leaves an entry such as "cash 12.50": its kind
    // and the amount it was asked for.
    std::shared_ptr<ScriptedTillDialogs> m_dialogs;

    // A signed-in till whose cart holds `total` in one line.
    void tillWithCart(double total, bool withTerminal = false)
    {
        // The dialogs and the rig are both in place before the sign-in, and the line is filled in
        // only after it. The callers build their page or column afterwards, on a till that already
        // has its cart.
        m_rig = std::make_unique<PosPaymentRig>(withTerminal);
        m_dialogs = std::make_shared<ScriptedTillDialogs>();
        QVERIFY(m_rig->signIn());
        QVERIFY(m_rig->fill({PosPaymentRig::line(u"Reparatur"_s, total, 19)}));
    }

private Q_SLOTS:
    // Qt Test calls the slot of this name after every test function and, for a test with data,
    // after every row, also when it failed. No rig, cart or queued dialog answer is carried over
    // to the next one.
    void cleanup()
    {
        m_rig.reset();
        m_dialogs.reset();
    }

    // The dialog is asked for the total of 12.50 and answers with 20.00. The payment has to be
    // booked with the 12.50 owed, and the 20.00 kept apart as the amount given; the change of 7.50
    // follows from the two.
    void cashPaysTheTotalAndRecordsWhatWasGiven()
    {
        tillWithCart(12.5);
        PositionsColumn column(*m_rig->bloc, tillScreenServices(m_dialogs));
        m_dialogs->cash.enqueue(20.0);
        column.payCash();
        // QTRY_COMPARE keeps the event loop running while it polls, which a payment waiting for
        // its dialog needs in order to go on; a plain comparison right after payCash() could come
        // too early.
        QTRY_COMPARE(m_rig->cash->ended.size(), 1);
        QCOMPARE(m_dialogs->calls, QStringList{u"cash 12.50"_s});
        QCOMPARE(tillPagePayments(m_rig->cash->ended.first()), u"CASH 12.50 given 20.00"_s);
    }

    void aSecondPressWhileAPaymentRunsIsIgnored()
    {
        tillWithCart(12.5);
        PositionsColumn column(*m_rig->bloc, tillScreenServices(m_dialogs));
        // With its answer held back for 100 ms the first dialog is still open when the next two
        // calls arrive. Without the delay the first payment could be over by then, and the calls
        // would no longer test a payment that is running.
        m_dialogs->cashDelay = std::chrono::milliseconds(100);
        m_dialogs->cash.enqueue(20.0);
        column.payCash();
        column.payCash();
        column.paySplit();
        QTRY_COMPARE(m_rig->cash->ended.size(), 1);
        // One entry stands for three calls: neither the second payCash() nor paySplit() got as far
        // as opening a dialog. The column must also be free again afterwards, or the next customer
        // could not pay.
        QCOMPARE(m_dialogs->calls, QStringList{u"cash 12.50"_s});
        QVERIFY(!column.isPaying());
    }

    void nothingIsPaidWithoutTransaction()
    {
        // Signed in but not filled, unlike tillWithCart(): there is no line in the cart and so no
        // active transaction to pay.
        m_rig = std::make_unique<PosPaymentRig>();
        m_dialogs = std::make_shared<ScriptedTillDialogs>();
        QVERIFY(m_rig->signIn());
        PositionsColumn column(*m_rig->bloc, tillScreenServices(m_dialogs));
        column.payCash();
        column.paySplit();
        column.payCard();
        // The test expects that nothing happens, and an empty list of calls would satisfy a
        // polling comparison at once. Letting the pending work run out first gives a wrongly
        // opened dialog the time to show up.
        runUntilIdle();
        QCOMPARE(m_dialogs->calls, QStringList());
        QCOMPARE(column.findChild<QLabel *>(u"transactionChip"_s)->text(), u"Keine Transaktion aktiv"_s);
        QCOMPARE(column.findChild<QLabel *>(u"sumLabel"_s)->text(), u"0,00 €"_s);
    }

    // A row gives the total, the answer of the split dialog, the answers of the card and cash
    // dialogs in the order they are asked for, and then what must come of it: the dialogs with the
    // amounts they were opened with, and the payments as tillPagePayments() writes them. The two
    // numbers of a SplitPaymentResult are the cash share first, then the card share.
    void splitPaymentFlows_data()
    {
        QTest::addColumn<double>("total");
        QTest::addColumn<SplitPaymentResult>("split");
        QTest::addColumn<QList<std::optional<CardPaymentResult>>>("card");
        QTest::addColumn<QList<std::optional<double>>>("cash");
        QTest::addColumn<QStringList>("dialogs");
        QTest::addColumn<QString>("booked"); // empty: nothing booked
        using Cards = QList<std::optional<CardPaymentResult>>;
        using Cash = QList<std::optional<double>>;
        QTest::newRow("cash only") << 10.0 << SplitPaymentResult{10, 0} << Cards{} << Cash{10.0}
                                   << QStringList{u"split 10.00"_s, u"cash 10.00"_s} << u"CASH 10.00 given 10.00"_s;
        // The split dialog answers with 20 in cash for a total of 10. The cash dialog must still
        // be opened with the 10 owed, and 10 is what is booked; the 20 appears only as the amount
        // given.
        QTest::newRow("cash beyond the total is change")
            << 10.0 << SplitPaymentResult{20, 0} << Cards{} << Cash{20.0}
            << QStringList{u"split 10.00"_s, u"cash 10.00"_s} << u"CASH 10.00 given 20.00"_s;
        QTest::newRow("card only") << 10.0 << SplitPaymentResult{0, 10} << Cards{CardPaymentResult::success} << Cash{}
                                   << QStringList{u"split 10.00"_s, u"card 10.00"_s} << u"NON_CASH 10.00 given 10.00"_s;
        // The card comes first although the cash share is the first number. The amount given adds
        // up both shares: 2.00 by card and 21.00 in cash make 23.00.
        QTest::newRow("card then cash") << 23.0 << SplitPaymentResult{21, 2} << Cards{CardPaymentResult::success}
                                        << Cash{21.0} << QStringList{u"split 23.00"_s, u"card 2.00"_s, u"cash 21.00"_s}
                                        << u"NON_CASH 2.00, CASH 21.00 given 23.00"_s;
        // The card share is settled before any cash is taken, so a failed card can end the whole
        // payment without money to hand back: no cash dialog opens and no receipt is booked.
        QTest::newRow("a failed card books nothing and asks no cash")
            << 23.0 << SplitPaymentResult{21, 2} << Cards{CardPaymentResult::failed} << Cash{}
            << QStringList{u"split 23.00"_s, u"card 2.00"_s} << QString();
        // Once the card has been charged the sale cannot simply be dropped, so a cash dialog
        // closed without an answer (std::nullopt) is opened again for the same 21.00. The second
        // answer is 50.00, which together with the 2.00 by card gives the 52.00.
        QTest::newRow("an abandoned cash dialog after the card asks again")
            << 23.0 << SplitPaymentResult{21, 2} << Cards{CardPaymentResult::success} << Cash{std::nullopt, 50.0}
            << QStringList{u"split 23.00"_s, u"card 2.00"_s, u"cash 21.00"_s, u"cash 21.00"_s}
            << u"NON_CASH 2.00, CASH 21.00 given 52.00"_s;
        QTest::newRow("split closed") << 23.0 << SplitPaymentResult{} << Cards{} << Cash{}
                                      << QStringList{u"split 23.00"_s} << QString();
    }
    void splitPaymentFlows()
    {
        QFETCH(double, total);
        QFETCH(SplitPaymentResult, split);
        QFETCH(QList<std::optional<CardPaymentResult>>, card);
        QFETCH(QList<std::optional<double>>, cash);
        QFETCH(QStringList, dialogs);
        QFETCH(QString, booked);
        tillWithCart(total);
        // For the row "split closed" no answer is queued. The dialog is still opened and recorded,
        // but the payment ends there with nothing booked.
        if (split != SplitPaymentResult{})
            m_dialogs->split.enqueue(split);
        for (const auto &result : card)
            m_dialogs->card.enqueue(result);
        for (const auto &given : cash)
            m_dialogs->cash.enqueue(given);
        // Without a terminal the card share is finished by hand, as the card dialog would.
        m_dialogs->onCardDialog = [&card](PosBloc *bloc) {
            if (!card.isEmpty() && card.first() == CardPaymentResult::success)
                bloc->add(CardPaymentSuccess{true});
        };
        PositionsColumn column(*m_rig->bloc, tillScreenServices(m_dialogs));
        column.paySplit();
        // A payment with several dialogs is over when isPaying() turns false, not when the first
        // receipt shows up. The idle run after it lets late events arrive before the calls are
        // compared, which matters most for the rows that expect no booking.
        QTRY_VERIFY(!column.isPaying());
        runUntilIdle();
        QCOMPARE(m_dialogs->calls, dialogs);
        if (booked.isEmpty()) {
            QCOMPARE(m_rig->cash->ended.size(), 0);
            return;
        }
        QTRY_COMPARE(m_rig->cash->ended.size(), 1);
        QCOMPARE(tillPagePayments(m_rig->cash->ended.first()), booked);
    }

    // With a terminal both the column and the page's listener follow the card payment, so the
    // receipt could be booked twice or the terminal started twice. payCard() is pressed three
    // times at different moments, and in the end there must be one terminal payment and one
    // receipt.
    void cardButtonStartsTheTerminalOnceAndTheListenerBooksNothing()
    {
        tillWithCart(30, true);
        // Holding the printing back opens a gap that is otherwise too short to test: the receipt
        // is already booked, but the sale is not yet finished. The third press below falls into
        // it.
        m_rig->script->stall(u"printReceipt"_s);
        Pos page(*m_rig->bloc, tillScreenServices(m_dialogs));
        // Reports the success through the terminal's own callback, as a terminal would, while the
        // card dialog is open. The dialog's result is queued separately in the next statement.
        m_dialogs->onCardDialog = [this](PosBloc *) {
            m_rig->terminal->callbacks.onPaymentSuccess();
        };
        m_dialogs->card.enqueue(CardPaymentResult::success);
        page.positionsColumn()->payCard();
        QTRY_COMPARE(m_dialogs->calls, QStringList{u"card 30.00"_s});
        page.positionsColumn()->payCard(); // while the terminal waits: no second payment
        // The receipt is booked and still printing, its cart gone: nothing to pay a second time.
        QTRY_COMPARE(m_rig->cash->ended.size(), 1);
        QTRY_VERIFY(m_rig->count(u"printReceipt"_s) == 1);
        // The transaction must be gone as soon as the receipt is booked, not only once it is
        // printed; this is what leaves the third press nothing to pay.
        QVERIFY(!m_rig->state().activeTransaction.has_value());
        page.positionsColumn()->payCard();
        m_rig->script->release(u"printReceipt"_s);
        // Printing ends and whatever was waiting for it runs on before the counts are read. A
        // second booking made only after the printing would otherwise go unnoticed.
        runUntilIdle();
        QCOMPARE(m_rig->count(u"zvtPayment"_s), 1);
        QCOMPARE(m_rig->cash->ended.size(), 1);
        QCOMPARE(tillPagePayments(m_rig->cash->ended.first()), u"NON_CASH 30.00 given 30.00"_s);
    }

    // Clicks the parts of three different rows: a single piece, a line of three and a line with
    // serial numbers. Then it takes a piece off with a short press of the delete key and removes a
    // whole line with a long one.
    void positionRowsOfferTheirDialogs()
    {
        m_rig = std::make_unique<PosPaymentRig>();
        m_dialogs = std::make_shared<ScriptedTillDialogs>();
        QVERIFY(m_rig->signIn());
        ReceiptPosition single = PosPaymentRig::line(u"Kabel"_s, 5, 19);
        ReceiptPosition triple = PosPaymentRig::line(u"Schraube"_s, 1, 7, 3);
        ReceiptPosition serial = PosPaymentRig::line(u"Display"_s, 90, 19, 2);
        Part serialPart = tillScreenPart(u"300"_s, u"Display"_s, 90, 5);
        // A line of a serial part stands for particular pieces, so its quantity cannot be typed
        // in. The row still shows a quantity label, for it holds two pieces, but a click on it
        // must open nothing.
        serialPart.useSerial = true;
        serial.part = serialPart;
        QVERIFY(m_rig->fill({single, triple, serial}));
        PositionsColumn column(*m_rig->bloc, tillScreenServices(m_dialogs));
        column.resize(700, 500);
        column.show();
        const QList<QWidget *> rows = column.findChildren<QWidget *>(u"positionRow"_s);
        QCOMPARE(rows.size(), 3);
        // A line with one piece shows neither quantity nor unit price; its total says the same
        // already. The label appears from the second piece on, as "3,00 x" in the next row.
        QVERIFY(!rows.at(0)->findChild<QLabel *>(u"quantityLabel"_s));
        QVERIFY(!rows.at(0)->findChild<QWidget *>(u"unitPriceBlock"_s));
        QCOMPARE(rows.at(1)->findChild<QLabel *>(u"quantityLabel"_s)->text(), u"3,00 x"_s);
        QTest::mouseClick(rows.at(1)->findChild<QLabel *>(u"quantityLabel"_s), Qt::LeftButton);
        QTest::mouseClick(rows.at(2)->findChild<QLabel *>(u"quantityLabel"_s), Qt::LeftButton);
        QTest::mouseClick(rows.at(0)->findChild<QWidget *>(u"totalPriceBlock"_s), Qt::LeftButton);
        // Three clicks, two dialogs: the click on the quantity of the "Display" row in between
        // leaves no entry. The extra parentheses keep the commas of the list from being read as
        // further arguments of the macro.
        QTRY_COMPARE(m_dialogs->calls, (QStringList{u"quantity Schraube"_s, u"price Kabel"_s}));
        QCOMPARE(column.findChild<QLabel *>(u"transactionChip"_s)->text(), u"Transaktion aktiv"_s);
        // 1 x 5 for the cable, 3 x 1 for the screws and 2 x 90 for the displays make 188.
        QCOMPARE(column.findChild<QLabel *>(u"sumLabel"_s)->text(), u"188,00 €"_s);

        QTest::mouseClick(rows.at(1)->findChild<QToolButton *>(u"deleteButton"_s), Qt::LeftButton);
        QTRY_COMPARE(m_rig->state().receiptPositions.at(1).quantity, 2.0);
        // A changed line gets a new row widget, and a replaced one that is still a child of the
        // column would be found as well, so the rows on show are collected. The list `rows` from
        // above must not be used for the second line after this change.
        const auto shownRows = [&column] {
            QList<QWidget *> shown;
            for (QWidget *row : column.findChildren<QWidget *>(u"positionRow"_s))
                if (row->isVisible())
                    shown << row;
            return shown;
        };
        QTRY_COMPARE(shownRows().size(), 3);
        // The row is taken away while its button is still held down, and the button is destroyed
        // with it. QPointer turns null then, whereas a plain pointer would dangle when the release
        // is sent below.
        QPointer<QToolButton> hold = shownRows().at(1)->findChild<QToolButton *>(u"deleteButton"_s);
        QTest::mousePress(hold, Qt::LeftButton);
        // Time is what is tested: a press held longer than a long press.
        QTest::qWait(600);
        if (hold) // held long enough, the whole line goes, and its row with it
            QTest::mouseRelease(hold, Qt::LeftButton);
        // The line still held two pieces. A short press would have left one of them and three
        // lines in the cart; two lines show that the long press took the whole line.
        QTRY_COMPARE(m_rig->state().receiptPositions.size(), 2);
    }

    // A line added, changed or removed changes its own row only: every other row stays the same
    // widget, in its place.
    void aChangedLineRebuildsItsRowOnly_data()
    {
        // `rebuilt` counts in the rows after the change and `removed` in those before it. No row
        // of data uses both: a change either builds one row anew or takes one away.
        QTest::addColumn<int>("pressed"); // the row whose delete key is pressed; -1: a part is added
        QTest::addColumn<int>("rebuilt"); // the row built anew; -1: none
        QTest::addColumn<int>("removed"); // the row that goes; -1: none
        // With the 60 lines numbered 0 to 59, the added part gets row 60, the one after the last.
        QTest::newRow("a part added") << -1 << 60 << -1;
        QTest::newRow("a piece taken off a line of three") << 3 << 3 << -1;
        QTest::newRow("the first line removed") << 0 << -1 << 0;
        QTest::newRow("a line in between removed") << 31 << -1 << 31;
        QTest::newRow("the last line removed") << 59 << -1 << 59;
    }
    void aChangedLineRebuildsItsRowOnly()
    {
        QFETCH(int, pressed);
        QFETCH(int, rebuilt);
        QFETCH(int, removed);
        m_rig = std::make_unique<PosPaymentRig>();
        m_dialogs = std::make_shared<ScriptedTillDialogs>();
        const Part cable = tillScreenPart(u"100200301"_s, u"Kabel"_s, 5, 500);
        m_rig->parts->catalogue = {cable};
        QVERIFY(m_rig->signIn());
        QList<ReceiptPosition> lines;
        for (int i = 0; i < 60; ++i)
            lines << PosPaymentRig::line(u"Reparatur %1"_s.arg(i), 10 + i, 19, i % 3 == 0 && i > 0 ? 3 : 1);
        QVERIFY(m_rig->fill(lines));
        Pos page(*m_rig->bloc, tillScreenServices(m_dialogs));
        page.resize(1400, 800);
        page.show();
        QTRY_COMPARE(page.shownTileCount(), 1);
        auto *scroll = page.findChild<QScrollArea *>(u"positionsScroll"_s);
        // In the order the column shows them, from the top.
        const auto shownRows = [scroll] {
            // Rows just added or removed are placed only when the pending layout request is
            // handled. It is delivered here at once, so the positions sorted by below are the
            // current ones.
            QCoreApplication::sendPostedEvents(scroll->widget(), QEvent::LayoutRequest); // placed
            QList<QWidget *> shown;
            for (QWidget *row : scroll->widget()->findChildren<QWidget *>(u"positionRow"_s))
                if (row->isVisible())
                    shown << row;
            // findChildren() follows the list of children, where a row built anew comes after the
            // older ones wherever it is shown. The top edge in the scrolled widget gives the order
            // the cashier sees.
            std::ranges::sort(shown, {},
                              [scroll](const QWidget *row) { return row->mapTo(scroll->widget(), QPoint()).y(); });
            return shown;
        };
        QTRY_COMPARE(shownRows().size(), 60);
        const QList<QWidget *> before = shownRows();

        if (pressed < 0) {
            page.addPart(cable);
        } else {
            scroll->ensureWidgetVisible(before.at(pressed));
            runUntilIdle();
            QTest::mouseClick(before.at(pressed)->findChild<QToolButton *>(u"deleteButton"_s), Qt::LeftButton);
        }
        // The added part makes 61 lines, the piece taken off leaves 60, a removed line leaves 59.
        // In the data a rebuilt row 60 occurs only when a part is added.
        const int expected = 60 + (rebuilt == 60 ? 1 : 0) - (removed >= 0 ? 1 : 0);
        QTRY_COMPARE(m_rig->state().receiptPositions.size(), expected);
        QTRY_COMPARE(shownRows().size(), expected);
        const QList<QWidget *> after = shownRows();
        // The list says which widget must stand in which place. With row 31 removed, the widget
        // once at 32 is expected at 31; for the added part a null is appended as the 61st entry;
        // for the piece taken off the entry 3 becomes null. The old pointers are from here on only
        // compared and not followed, since some of the rows may be destroyed.
        QList<QWidget *> expectedRows = before; // null: built anew
        if (removed >= 0)
            expectedRows.removeAt(removed);
        if (rebuilt >= expectedRows.size())
            expectedRows.append(nullptr);
        else if (rebuilt >= 0)
            expectedRows[rebuilt] = nullptr;
        QCOMPARE(after.size(), expectedRows.size());
        for (int i = 0; i < after.size(); ++i) {
            // A kept row must be the very same widget. For a null entry the opposite is asked: the
            // row must not be one of those from before, or the changed line would still be shown
            // by its old row.
            if (expectedRows.at(i))
                QVERIFY2(after.at(i) == expectedRows.at(i), qPrintable(u"row %1 rebuilt"_s.arg(i)));
            else
                QVERIFY2(!before.contains(after.at(i)), qPrintable(u"row %1 not built anew"_s.arg(i)));
        }
        // What each row shows is still its own line.
        for (int i = 0; i < after.size(); ++i)
            QCOMPARE(after.at(i)->findChild<QLabel *>(u"positionNameLabel"_s)->text(),
                     m_rig->state().receiptPositions.at(i).name);
    }

    // A cart far longer than its view: Tab walks from the first row's delete key through every row's,
    // top to bottom, scrolling each into view, also the row rebuilt for its change; and the cart
    // shows on screen what it holds after lines changed below and within the view.
    void tabReachesEveryRowOfALongCart()
    {
        m_rig = std::make_unique<PosPaymentRig>();
        m_dialogs = std::make_shared<ScriptedTillDialogs>();
        QVERIFY(m_rig->signIn());
        QList<ReceiptPosition> lines;
        for (int i = 0; i < 80; ++i)
            lines << PosPaymentRig::line(u"Reparatur %1"_s.arg(i), 10 + i, 19, i == 1 || i == 32 ? 2 : i == 50 ? 3 : 1);
        QVERIFY(m_rig->fill(lines));
        QWidget window;
        Pos *page = tillPageIn(window, QSize(1400, 800), *m_rig->bloc, tillScreenServices(m_dialogs));
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *scroll = page->findChild<QScrollArea *>(u"positionsScroll"_s);
        // Gives the delete keys in the order of their rows from top to bottom. This is the order
        // Tab is expected to follow, and the children's own order would not show it once a row has
        // been rebuilt.
        const auto deleteKeys = [scroll] {
            QCoreApplication::sendPostedEvents(scroll->widget(), QEvent::LayoutRequest); // placed
            QList<QWidget *> rows;
            for (QWidget *row : scroll->widget()->findChildren<QWidget *>(u"positionRow"_s))
                if (row->isVisible())
                    rows << row;
            std::ranges::sort(rows, {},
                              [scroll](const QWidget *row) { return row->mapTo(scroll->widget(), QPoint()).y(); });
            QList<QWidget *> keys;
            for (QWidget *row : std::as_const(rows))
                keys << row->findChild<QToolButton *>(u"deleteButton"_s);
            return keys;
        };
        QTRY_COMPARE(deleteKeys().size(), 80);
        // A piece taken off a line in between: its row is built anew.
        m_rig->bloc->add(RemoveReceiptPosition{50, false});
        QTRY_COMPARE(m_rig->state().receiptPositions.at(50).quantity, 2.0);
        // findChild() gives null for a row that has no delete key yet; the walk starts only when
        // the keys are complete.
        QTRY_VERIFY(!deleteKeys().contains(nullptr));
        runUntilIdle();
        const QList<QWidget *> keys = deleteKeys();
        QCOMPARE(keys.size(), 80);

        keys.first()->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), keys.first());
        QList<QWidget *> reached{keys.first()};
        // 79 presses would do if Tab went straight from key to key. The limit of 200 leaves room
        // for other stops in between and ends the loop if the focus goes round without reaching
        // every row; the comparison of the sizes then fails.
        for (int press = 0; press < 200 && reached.size() < keys.size(); ++press) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget *focused = QApplication::focusWidget();
            // Other controls that take the focus, and keys met a second time, are passed over;
            // only the first arrival at a key counts for the order.
            if (!keys.contains(focused) || reached.contains(focused))
                continue;
            reached << focused;
            // The cashier sees the key the focus went to.
            const QRect shown(focused->mapTo(scroll->viewport(), QPoint()), focused->size());
            QVERIFY2(scroll->viewport()->rect().contains(shown),
                     qPrintable(u"row %1 outside the view"_s.arg(keys.indexOf(focused))));
        }
        QCOMPARE(reached.size(), keys.size());
        // Top to bottom, the row built anew in its place among them.
        QCOMPARE(reached, keys);

        // Lines added and removed below the view, one changed and one removed within it, then the cart
        // shrunk to fewer lines than the view holds: what the screen shows of the cart is what the cart,
        // drawn afresh, looks like.
        const auto shownAsDrawn = [&window, scroll] {
            // Compares what the screen holds with a fresh rendering of the same area. Rows that
            // were moved or scrolled without being repainted show up as a difference, which a look
            // at the widgets' positions alone would miss.
            runUntilIdle();
            const QRect view(scroll->viewport()->mapTo(&window, QPoint()), scroll->viewport()->size());
            // grab() has the widgets draw themselves anew, while grabWindow() below reads what is
            // already on the screen. Both are brought to the same pixel format, because images in
            // different formats do not compare as equal.
            const QImage fresh = window.grab(view).toImage().convertToFormat(QImage::Format_RGB32);
            const QImage shown = window.screen()
                                     ->grabWindow(window.winId(), view.x(), view.y(), view.width(), view.height())
                                     .toImage()
                                     .convertToFormat(QImage::Format_RGB32);
            return shown == fresh;
        };
        // At the top of the cart, rows 1 and 2 are within the view, while rows 32 and 60 and the
        // added lines are below it.
        scroll->verticalScrollBar()->setValue(0);
        m_rig->bloc->add(RemoveReceiptPosition{32, false}); // its row comes between two full blocks
        m_rig->bloc->add(AddReceiptPosition{PosPaymentRig::line(u"Akku"_s, 30, 19), std::nullopt});
        m_rig->bloc->add(RemoveReceiptPosition{60, true});
        m_rig->bloc->add(RemoveReceiptPosition{1, false});
        m_rig->bloc->add(AddReceiptPosition{PosPaymentRig::line(u"Kabel"_s, 5, 19, 2), std::nullopt});
        m_rig->bloc->add(RemoveReceiptPosition{2, true});
        QTRY_COMPARE(m_rig->state().receiptPositions.size(), 80);
        QTRY_COMPARE(deleteKeys().size(), 80);
        // Each row shows its own line, in the cart's order, one under the other.
        int below = 0;
        const QList<QWidget *> changed = deleteKeys();
        for (int i = 0; i < changed.size(); ++i) {
            // The delete key is a direct child of its row; its parent is therefore the widget that
            // also holds the name label.
            const QWidget *row = changed.at(i)->parentWidget();
            QCOMPARE(row->findChild<QLabel *>(u"positionNameLabel"_s)->text(),
                     m_rig->state().receiptPositions.at(i).name);
            // `below` is the first free pixel under the row before. A row at 0 with a height of 40
            // sets it to 40, so the next may start at 40 but not at 39; gaps between rows are
            // allowed.
            const int top = row->mapTo(scroll->widget(), QPoint()).y();
            QVERIFY2(top >= below, qPrintable(u"row %1 overlaps the one above"_s.arg(i)));
            below = top + row->height();
        }
        QVERIFY(shownAsDrawn());
        for (int i = 0; i < 76; ++i)
            m_rig->bloc->add(RemoveReceiptPosition{0, true});
        QTRY_COMPARE(m_rig->state().receiptPositions.size(), 4);
        QTRY_COMPARE(deleteKeys().size(), 4);
        QVERIFY(shownAsDrawn());
    }

    // However long the cart grows, the column keeps its width: the catalogue's search box and tiles
    // beside it are never cut.
    void theColumnKeepsItsWidthAsTheCartGrows_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::newRow("1024x768") << QSize(1024, 768);
        QTest::newRow("1280x800") << QSize(1280, 800);
    }
    void theColumnKeepsItsWidthAsTheCartGrows()
    {
        QFETCH(QSize, window);
        m_rig = std::make_unique<PosPaymentRig>();
        m_dialogs = std::make_shared<ScriptedTillDialogs>();
        m_rig->parts->catalogue = {tillScreenPart(u"100200301"_s, u"Kabel"_s, 5, 500)};
        QVERIFY(m_rig->signIn());
        QVERIFY(m_rig->fill({PosPaymentRig::line(u"Reparatur"_s, 10, 19)}));
        Pos page(*m_rig->bloc, tillScreenServices(m_dialogs));
        page.resize(window);
        page.show();
        QTRY_COMPARE(page.shownTileCount(), 1);
        auto *column = page.positionsColumn();
        auto *search = page.findChild<CustomTextField *>(u"searchField"_s);
        auto *catalogue = page.findChild<QScrollArea *>(u"catalogueList"_s);
        QVERIFY(search && catalogue);
        // The widths are measured once the page has settled with one line in the cart; they are
        // the measure for the long carts below.
        runUntilIdle();
        const int columnWidth = column->width();
        const int searchWidth = search->width();
        // The viewport is measured rather than the scroll area: it is the part the tiles are drawn
        // in, and it gets narrower when a scroll bar takes room from it.
        const int catalogueWidth = catalogue->viewport()->width();
        for (const int lines : {50, 200}) {
            // Starts at the lines already there, so the first round adds 49 and the second 150.
            // The long name and every other line with two pieces, which adds a quantity and a unit
            // price to the row, ask for more width than the first line did.
            for (int i = int(m_rig->state().receiptPositions.size()); i < lines; ++i)
                m_rig->bloc->add(AddReceiptPosition{
                    PosPaymentRig::line(u"Reparatur mit einem längeren Namen %1"_s.arg(i), 10 + i, 19, 1 + i % 2),
                    std::nullopt});
            QTRY_COMPARE(m_rig->state().receiptPositions.size(), lines);
            runUntilIdle();
            QCOMPARE(column->width(), columnWidth);
            QCOMPARE(search->width(), searchWidth);
            QCOMPARE(catalogue->viewport()->width(), catalogueWidth);
        }
    }

    void keysAndScansReachTheTill()
    {
        m_rig = std::make_unique<PosPaymentRig>();
        m_dialogs = std::make_shared<ScriptedTillDialogs>();
        QVERIFY(m_rig->signIn());
        // The page reads the time from this variable instead of the system clock, so the pauses
        // between keys are exact however slow the machine is. It is declared before the page
        // because the clock refers to it.
        QDateTime now(QDate(2025, 3, 17), QTime(10, 0));
        PosScreenServices services = tillScreenServices(m_dialogs);
        services.clock = [&now] {
            return now;
        };
        Pos page(*m_rig->bloc, services);
        page.resize(1400, 800);
        page.show();
        page.setFocus();
        const auto type = [&](const QString &keys, int gapMs) {
            for (const QChar key : keys) {
                // The clock moves on before the key is sent, so the page sees the key `gapMs`
                // after the one before it.
                now = now.addMSecs(gapMs);
                if (key == u'\n')
                    QTest::keyClick(&page, Qt::Key_Return);
                else
                    QTest::keyClick(&page, key.toLatin1());
            }
        };
        // Three digits and Enter are taken as a typed price, 1,23 €, and the till goes on to ask
        // for a name. The five digits further down come at the same pace of 20 ms but are looked
        // up as a short number, so the pace alone does not make a scan.
        type(u"123\n"_s, 20);
        QTRY_COMPARE(m_dialogs->calls, QStringList{u"name"_s});
        QCOMPARE(page.findChild<QLabel *>(u"priceLabel"_s)->text(), u"1,23 €"_s);

        // A second of silence separates the scan from the keys typed before; the digits must not
        // be joined to the "123" still standing in the price.
        now = now.addSecs(1);
        type(u"40123\n"_s, 20);
        QTRY_COMPARE(m_rig->count(u"resolveShort 40123"_s), 1);
        QCOMPARE(m_dialogs->calls, QStringList{u"name"_s}); // a scan is no "save"

        auto *search = page.findChild<CustomTextField *>(u"searchField"_s);
        search->focusInput();
        QTest::keyClicks(search->inputWidget(), u"99"_s);
        QTest::keyClick(search->inputWidget(), Qt::Key_Return);
        runUntilIdle();
        // Typed into the search field, "99" and Enter must not reach the page's own key handling.
        // They would leave a price here if they did.
        QCOMPARE(m_rig->state().price, QString()); // the scan emptied it; the search field keeps its keys
    }

    // Checks which parts can be put into the cart, how the number left follows the cart, and that
    // changing the tab empties the search field together with the query.
    void tabsClearTheSearchAndAvailabilityFollowsTheCart()
    {
        m_rig = std::make_unique<PosPaymentRig>();
        m_dialogs = std::make_shared<ScriptedTillDialogs>();
        Part akku = tillScreenPart(u"100200300"_s, u"Akku"_s, 30, 3, 1);
        Part cable = tillScreenPart(u"100200301"_s, u"Kabel"_s, 5, 0);
        Part service = tillScreenPart(u"100200302"_s, u"Datenrettung"_s, 49, 0);
        // Without stock like the cable, but a service: it can be sold all the same and has no
        // entry among the availabilities.
        service.service = true;
        m_rig->parts->catalogue = {akku, cable, service};
        QVERIFY(m_rig->signIn());
        Pos page(*m_rig->bloc, tillScreenServices(m_dialogs));
        page.resize(1400, 800);
        page.show();
        QTRY_COMPARE(page.shownTileCount(), 3);
        QCOMPARE(page.shownAvailability().value(u"100200300"_s), 3);
        QCOMPARE(page.shownAvailability().contains(u"100200302"_s), false);

        page.addPart(cable); // none left: nothing is added
        page.addPart(service);
        page.addPart(akku);
        QTRY_COMPARE(m_rig->state().receiptPositions.size(), 2);
        // Of three batteries one lies in the cart, which leaves two. The number follows the open
        // cart, long before the sale is booked.
        QTRY_COMPARE(page.shownAvailability().value(u"100200300"_s), 2);

        auto *search = page.findChild<CustomTextField *>(u"searchField"_s);
        search->focusInput();
        QTest::keyClicks(search->inputWidget(), u"Ak"_s);
        QTRY_COMPARE(m_rig->state().partQuery, u"Ak"_s);
        // The event is sent to the bloc directly, so the field has to follow the bloc's state;
        // clearing it in a click on the tab would not be enough.
        m_rig->bloc->add(ChangePosTab{false});
        QTRY_COMPARE(search->text(), QString());
    }

    // The catalogue's tiles come a few at a time and page after page: they stand in the parts' order one
    // below the other, every one shown; a new search leaves only its own.
    void catalogueTilesStandInTheirPartsOrder()
    {
        m_rig = std::make_unique<PosPaymentRig>();
        m_dialogs = std::make_shared<ScriptedTillDialogs>();
        for (int i = 0; i < 140; ++i)
            m_rig->parts->catalogue << tillScreenPart(QString::number(300000 + i), u"Teil %1"_s.arg(i), 1 + i, 2);
        QVERIFY(m_rig->signIn());
        Pos page(*m_rig->bloc, tillScreenServices(m_dialogs));
        page.resize(1400, 800);
        page.show();
        // The parts come in pages, and one event asks for one more. Each round must bring at least
        // one new part or the check inside fails the test, so the loop cannot run forever. `parts`
        // has no value before the first load, which counts as an empty list here.
        while (m_rig->state().parts.value_or(QList<Part>()).size() < 140) {
            const qsizetype loaded = m_rig->state().parts.value_or(QList<Part>()).size();
            m_rig->bloc->add(PosLoadParts{m_rig->state().partQuery});
            QTRY_VERIFY(m_rig->state().parts.value_or(QList<Part>()).size() > loaded);
        }
        QTRY_COMPARE(page.shownTileCount(), 140);
        auto *list = page.findChild<QScrollArea *>(u"catalogueList"_s);
        QVERIFY(list);
        // Name and top edge of every shown tile, within the list, top to bottom.
        const auto shownTiles = [list] {
            QList<std::pair<int, QString>> shown;
            for (QWidget *tile : list->widget()->findChildren<QWidget *>(u"partTile"_s)) {
                if (tile->isVisible())
                    shown << std::pair{tile->mapTo(list->widget(), QPoint(0, 0)).y(),
                                       tile->findChild<QLabel *>(u"partNameLabel"_s)->text()};
            }
            // Pairs sort by the top edge first. The names below must then run from "Teil 0" to
            // "Teil 139"; the strict comparison of the edges also catches two tiles at the same
            // height, which the sort would put in order by name.
            std::sort(shown.begin(), shown.end());
            return shown;
        };
        QTRY_COMPARE(shownTiles().size(), 140);
        const QList<std::pair<int, QString>> tiles = shownTiles();
        for (int i = 0; i < tiles.size(); ++i) {
            QCOMPARE(tiles.at(i).second, u"Teil %1"_s.arg(i));
            if (i > 0)
                QVERIFY2(tiles.at(i).first > tiles.at(i - 1).first, qPrintable(tiles.at(i).second));
        }

        auto *search = page.findChild<CustomTextField *>(u"searchField"_s);
        search->focusInput();
        QTest::keyClicks(search->inputWidget(), u"Teil 13"_s);
        QTRY_COMPARE(m_rig->state().partQuery, u"Teil 13"_s);
        QTRY_COMPARE(m_rig->state().parts.value_or(QList<Part>()).size(), 11); // 13 and 130 to 139
        QTRY_COMPARE(page.shownTileCount(), 11);
        QTRY_COMPARE(shownTiles().size(), 11);
        for (const auto &[top, name] : shownTiles())
            QVERIFY2(name.startsWith(u"Teil 13"_s), qPrintable(name));
    }

    // Tiles with names long enough to wrap, page after page: each tile is as high as its texts need, no
    // two overlap, and a page coming in leaves the tiles already laid out alone (the whole list was laid
    // out again, twice, for every few tiles that came in). A wider list wraps the names anew.
    void catalogueTilesAreLaidOutOnceAndFitTheirNames()
    {
        m_rig = std::make_unique<PosPaymentRig>();
        m_dialogs = std::make_shared<ScriptedTillDialogs>();
        // The long part of the name is repeated 0, 1, 2 or 3 times in turn, so tiles of different
        // height follow each other, and tile 3 has one of the longest names.
        for (int i = 0; i < 90; ++i)
            m_rig->parts->catalogue << tillScreenPart(
                QString::number(400000 + i), u"Teil %1 "_s.arg(i) + u"mit einem langen Namen "_s.repeated(i % 4), 1 + i,
                2);
        QVERIFY(m_rig->signIn());
        Pos page(*m_rig->bloc, tillScreenServices(m_dialogs));
        page.resize(1400, 800);
        page.show();
        auto *list = page.findChild<QScrollArea *>(u"catalogueList"_s);
        QVERIFY(list);
        QTRY_VERIFY(page.shownTileCount() > 0);

        // Counts the resize events a tile gets and returns false, so the tile still handles them
        // as usual. A tile without an entry in the hash was not resized since the filter was
        // installed.
        struct ResizeCounter : QObject {
            QHash<QObject *, int> resizes;
            bool eventFilter(QObject *watched, QEvent *event) override
            {
                if (event->type() == QEvent::Resize)
                    ++resizes[watched];
                return false;
            }
        } counter;
        const auto tiles = [list] {
            return list->widget()->findChildren<QWidget *>(u"partTile"_s);
        };
        // Waits until there are as many tiles as loaded parts and all of them are visible, then
        // lets the rest of the layout work run. Without this a later measurement could fall
        // between two batches of tiles.
        const auto settledTiles = [&] {
            QTRY_COMPARE(page.shownTileCount(), m_rig->state().parts.value_or(QList<Part>()).size());
            QTRY_VERIFY(std::ranges::all_of(tiles(), [](QWidget *tile) { return tile->isVisible(); }));
            runUntilIdle();
        };
        settledTiles();
        const QList<QWidget *> firstPage = tiles();
        // The filter goes on only after the first page has settled, so the sizes the tiles get
        // when first laid out are not counted. The page itself keeps its size until the counts are
        // compared; any resize counted comes from the tiles added later.
        for (QWidget *tile : firstPage)
            tile->installEventFilter(&counter);
        while (m_rig->state().parts.value_or(QList<Part>()).size() < 90) {
            const qsizetype loaded = m_rig->state().parts.value_or(QList<Part>()).size();
            m_rig->bloc->add(PosLoadParts{m_rig->state().partQuery});
            QTRY_VERIFY(m_rig->state().parts.value_or(QList<Part>()).size() > loaded);
            settledTiles();
        }
        QCOMPARE(tiles().size(), 90);
        for (QWidget *tile : firstPage)
            QVERIFY2(counter.resizes.value(tile) == 0,
                     qPrintable(tile->findChild<QLabel *>(u"partNameLabel"_s)->text()));

        // Top to bottom, each tile at least as high as its name needs at its width, below the one before.
        const auto checkFit = [&] {
            // Run at each of the widths: the height a name needs depends on the width it may wrap
            // in, so a tile that fits at one width can cut its text at another.
            QList<QWidget *> shown = tiles();
            std::ranges::sort(shown, {}, [list](QWidget *tile) { return tile->mapTo(list->widget(), QPoint()).y(); });
            int bottom = -1;
            for (QWidget *tile : shown) {
                const auto *name = tile->findChild<QLabel *>(u"partNameLabel"_s);
                QVERIFY2(name->height() >= name->heightForWidth(name->width()), qPrintable(name->text()));
                QVERIFY2(tile->height() >= tile->layout()->totalHeightForWidth(tile->width()),
                         qPrintable(name->text()));
                const int top = tile->mapTo(list->widget(), QPoint()).y();
                QVERIFY2(top > bottom, qPrintable(name->text()));
                // The last pixel line the tile covers. A tile at 0 with a height of 50 ends at 49,
                // so the next has to start at 50 or below; the starting value of -1 allows the
                // first tile to begin at 0.
                bottom = top + tile->height() - 1;
            }
        };
        checkFit();
        // The catalogue column grows with a wide window: the names wrap into fewer lines, and back again.
        const int narrowHeight = firstPage.at(3)->height();
        page.resize(2200, 800);
        QTRY_VERIFY(firstPage.at(3)->height() < narrowHeight);
        runUntilIdle();
        checkFit();
        page.resize(1400, 800);
        QTRY_COMPARE(firstPage.at(3)->height(), narrowHeight);
        runUntilIdle();
        checkFit();

        // The wheel over a tile scrolls the batches with it.
        QWidget *tile = firstPage.at(1);
        const int top = tile->mapTo(list->viewport(), QPoint()).y();
        // The wheel is turned over a tile, not over the list: the event has to find its way from
        // the tile to the scroll area. The tile's top moves up within the viewport, and the scroll
        // bar leaves 0.
        QVERIFY(turnWheelOver(tile, -2));
        QTRY_VERIFY(tile->mapTo(list->viewport(), QPoint()).y() < top);
        QVERIFY(list->verticalScrollBar()->value() > 0);
    }

    void secondHandDevicesShowTheirPictureAndSell()
    {
        m_rig = std::make_unique<PosPaymentRig>();
        m_dialogs = std::make_shared<ScriptedTillDialogs>();
        BoughtDeviceData bought;
        bought.boughtDeviceId = u"bd-1"_s;
        bought.imei = u"356789104512347"_s;
        bought.projectedSalePrice = 329;
        // Decides the tax rate of the sale: bought from a business, the device is sold at 19
        // percent, as checked on the cart line below.
        bought.isB2b = true;
        bought.saleNotes = u"Akku 91 %"_s;
        BoughtDeviceImage image;
        image.imageUrl = u"https://bilder.example/bd-1.png"_s;
        bought.deviceImages = {image};
        m_rig->devices->byNumber.insert(u"17-25"_s, BoughtDevice(bought));
        QVERIFY(m_rig->signIn());
        QStringList downloads;
        QImage picture(40, 20, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        QByteArray png;
        // The picture is encoded in memory, so the page gets real PNG data to decode without a
        // file or a network.
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        PosScreenServices services = tillScreenServices(m_dialogs);
        // Takes the place of the download and notes each address asked for. The address is taken
        // by value, so the coroutine keeps its own copy however long it is suspended.
        services.downloadPicture = [&downloads, png](QString url) -> QCoro::Task<QByteArray> {
            downloads << url;
            co_return png;
        };
        Pos page(*m_rig->bloc, services);
        page.resize(1400, 800);
        page.show();
        m_rig->bloc->add(ChangePosTab{false});
        QWidget *tile = nullptr;
        // The tile is looked up again on every poll, because it does not exist until the devices
        // are loaded; the assignment within the condition keeps the one that was found visible for
        // the click.
        QTRY_VERIFY((tile = page.findChild<QWidget *>(u"deviceTile"_s)) && tile->isVisible());
        QTRY_COMPARE(downloads, QStringList{u"https://bilder.example/bd-1.png"_s});
        QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(150, 5));
        QTRY_COMPARE(m_rig->state().receiptPositions.size(), 1);
        // The line carries the device along: its number as the reference, its id and the projected
        // sale price of 329 in `soldDevice`.
        const ReceiptPosition line = m_rig->state().receiptPositions.first();
        QVERIFY(line.name.startsWith(u"Gebrauchtgerät: "_s));
        QCOMPARE(line.taxRate, 19.0); // bought from a business
        QCOMPARE(line.reference, std::optional(u"356789104512347"_s));
        QCOMPARE(line.soldDevice->boughtDeviceId, u"bd-1"_s);
        QCOMPARE(line.soldDevice->price, 329.0);
    }

    void serialPartsAskForThePiece()
    {
        m_rig = std::make_unique<PosPaymentRig>();
        m_dialogs = std::make_shared<ScriptedTillDialogs>();
        QVERIFY(m_rig->signIn());
        Pos page(*m_rig->bloc, tillScreenServices(m_dialogs));
        Part display = tillScreenPart(u"100200300"_s, u"Display"_s, 90, 3);
        display.useSerial = true;
        // No piece is queued yet, so the serial dialog gives none. The single line in the cart
        // after the second call shows that this first one added nothing.
        page.addPart(display); // closed without a piece: nothing
        IndividualPart piece;
        piece.shortId = u"A7K2"_s;
        m_dialogs->serial.enqueue(piece);
        page.addPart(display);
        QTRY_COMPARE(m_rig->state().receiptPositions.size(), 1);
        const ReceiptPosition line = m_rig->state().receiptPositions.first();
        // The cart line refers to the chosen piece by its short id, and `referenceDomain` says
        // that the reference names a part; the sold device above has its own number in the same
        // field.
        QCOMPARE(line.reference, std::optional(u"A7K2"_s));
        QCOMPARE(line.individualParts.size(), 1);
        QCOMPARE(line.referenceDomain, std::optional(ReferenceDomain::part));
    }

    void bannerStartsTheDay()
    {
        // The second argument gives a till whose day has not been started, which is what puts the
        // banner on show.
        m_rig = std::make_unique<PosPaymentRig>(false, false);
        m_dialogs = std::make_shared<ScriptedTillDialogs>();
        // The amount counted at the last closing is offered when the new day is opened: the dialog
        // is called with 250.50.
        m_rig->cash->lastClosingAmount = 250.5;
        QVERIFY(m_rig->signIn());
        Pos page(*m_rig->bloc, tillScreenServices(m_dialogs));
        page.resize(1400, 800);
        page.show();
        auto *banner = page.findChild<QLabel *>(u"noSessionBanner"_s);
        QVERIFY(banner->isVisible());
        QTest::mouseClick(banner, Qt::LeftButton);
        QTRY_COMPARE(m_dialogs->calls, QStringList{u"opening 250.50"_s});
        // Starting the day opens the drawer, and the opening is recorded with its reason and the
        // name of the signed-in user.
        QTRY_COMPARE(m_rig->cash->drawerEvents.size(), 1);
        QCOMPARE(m_rig->cash->drawerEvents.first().reason,
                 std::optional(u"Öffnen der Kassenschublade für Tagesbeginn"_s));
        QCOMPARE(m_rig->cash->drawerEvents.first().userName, u"Lena Berger"_s);
    }

    void tillButtonsAndMenu()
    {
        m_rig = std::make_unique<PosPaymentRig>(true);
        m_dialogs = std::make_shared<ScriptedTillDialogs>();
        QVERIFY(m_rig->signIn());
        Pos page(*m_rig->bloc, tillScreenServices(m_dialogs));
        page.resize(1400, 800);
        page.show();
        QCOMPARE(page.findChild<AnimatedStatusIndicator *>(u"terminalIndicator"_s)->label(),
                 u"EC-Terminal verbunden"_s);
        QTest::mouseClick(page.findChild<QWidget *>(u"openDrawerButton"_s), Qt::LeftButton);
        QTest::mouseClick(page.findChild<QWidget *>(u"receiptExportButton"_s), Qt::LeftButton);
        QTest::mouseClick(page.findChild<QWidget *>(u"terminalClosingButton"_s), Qt::LeftButton);
        // The closing of the terminal opens no dialog, so three clicks leave two entries; its own
        // trace is the call counted in the next statement.
        QTRY_COMPARE(m_dialogs->calls, (QStringList{u"drawer Lena Berger"_s, u"range"_s}));
        QTRY_COMPARE(m_rig->count(u"zvtCloseDay"_s), 1);
        QTest::mouseClick(page.findChild<QWidget *>(u"dataExportButton"_s), Qt::LeftButton);
        QTRY_VERIFY(m_dialogs->calls.contains(u"export"_s));
        auto *menu = page.findChild<QMenu *>(u"tillMenu"_s);
        // The menu entries are addressed by their position: 0 is the annulation here, and 1 is the
        // invoice in the test of the listener. An entry inserted before them shifts both.
        menu->actions().at(0)->trigger();
        QTRY_VERIFY(m_dialogs->calls.contains(u"annulation"_s));

        // The loss is reported by the terminal itself, without any press on the page; the
        // indicator must change its text and its colour on its own.
        m_rig->terminal->callbacks.onConnectionLost();
        QTRY_COMPARE(page.findChild<AnimatedStatusIndicator *>(u"terminalIndicator"_s)->label(),
                     u"EC-Terminal nicht verbunden"_s);
        QCOMPARE(page.findChild<AnimatedStatusIndicator *>(u"terminalIndicator"_s)->color(), pos_ui::red);
    }

    // "Tagesabschluss (EC)" tells what became of it: running while the terminal works, then done (with
    // the terminal's total when it gave one) or why not.
    void theTerminalsEndOfDayIsTold_data()
    {
        // `status` is the state the terminal is in before the button is pressed, `closing` what it
        // answers and `failure` an error thrown instead of an answer. `told` is the full text of
        // the one notice expected, title included.
        QTest::addColumn<bool>("withTerminal");
        QTest::addColumn<std::optional<ZvtStatus>>("status");
        QTest::addColumn<ZvtDayClosing>("closing");
        QTest::addColumn<QString>("failure"); // the terminal client's own failure; empty: none
        QTest::addColumn<QString>("told");
        const ZvtDayClosing done{
            .completed = true, .refused = false, .errorCode = std::nullopt, .totalCents = std::nullopt};
        // The total is in cents: 248900 is told as 2489,00 €.
        const ZvtDayClosing total{.completed = true, .refused = false, .errorCode = std::nullopt, .totalCents = 248900};
        // The code is told in hexadecimal digits, as "Fehlercode 6F".
        const ZvtDayClosing code{
            .completed = false, .refused = false, .errorCode = quint8(0x6F), .totalCents = std::nullopt};
        const ZvtDayClosing refused{
            .completed = false, .refused = true, .errorCode = std::nullopt, .totalCents = std::nullopt};
        const std::optional<ZvtStatus> registered = ZvtStatus::registered;
        QTest::newRow("done") << true << registered << done << QString()
                              << u"Tagesabschluss (EC): Der Tagesabschluss am EC-Terminal wurde durchgeführt."_s;
        QTest::newRow("done with the day's total")
            << true << registered << total << QString()
            << u"Tagesabschluss (EC): Der Tagesabschluss am EC-Terminal wurde durchgeführt. Umsatz laut Terminal: "
               u"2489,00 €."_s;
        // A declined card is a finished payment, so it does not stand in the way of the end of
        // day; a payment whose outcome is unknown, further down, does.
        QTest::newRow("after a declined card")
            << true << std::optional<ZvtStatus>(ZvtStatus::paymentFailed) << done << QString()
            << u"Tagesabschluss (EC): Der Tagesabschluss am EC-Terminal wurde durchgeführt."_s;
        QTest::newRow("ended with an error code")
            << true << registered << code << QString()
            << u"Fehler: Der Tagesabschluss am EC-Terminal ist fehlgeschlagen (Fehlercode 6F)."_s;
        QTest::newRow("refused") << true << registered << refused << QString()
                                 << u"Fehler: Das EC-Terminal hat den Tagesabschluss abgelehnt."_s;
        // The call fails with this text, so the `done` in the same row is never delivered. The
        // failure's own full stop is dropped where the text is set in brackets.
        QTest::newRow("no answer in time")
            << true << registered << done << u"Das Terminal hat nicht rechtzeitig geantwortet."_s
            << u"Fehler: Der Tagesabschluss am EC-Terminal ist fehlgeschlagen (Das Terminal hat nicht rechtzeitig "
               u"geantwortet)."_s;
        QTest::newRow("a card payment still open")
            << true << std::optional<ZvtStatus>(ZvtStatus::paymentUnknown) << done << QString()
            << u"Fehler: Am EC-Terminal ist noch eine Kartenzahlung offen. Der Tagesabschluss (EC) ist erst danach "
               u"möglich."_s;
        QTest::newRow("no terminal") << false << std::optional<ZvtStatus>() << done << QString()
                                     << u"Fehler: Kein EC-Terminal verbunden: Der Tagesabschluss (EC) wurde nicht "
                                        u"gestartet."_s;
    }
    void theTerminalsEndOfDayIsTold()
    {
        QFETCH(bool, withTerminal);
        QFETCH(std::optional<ZvtStatus>, status);
        QFETCH(ZvtDayClosing, closing);
        QFETCH(QString, failure);
        QFETCH(QString, told);
        m_rig = std::make_unique<PosPaymentRig>(withTerminal);
        m_dialogs = std::make_shared<ScriptedTillDialogs>();
        QVERIFY(m_rig->signIn());
        // Brings the till into the state of the row, unless the sign-in has already left it there.
        // An unknown outcome cannot be set by a single event: it needs a cart, a started card
        // payment and a terminal that is waiting, and then the terminal's report that the
        // connection broke.
        if (status != m_rig->state().zvtStatus) {
            if (status == ZvtStatus::paymentFailed)
                m_rig->bloc->add(CardPaymentFailed{u"Die Karte wurde abgelehnt."_s});
            QVERIFY(m_rig->fill({PosPaymentRig::line(u"Akku"_s, 30, 19)}));
            if (status == ZvtStatus::paymentUnknown) {
                m_rig->bloc->add(StartCardPayment{std::nullopt, false});
                QTRY_COMPARE(m_rig->state().zvtStatus, std::optional(ZvtStatus::waiting));
                m_rig->terminal->callbacks.onPaymentUnknown(u"Die Verbindung ist abgebrochen."_s);
            }
            QTRY_COMPARE(m_rig->state().zvtStatus, status);
        }
        // In the row without a terminal the rig has none, so there is no answer or failure to set.
        if (m_rig->terminal) {
            m_rig->terminal->dayClosing = closing;
            if (!failure.isEmpty())
                m_rig->script->failWith(u"zvtCloseDay"_s, std::runtime_error(failure.toStdString()));
        }
        // Holds the terminal's answer back until it is released below, so that the page can be
        // examined while the end of day is running. A failure set above comes out only after the
        // release.
        m_rig->script->stall(u"zvtCloseDay"_s);
        QWidget window;
        window.resize(1400, 800);
        auto *page = new Pos(*m_rig->bloc, tillScreenServices(m_dialogs), &window);
        window.show();
        QTest::mouseClick(page->findChild<QWidget *>(u"terminalClosingButton"_s), Qt::LeftButton);
        // Read right after the click, without the event loop in between: the page has to call the
        // terminal within the click itself. In the rows without a terminal or with an open payment
        // the count stays 0, and the notice alone is checked.
        const bool starts = m_rig->count(u"zvtCloseDay"_s) == 1;
        if (starts) {
            // Running: the page says so while the terminal works, and a second press starts nothing.
            auto *running = page->findChild<LoadingOverlay *>(u"terminalDayOverlay"_s);
            QVERIFY(running && running->isVisible());
            QCOMPARE(running->message(), u"Tagesabschluss am EC-Terminal läuft …"_s);
            QTest::mouseClick(page->findChild<QWidget *>(u"terminalClosingButton"_s), Qt::LeftButton);
            // While the terminal works only the overlay is shown, and the second press has added
            // no notice of its own.
            QCOMPARE(tillPageBars(&window), QStringList());
            m_rig->script->release(u"zvtCloseDay"_s);
        }
        QTRY_COMPARE(tillPageBars(&window), QStringList{told});
        // One call in spite of two presses, and none at all where the end of day was turned down
        // beforehand.
        QCOMPARE(m_rig->count(u"zvtCloseDay"_s), starts ? 1 : 0);
        QTRY_VERIFY(!page->findChild<LoadingOverlay *>(u"terminalDayOverlay"_s));
    }

    void theListenerOpensTheClosingAndTheInvoice()
    {
        m_rig = std::make_unique<PosPaymentRig>();
        m_dialogs = std::make_shared<ScriptedTillDialogs>();
        // The closing dialog is opened with this amount as its second figure, 245.30.
        m_rig->cash->expectedCash = 245.3;
        Receipt last;
        last.receiptNumber = u"R-7"_s;
        last.timeStart = QDateTime(QDate(2025, 3, 5), QTime(10, 0));
        last.positions = {PosPaymentRig::line(u"Kabel"_s, 11.9, 19)};
        last.payments = {PosPaymentRig::payment(ReceiptPayment::cash, 11.9)};
        m_rig->cash->lastReceipt = last;
        QVERIFY(m_rig->signIn());
        PosScreenServices services = tillScreenServices(m_dialogs);
        QList<InvoiceRouteRequest> invoices;
        // Takes the place of the way to the invoice page and keeps the request, so its lines and
        // payments can be checked.
        services.routeToInvoice = [&invoices](QWidget *, InvoiceRouteRequest request) -> QCoro::Task<void> {
            invoices << request;
            co_return;
        };
        Pos page(*m_rig->bloc, services);
        QTest::mouseClick(page.findChild<QWidget *>(u"dailyClosingButton"_s), Qt::LeftButton);
        QTRY_COMPARE(m_dialogs->calls, QStringList{u"closing 100.00 245.30"_s});
        page.findChild<QMenu *>(u"tillMenu"_s)->actions().at(1)->trigger();
        QTRY_COMPARE(invoices.size(), 1);
        QCOMPARE(invoices.first().positions.size(), 1);
        // The last receipt was paid in cash; the invoice names the method as customers read it,
        // "Bar".
        QCOMPARE(invoices.first().payments.first().paymentMethod, u"Bar"_s);
        QVERIFY(!m_rig->state().uiEvent); // each request is consumed
    }

    // After a refusal the notice stands where it covers none of the till's controls: a click at "Bar"
    // while it shows pays in cash.
    void aNoticeCoversNoControlOfTheTill()
    {
        tillWithCart(12.5);
        QWidget window;
        Pos *page = tillPageIn(window, QSize(1024, 768), *m_rig->bloc, tillScreenServices(m_dialogs));
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        m_rig->bloc->add(StartAnnulation{u"R-404"_s}); // the fake has no such receipt
        QTRY_COMPARE(tillPageBars(&window).size(), 1);
        // The notice is looked up in the whole window, since its parent need not be the page.
        auto *bar = window.findChild<FlushBar *>();
        // The notice slides in; while its animation is running it is not yet where it will stand,
        // and the comparison with the controls would be made with the wrong place.
        QTRY_VERIFY(bar->isVisible() && bar->findChild<QPropertyAnimation *>()->state() != QAbstractAnimation::Running);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QRect notice = tillPageShownRect(bar, &window);
        // An empty rectangle intersects nothing, so without this check a notice that is not on
        // show at all would pass as covering no control.
        QVERIFY(!notice.isEmpty());
        QStringList covered;
        QList<QWidget *> controls{page->findChild<QWidget *>(u"sumLabel"_s)};
        for (QAbstractButton *button : page->findChildren<QAbstractButton *>())
            controls << button;
        for (QLineEdit *input : page->findChildren<QLineEdit *>())
            controls << input;
        for (QWidget *control : std::as_const(controls)) {
            // The notice's own buttons lie within it and are left out. Both rectangles are those
            // really shown in the window, so a control cut off by a scroll area counts only as far
            // as it can be seen.
            if (control->isVisible() && !bar->isAncestorOf(control) &&
                tillPageShownRect(control, &window).intersects(notice))
                covered << control->objectName();
        }
        QVERIFY2(covered.isEmpty(), qPrintable(covered.join(u", "_s)));

        auto *cash = page->findChild<QWidget *>(u"payCashButton"_s);
        const QPoint at = cash->mapTo(&window, cash->rect().center());
        // childAt() gives the topmost widget at that point, as the mouse would find it. If
        // anything lay over the button it would be found here instead; a child of the button
        // itself is accepted.
        QWidget *hit = window.childAt(at);
        QVERIFY(hit == cash || cash->isAncestorOf(hit));
        m_dialogs->cash.enqueue(20.0);
        // The click goes to the widget found, at the same point in its own coordinates, and not
        // straight to the button, which would work even if it were covered.
        QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(&window, at));
        QTRY_COMPARE(m_rig->cash->ended.size(), 1);
        QCOMPARE(m_dialogs->calls, QStringList{u"cash 12.50"_s});
    }

    // A cash sale with the keys alone: Tab into the search, type, Tab to the product, press it, Tab to
    // "Bar", which shows its focus, press it; Enter and Space press as they press any button. After the
    // sale the search box is empty as the catalogue, which lists every product again.
    void aCashSaleNeedsOnlyTheKeyboard_data()
    {
        QTest::addColumn<int>("press");
        QTest::newRow("Enter") << int(Qt::Key_Return);
        QTest::newRow("Space") << int(Qt::Key_Space);
    }
    void aCashSaleNeedsOnlyTheKeyboard()
    {
        QFETCH(int, press);
        m_rig = std::make_unique<PosPaymentRig>();
        m_dialogs = std::make_shared<ScriptedTillDialogs>();
        // Services, whose sale takes no pieces from the stock.
        Part battery = tillScreenPart(u"100200300"_s, u"Akku"_s, 30, 3);
        Part cable = tillScreenPart(u"100200301"_s, u"Kabel"_s, 5, 4);
        // Both parts are sold as services, so the catalogue can be expected to list both again
        // after the sale.
        battery.service = cable.service = true;
        m_rig->parts->catalogue = {battery, cable};
        QVERIFY(m_rig->signIn());
        QWidget window;
        Pos *page = tillPageIn(window, QSize(1400, 800), *m_rig->bloc, tillScreenServices(m_dialogs));
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_COMPARE(page->shownTileCount(), 2);
        // The walk has to start from a known place: with the focus on the page itself, the first
        // Tab leads to the search field.
        QTRY_COMPARE(QApplication::focusWidget(), page);
        const auto key = [](int pressed) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(pressed));
        };
        auto *search = page->findChild<CustomTextField *>(u"searchField"_s);

        key(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), search->inputWidget());
        QTest::keyClicks(QApplication::focusWidget(), u"Akku"_s);
        QTRY_COMPARE(page->shownTileCount(), 1);
        // A tile that no longer matches the search may still exist as a hidden child, so the first
        // visible one is taken. After the search for "Akku" there is one on show.
        const auto shownTile = [page]() -> QWidget * {
            for (QWidget *tile : page->findChildren<QWidget *>(u"partTile"_s))
                if (tile->isVisible())
                    return tile;
            return nullptr;
        };
        QTRY_VERIFY(shownTile()); // as a cashier waits for the product to show
        key(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), shownTile());
        key(press);
        QTRY_COMPARE(m_rig->state().receiptPositions.size(), 1);
        QCOMPARE(m_rig->state().receiptPositions.first().name, u"Akku"_s);

        auto *cash = page->findChild<QWidget *>(u"payCashButton"_s);
        // Taken while the focus is still on the tile. The same button grabbed with the focus must
        // look different, or the cashier could not tell what Enter is going to press.
        const QImage unfocused = cash->grab().toImage();
        key(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), cash);
        QVERIFY2(cash->grab().toImage() != unfocused, "the focused button looks as before");
        m_dialogs->cash.enqueue(50.0);
        key(press);
        QTRY_COMPARE(m_rig->cash->ended.size(), 1);
        QCOMPARE(tillPagePayments(m_rig->cash->ended.first()), u"CASH 30.00 given 50.00"_s);
        QTRY_COMPARE(page->shownTileCount(), 2);
        QCOMPARE(search->text(), QString());
        // Keys that a button or the search field leaves unhandled would travel up to the page,
        // which reads digits as a price. The price must be as empty as before the sale.
        QCOMPARE(m_rig->state().price, QString()); // no key reached the price entry
    }

    // Each error is told as it is raised; the same refusal twice is one notice on show, not two copies.
    void everyErrorStateShowsANotice()
    {
        m_rig = std::make_unique<PosPaymentRig>();
        m_dialogs = std::make_shared<ScriptedTillDialogs>();
        QVERIFY(m_rig->signIn());
        QWidget window;
        window.resize(800, 600);
        auto *page = new Pos(*m_rig->bloc, tillScreenServices(m_dialogs), &window);
        Q_UNUSED(page);
        window.show();
        m_rig->bloc->add(StartAnnulation{u"R-404"_s}); // the fake has no such receipt
        QTRY_COMPARE(tillPageBars(&window).size(), 1);
        const QString refusal = tillPageBars(&window).first();
        m_rig->bloc->add(StartAnnulation{u"R-404"_s});
        // The receipt has been asked for twice, so the second refusal really was raised. Only then
        // does a single notice show that the two were merged, rather than that the second was
        // still on its way.
        QTRY_COMPARE(m_rig->count(u"getReceipt R-404"_s), 2);
        runUntilIdle();
        QCOMPARE(tillPageBars(&window), QStringList{refusal});
        // The listener is called directly with an error that carries no message, and must fall
        // back to a general text. As the wording differs from the refusal still on show, it
        // appears as a new notice.
        posListener(&window, *m_rig->bloc, PosState{}.copyWith({.status = PosStatus::error}), {});
        QCOMPARE(tillPageBars(&window).last(), u"Fehler: Ein unbekannter Fehler ist aufgetreten"_s);
    }

    void loadingScreens()
    {
        m_rig = std::make_unique<PosPaymentRig>();
        PosBloc &bloc = *std::make_unique<PosBloc>(m_rig->devices, m_rig->cash, m_rig->parts, Shop()).release();
        // Owns the bloc that `bloc` refers to. It is declared before the screens, so they are
        // destroyed first and do not outlive the bloc they were made for.
        std::unique_ptr<PosBloc> owner(&bloc);
        // posLoadingScreen() returns a widget without a parent here, so the test takes it over and
        // deletes it.
        std::unique_ptr<QWidget> failed(posLoadingScreen(
            bloc, PosState{}.copyWith({.status = PosStatus::unauthenticated, .message = u"Zeitüberschreitung"_s})));
        QCOMPARE(failed->findChild<QLabel *>(u"loginErrorLabel"_s)->text(), u"Zeitüberschreitung"_s);
        QVERIFY(failed->findChild<QWidget *>(u"retryLoginButton"_s));
        std::unique_ptr<QWidget> unregistered(
            posLoadingScreen(bloc, PosState{}.copyWith({.status = PosStatus::unauthenticated, .message = QString()})));
        QVERIFY(unregistered->findChild<QLabel *>(u"notRegisteredLabel"_s)
                    ->text()
                    .endsWith(u"Einstellungen unter \"Kassen\"."_s));
        // Once the till is loaded there is no loading screen, and null tells the caller to show
        // the till itself.
        QVERIFY(!posLoadingScreen(bloc, PosState{}.copyWith({.status = PosStatus::loaded})));
    }

    // A bought device paid out through the till shown as a dialog while the printer is down: the receipt
    // is booked and the dialog closes with it, and the page that opened it says that nothing was printed
    // and that the drawer stayed shut, as the till page would.
    void aTillDialogWhoseReceiptIsNotPrintedSaysSoOnThePageThatOpenedIt()
    {
        m_rig = std::make_unique<PosPaymentRig>();
        m_dialogs = std::make_shared<ScriptedTillDialogs>();
        PosScreenServices services = tillScreenServices(m_dialogs);
        // Points to the bloc made for the dialog so that the test can watch its state. It is not
        // deleted here, and it is read only before the payment: the bloc may be gone with the
        // dialog afterwards.
        PosBloc *made = nullptr;
        // Builds the dialog's own bloc on the fakes of the rig, so what it books shows up in
        // `m_rig->cash`. The printer is handed in as well, because the failed printing is what
        // this test is about.
        services.makeBloc = [&](std::optional<QList<ReceiptPosition>> own) {
            PosBlocEnvironment environment;
            environment.printerProbe = m_rig->probe;
            environment.receiptPrinter = m_rig->printer;
            environment.ownPositions = std::move(own);
            made = new PosBloc(m_rig->devices, m_rig->cash, m_rig->parts, Shop(), environment);
            return made;
        };
        // The printing fails with this text, which must turn up again in the brackets of the
        // notice below.
        m_rig->script->failWith(u"printReceipt"_s, std::runtime_error("Drucker nicht erreichbar"));
        m_dialogs->cash.enqueue(80.0);
        QWidget window;
        window.resize(1000, 700);
        window.show();
        // Two optionals for two questions: the outer one has a value once the dialog has closed,
        // the inner one only if something was paid. A dialog that was closed without payment would
        // leave the outer set and the inner empty.
        std::optional<std::optional<PosDialogResult>> result;
        QCoro::connect(showPosDialog(&window, {PosPaymentRig::line(u"Gerätankauf: Smartphone"_s, -80, 0)}, services),
                       &window, [&](std::optional<PosDialogResult> paid) { result = paid; });
        // The dialog's bloc signs in and takes its line over by itself; pressing the button before
        // there is an active transaction would pay nothing.
        QTRY_VERIFY(made && made->state().activeTransaction.has_value());
        auto *dialog = window.findChild<PosDialog *>();
        QTest::mouseClick(dialog->findChild<QWidget *>(u"payCashButton"_s), Qt::LeftButton);
        QTRY_VERIFY(result.has_value());
        QVERIFY(result->has_value());
        // A bought device is paid out, so the amounts are negative: the cash dialog is opened with
        // -80.00 and the cash share of the result is -80, with nothing by card.
        QCOMPARE((*result)->splitPaymentResult, (SplitPaymentResult{-80, 0}));
        QCOMPARE(m_rig->cash->ended.size(), 1);
        QCOMPARE(m_dialogs->calls, QStringList{u"cash -80.00"_s});
        const auto pageBars = [&window] {
            QStringList texts;
            // Notices inside the dialog would be found as well; the comparison of the parent keeps
            // those that belong to the window and so stay after the dialog is gone.
            for (FlushBar *bar : window.findChildren<FlushBar *>())
                if (bar->parentWidget() == &window)
                    texts << bar->title() + u": "_s + bar->message();
            return texts;
        };
        QTRY_COMPARE(pageBars(), QStringList{u"Fehler: Der Beleg "_s + (*result)->receipt.receiptNumber +
                                             u" wurde gebucht, aber nicht gedruckt (Drucker nicht erreichbar), und "
                                             u"die Kassenschublade wurde nicht geöffnet. Über \"Belegkopie (Kasse)\" "
                                             u"im Menü der Kasse kann er erneut gedruckt werden."_s});
        QTRY_VERIFY(!window.findChild<PosDialog *>());
        QCOMPARE(tillPageBars(&window).size(), 1); // told once, on the page
    }

    void tillDialogSellsItsOwnLinesAndReturnsTheResult()
    {
        m_rig = std::make_unique<PosPaymentRig>();
        m_dialogs = std::make_shared<ScriptedTillDialogs>();
        // Puts a line on the shared hand-over list, from which another till would take it. The
        // dialog has to leave it there: its own cart holds one line, "Anzahlung", and the list is
        // read back with one line still in it.
        ReceiptPositionCollector::addReceiptPosition(PosPaymentRig::line(u"Fremd"_s, 1, 19));
        PosScreenServices services = tillScreenServices(m_dialogs);
        PosBloc *made = nullptr;
        services.makeBloc = [&](std::optional<QList<ReceiptPosition>> own) {
            PosBlocEnvironment environment;
            environment.printerProbe = m_rig->probe;
            environment.ownPositions = std::move(own);
            made = new PosBloc(m_rig->devices, m_rig->cash, m_rig->parts, Shop(), environment);
            return made;
        };
        m_dialogs->cash.enqueue(50.0);
        QWidget window;
        // As in the test before: set when the dialog closes, and holding a result only when it was
        // paid.
        std::optional<std::optional<PosDialogResult>> result;
        QCoro::connect(showPosDialog(&window, {PosPaymentRig::line(u"Anzahlung"_s, 40, 19)}, services), &window,
                       [&](std::optional<PosDialogResult> paid) { result = paid; });
        QTRY_VERIFY(made && made->state().receiptPositions.size() == 1);
        QCOMPARE(made->state().receiptPositions.first().name, u"Anzahlung"_s);
        // The hand-over list is another till's business.
        QCOMPARE(ReceiptPositionCollector::consumeReceiptPositions().size(), 1);
        auto *dialog = window.findChild<PosDialog *>();
        // The line can be in the cart before the transaction is active, and payCash() without a
        // transaction opens no dialog; so the test waits for both.
        QTRY_VERIFY(made->state().activeTransaction.has_value());
        dialog->column()->payCash();
        QTRY_VERIFY(result.has_value());
        QVERIFY(result->has_value());
        // The result names the 40 that were owed as the cash share, not the 50 handed over; those
        // are found in the receipt's amount given.
        QCOMPARE((*result)->splitPaymentResult, (SplitPaymentResult{40, 0}));
        QCOMPARE((*result)->receipt.given, 50.0);
    }
};

MORVANTIS_TEST(TillPageTest)
#include "till_page_test.moc"
