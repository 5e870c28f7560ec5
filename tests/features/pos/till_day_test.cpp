// A random day at the till: the till page in the program's window against the test backend, the card
// terminal double and the receipt printer double, driven by seeded random steps as a cashier takes them
// at the page's widgets, with the peers' faults mixed in. Now and then another page opens the till as a
// dialog (an invoice's "Zur Kasse gehen"), whose steps then go to the dialog until it closes, and the
// window's close ends the program. A press goes to what the window shows at its place: a button under
// the till's busy cover or under a dialog takes none, and the step records "(covered)"; a tile below the
// catalogue's visible part is scrolled to with the wheel. After every step the money and the screen are
// checked:
//
// (a) what the terminal charged and did not reverse is the card payments of the receipts the backend
//     booked plus the charge the till holds;
// (b) no receipt the backend booked is ever sent cancelled;
// (c) every booked receipt was printed, or the failure to print it was told on the screen, once its
//     print ended;
// (d) the screen agrees with the till: the held charge's banner shows exactly while a charge is held,
//     with its amount, the sum shows the cart, the terminal reads connected while its double runs;
// (e) what a till dialog answered the page that opened it agrees with what the backend booked of its
//     sales: paid with the receipt and the cash and card shares booked, or unpaid with none booked.
//
// The rules are checked once the till rests (no dialog open, nothing sent or changed for a moment, no
// booked sale still on show). An eager cashier who goes on while a booked sale is still being finished
// is MORVANTIS_TILL_DAY_EAGER=1 (a charge whose booking is on its way then counts once, as booked); the
// suite's seeds wait.
//
// A failing run prints its seed and the steps taken; run that seed again with
//
//   MORVANTIS_TILL_DAY_SEED=<seed> MORVANTIS_TILL_DAY_STEPS=<steps> QT_QPA_PLATFORM=offscreen
//       build/debug/bin/features_pos_tests -class TillDayTest
//
// (one command line).
//
// A long day of thousands of steps on fresh seeds (two to three steps a second, so 2000 steps take
// about a quarter of an hour, beyond the test library's own limit of five minutes a function):
//
//   for seed in $(seq 100 120); do MORVANTIS_TILL_DAY_SEED=$seed MORVANTIS_TILL_DAY_STEPS=2000
//       QTEST_FUNCTION_TIMEOUT=3600000 QT_QPA_PLATFORM=offscreen
//       build/debug/bin/features_pos_tests -class TillDayTest -maxwarnings 0 || break; done
//
// (one command line).
//
// Several seeds side by side load the machine; a check then may run before the till rests, which is
// how the races below the rest's quiet show.
//
// A step kind is one row of `stepKinds()`: a name, a weight and what the cashier or the peer does. A
// passing run logs how often it took each kind.

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

#include <QAbstractButton>
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRandomGenerator>
#include <QScrollArea>
#include <QSet>
#include <QTest>
#include <QTimer>

#include "app/app_view.h"
#include "components/animated_status_indicator.h"
#include "components/custom_text_field.h"
#include "components/flush_bar.h"
#include "components/page_stack.h"
#include "components/unsaved_changes.h"
#include "core/bloc/bloc_base.h"
#include "core/utils/german_number.h"
#include "core/utils/pending_work.h"
#include "features/pos/blocs/till_amounts.h"
#include "features/pos/screens/pos_listener.h"
#include "features/pos/screens/pos_screen.h"
#include "features/pos/till_page_rig.h"
#include "features/pos/till_screen_rig.h"
#include "features/store/blocs/store_bloc.h"
#include "shop_repository/api_shop_repository.h"
#include "statistics_repository/api_statistics_repository.h"
#include "support/escpos_test_printer.h"
#include "support/press_where_shown.h"
#include "support/routes/till_routes.h"
#include "support/run_until_idle.h"
#include "support/test_main.h"
#include "support/wheel_turn.h"
#include "support/whole_program.h"
#include "support/zvt_test_terminal.h"
#include "user_repository/api_user_repository.h"

using namespace pos;

using namespace Qt::StringLiterals;

class TillDayTest : public QObject {
    Q_OBJECT

    // What the printer double does with a print: takes it, refuses the connection (switched off), or
    // takes it only later (the connection waits in its queue until it accepts again).
    enum class PrinterMode { on, off, late };

    struct StepKind {
        const char *name;
        int weight;
        // Takes the step; false when it does not apply now (nothing is logged then). A step that fails
        // sets m_failure.
        bool (TillDayTest::*take)();
    };

    std::unique_ptr<ApiTestEnvironment> m_env;
    std::unique_ptr<EscPosTestPrinter> m_printer;
    quint16 m_printerPort = 0;
    PrinterMode m_printerMode = PrinterMode::on;
    std::unique_ptr<ZvtTestTerminal> m_terminal;
    // The shop the program's window is coloured by; the window itself is the program's.
    std::unique_ptr<store::StoreBloc> m_store;
    std::unique_ptr<AppView> m_window;
    QPointer<Pos> m_page;
    QRandomGenerator m_random;
    QStringList m_steps;
    QString m_failure;
    // Every notice seen on the page, by its text; notices go after a while, so they are collected as
    // they show.
    QSet<QString> m_notices;
    QTimer m_noticeWatch;
    // Transactions the backend ever held as booked.
    QSet<std::string> m_everBooked;
    // Since the till's state or the backend's request log last changed.
    QElapsedTimer m_quiet;
    qsizetype m_requestsSeen = 0;
    // Whether the last card step got as far as pressing "Mit Karte bezahlen".
    bool m_cardPressed = false;
    // The till opened as a dialog from another page (an invoice's or a job's "Zur Kasse gehen"), for
    // which the till page was left: what it answered that page, and every transaction its till held.
    struct TillDialogRun {
        QPointer<PosDialog> body;
        bool answered = false;
        std::optional<PosDialogResult> answer;
        QSet<QString> transactions;
    };
    std::shared_ptr<TillDialogRun> m_dialog;

    TestBackend &backend() { return m_env->backend(); }
    // Where the cashier works: the till opened as a dialog while it is open, else the till page.
    QWidget *screen() const { return m_dialog ? static_cast<QWidget *>(m_dialog->body) : m_page.get(); }
    PosBloc &till() { return *screen()->findChild<PosBloc *>(); }
    // The till dialog closed (paid, or by its close control): its till is gone.
    bool tillDialogEnded() const { return m_dialog && (m_dialog->answered || !m_dialog->body); }
    const PosState &state() { return till().state(); }

    static const QList<StepKind> &stepKinds()
    {
        static const QList<StepKind> kinds = {
            {"add a line", 12, &TillDayTest::addLine},
            {"remove a line", 4, &TillDayTest::removeLine},
            {"change a line's price", 2, &TillDayTest::changePrice},
            {"change a line's quantity", 2, &TillDayTest::changeQuantity},
            {"pay in cash", 5, &TillDayTest::payCash},
            {"pay by card, approved", 4, &TillDayTest::payByCardApproved},
            {"pay by card, declined", 2, &TillDayTest::payByCardDeclined},
            {"pay by card, another amount kept", 2, &TillDayTest::payByCardOtherAmountKept},
            {"pay by card, another amount reversed", 2, &TillDayTest::payByCardOtherAmountReversed},
            {"pay by card, garbled answer", 1, &TillDayTest::payByCardGarbled},
            {"pay by card, silent after approving", 1, &TillDayTest::payByCardSilentAfterApproval},
            {"split, the card's part approved", 3, &TillDayTest::splitApproved},
            {"split, the card's part declined", 1, &TillDayTest::splitDeclined},
            {"split, the card's part charged, the rest refused first", 1, &TillDayTest::splitRestRefused},
            {"split, the terminal silent after approving the card's part", 1, &TillDayTest::splitSilent},
            {"book the held charge again", 3, &TillDayTest::bookHeldCharge},
            {"backend refuses the next receipt change", 2, &TillDayTest::backendRefusesNext},
            {"backend stalls the next receipt change", 1, &TillDayTest::backendStallsNext},
            {"backend refuses the next transaction start", 1, &TillDayTest::backendRefusesNextStart},
            {"backend stalls the next transaction start", 1, &TillDayTest::backendStallsNextStart},
            {"printer on", 2, &TillDayTest::printerOn},
            {"printer off", 1, &TillDayTest::printerOff},
            {"printer late", 1, &TillDayTest::printerLate},
            {"leave the till and come back", 2, &TillDayTest::leaveAndComeBack},
            {"the program killed and started again", 1, &TillDayTest::killAndStartAgain},
            {"another page opens the till as a dialog", 2, &TillDayTest::openTillDialog},
            {"the till dialog's close control", 4, &TillDayTest::closeTillDialog},
            {"the window closed", 1, &TillDayTest::closeTheWindow},
        };
        return kinds;
    }

    // ---- the page ----

    // The program's window as the application builds it, on a page of its own; the till page is pushed
    // above it as the side bar shows it, so that closing the window is the program's close.
    std::unique_ptr<AppView> programWindow()
    {
        auto window = std::make_unique<AppView>(AppServices{.api = m_env->api(), .store = m_store.get()}, u"/404"_s);
        window->resize(1400, 900);
        window->show();
        return window;
    }

    bool openTillPage()
    {
        m_page = qobject_cast<Pos *>(buildPosPage(tillPageServices(*m_env, m_terminal)));
        m_window->pages()->push(m_page);
        connect(&till(), &PosBloc::stateChanged, this, [this] { m_quiet.restart(); });
        if (!QTest::qWaitFor([this] { return state().status == PosStatus::loaded; }, 10000))
            return false;
        if (!state().cashDrawerSession) {
            if (!answerTillDayOpening(m_page))
                return false;
        }
        return QTest::qWaitFor(
            [this] {
                return state().cashDrawerSession.has_value() &&
                       state().zvtStatus == std::optional(ZvtStatus::registered);
            },
            10000);
    }

    bool shown(const QString &name)
    {
        auto *widget = screen()->findChild<QWidget *>(name);
        return widget && widget->isVisible();
    }
    // Presses `widget` (at `at`, else its middle) where the screen shows it. A press on a covered
    // widget (the till's busy cover, a dialog over the page) reaches nothing: the step says so and
    // goes no further.
    bool press(QWidget *widget, std::optional<QPoint> at = std::nullopt)
    {
        if (pressWhereShown(widget, at))
            return true;
        m_steps.last() += u" (covered)"_s;
        return false;
    }
    bool clickNamed(const QString &name)
    {
        auto *widget = screen()->findChild<QWidget *>(name);
        if (!widget || !widget->isVisible())
            return false;
        press(widget);
        return true;
    }
    QString heldCardText()
    {
        return shown(u"heldCardBanner"_s) ? screen()->findChild<QLabel *>(u"heldCardLabel"_s)->text() : QString();
    }
    qint64 cartCents() { return till_amounts::receiptTotals(state().receiptPositions).gross; }
    void fail(const QString &why)
    {
        if (m_failure.isEmpty())
            m_failure = why;
    }

    // True once neither the till's state nor the backend's request log changed for a while: what a
    // step set going (a stock look-up before the booking, the booking, the print) has come to an end or
    // waits on a peer.
    bool quiet()
    {
        const qsizetype requests = backend().requests().size();
        if (requests != m_requestsSeen) {
            m_requestsSeen = requests;
            m_quiet.restart();
        }
        return m_quiet.elapsed() > 100;
    }

    // True while the backend booked the transaction the till still shows: the till is finishing the
    // sale (its answer on the way, the receipt printing).
    bool finishingASale()
    {
        if (tillDialogEnded() || !state().activeTransaction)
            return false;
        const std::string transaction = state().activeTransaction->transactionId.toStdString();
        for (const Json &receipt : backend().records(u"receipts"_s))
            if (receipt["transaction_id"] == transaction)
                return receipt["transaction_state"] == "FINISHED";
        return false;
    }

    // Waits until the till rests: no payment dialog open, the terminal not at work, the cart's
    // transaction started, no sale being finished. Then lets what is queued run. An eager cashier
    // (MORVANTIS_TILL_DAY_EAGER=1) does not wait for a sale to be finished.
    bool settle()
    {
        static const bool eager = qEnvironmentVariableIntValue("MORVANTIS_TILL_DAY_EAGER") == 1;
        m_quiet.restart(); // what the step set going may not have shown yet
        const auto rests = [this] {
            // A till dialog that closed rests; the rules look at it then.
            if (tillDialogEnded())
                return true;
            return !wholeprogram::openDialogWith(u"cardPaymentDialog"_s) &&
                   !wholeprogram::openDialogWith(u"cashPaymentDialog"_s) &&
                   state().zvtStatus != std::optional(ZvtStatus::waiting) &&
                   (state().receiptPositions.isEmpty() || state().activeTransaction.has_value()) &&
                   (eager || (quiet() && !finishingASale()));
        };
        // What was queued may set more going (a request reaching the backend late on a loaded machine).
        bool rested = false;
        for (int round = 0; round < 5 && !rested; ++round) {
            rested = QTest::qWaitFor(rests, 15000);
            runUntilIdle();
            rested = rested && rests();
        }
        if (!rested)
            fail(u"the till did not come to rest (card dialog %1, cash dialog %2, terminal waiting %3, %4 lines, "
                 u"transaction %5, sale being finished %6)"_s
                     .arg(wholeprogram::openDialogWith(u"cardPaymentDialog"_s) != nullptr)
                     .arg(wholeprogram::openDialogWith(u"cashPaymentDialog"_s) != nullptr)
                     .arg(state().zvtStatus == std::optional(ZvtStatus::waiting))
                     .arg(state().receiptPositions.size())
                     .arg(state().activeTransaction ? state().activeTransaction->transactionId : u"none"_s)
                     .arg(finishingASale()));
        return rested;
    }

    // ---- the cart ----

    // A tile below or above the catalogue's visible part is brought up with the wheel over the
    // catalogue, as a cashier scrolls to it.
    void scrollIntoView(QWidget *tile)
    {
        auto *list = m_page->findChild<QScrollArea *>(u"catalogueList"_s);
        if (!list)
            return;
        const auto outside = [&] {
            const QRect place(tile->mapTo(list->viewport(), QPoint()), tile->size());
            return place.top() < 0 ? 1 : place.bottom() >= list->viewport()->height() ? -1 : 0;
        };
        for (int turn = 0; turn < 30 && outside() != 0; ++turn)
            turnWheelOver(list->viewport(), outside());
    }

    bool addLine()
    {
        if (m_dialog)
            return false; // the till dialog has no catalogue; its lines came from the page that opened it
        if (state().heldCardNotice())
            return false; // refused with the banner's reason; asserted by the held card tests
        static const QStringList tiles = {u"Displayschutz"_s, u"Ladekabel"_s, u"Handbuch"_s};
        const QString name = tiles.at(m_random.bounded(int(tiles.size())));
        m_steps.last() += u" ("_s + name + u')';
        QWidget *tile = nullptr;
        if (!QTest::qWaitFor([&] {
                for (QLabel *label : m_page->findChildren<QLabel *>(u"partNameLabel"_s))
                    if (label->text() == name && label->isVisible())
                        tile = label->parentWidget();
                return tile != nullptr;
            })) {
            fail(u"the tile is not shown"_s);
            return true;
        }
        scrollIntoView(tile);
        const qint64 before = cartCents();
        // A removal still under way (its cancel answered late), or a sale still being booked (an eager
        // cashier), may empty the cart before the tile's line goes into a new one; the line is then all
        // the cart holds.
        const bool changing = till().changingCart() || till().bookingReceipt();
        bool refused = false;
        if (!press(tile, QPoint(5, 5)))
            return true;
        const auto arrived = [&] {
            // A refused transaction start keeps the line out and says so.
            if (state().receiptPositions.isEmpty() && !state().activeTransaction && !till().changingCart() &&
                tillPageBars(m_window.get()).join(u'|').contains(u"die Transaktion konnte nicht gestartet werden"_s)) {
                refused = true;
                return true;
            }
            bool named = false;
            for (const ReceiptPosition &line : state().receiptPositions)
                named = named || line.name == name;
            return !till().changingCart() && state().activeTransaction.has_value() && named &&
                   (changing || cartCents() > before);
        };
        if (!QTest::qWaitFor(arrived, 10000))
            fail(u"the tapped tile did not reach the cart"_s);
        if (refused)
            m_steps.last() += u" (start refused)"_s;
        return true;
    }

    bool removeLine()
    {
        const QList<QWidget *> keys = screen()->findChildren<QWidget *>(u"deleteButton"_s);
        QList<QWidget *> visible;
        for (QWidget *key : keys)
            if (key->isVisible())
                visible << key;
        if (visible.isEmpty())
            return false;
        const int at = m_random.bounded(int(visible.size()));
        m_steps.last() += u" (line %1)"_s.arg(at + 1);
        press(visible.at(at));
        return true;
    }

    // A line's price or quantity through its dialog, opened by tapping the line's figure; `block` names
    // the figure, `field` the dialog's field.
    bool changeLine(const QString &block, const QString &dialogName, const QString &field, const QString &typed)
    {
        QList<QWidget *> visible;
        for (QWidget *figure : screen()->findChildren<QWidget *>(block))
            if (figure->isVisible())
                visible << figure;
        if (visible.isEmpty())
            return false;
        const int at = m_random.bounded(int(visible.size()));
        m_steps.last() += u" (line %1 to %2)"_s.arg(at + 1).arg(typed);
        if (!press(visible.at(at)))
            return true;
        QDialog *dialog = nullptr;
        if (!QTest::qWaitFor([&] { return (dialog = wholeprogram::openDialogWith(dialogName)) != nullptr; }, 5000)) {
            fail(u"the line's dialog did not open"_s);
            return true;
        }
        auto *input = dialog->findChild<CustomTextField *>(field);
        auto *edit = input ? qobject_cast<QLineEdit *>(input->inputWidget()) : nullptr;
        auto *save = dialog->findChild<QAbstractButton *>(u"saveButton"_s);
        if (!edit || !save) {
            fail(u"the line's dialog has no field or no save"_s);
            return true;
        }
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, typed);
        if (!press(save))
            return true;
        if (!QTest::qWaitFor([&] { return !wholeprogram::openDialogWith(dialogName); }, 5000))
            fail(u"the line's dialog stayed open"_s);
        return true;
    }
    bool changePrice()
    {
        const qint64 cents = 1 + m_random.bounded(6000);
        return changeLine(u"totalPriceBlock"_s, u"positionPriceDialog"_s, u"priceField"_s,
                          QString::number(till_amounts::toEuros(cents), 'f', 2).replace(u'.', u','));
    }
    bool changeQuantity()
    {
        return changeLine(u"quantityLabel"_s, u"positionQuantityDialog"_s, u"quantityField"_s,
                          QString::number(1 + m_random.bounded(4)));
    }

    // ---- payments ----

    bool payCash()
    {
        if (state().receiptPositions.isEmpty() || !state().activeTransaction)
            return false;
        const qint64 open = cartCents() - state().heldCardCents();
        // Handed over: the amount or the next ten euros above it.
        const qint64 given = open <= 0 ? 0 : (m_random.bounded(2) == 0 ? open : (open / 1000 + 1) * 1000);
        m_steps.last() += u" (%1 given)"_s.arg(given);
        // With nothing left open the press books with the held charge alone.
        if (!press(screen()->findChild<QWidget *>(u"payCashButton"_s)) || open <= 0)
            return true;
        QDialog *cash = nullptr;
        if (!QTest::qWaitFor([&] { return (cash = wholeprogram::openDialogWith(u"cashPaymentDialog"_s)); }, 5000)) {
            m_steps.last() += u" (ignored)"_s; // as a card pressed while the till is busy
            return true;
        }
        QWidget *entry = cash->findChild<QWidget *>(u"cashPaymentDialog"_s);
        QTest::keyClicks(entry, QString::number(given));
        QTest::keyClick(entry, Qt::Key_Return);
        return true;
    }

    // "Mit Karte bezahlen" with the terminal double set up by `terminal`; the card dialog, or null when
    // it did not open.
    QDialog *startCard(const std::function<void(ZvtTestTerminal &)> &terminal)
    {
        m_cardPressed = false;
        if (state().receiptPositions.isEmpty() || !state().activeTransaction)
            return nullptr;
        if (cartCents() - state().heldCardCents() <= 0)
            return nullptr;
        terminal(*m_terminal);
        m_cardPressed = true;
        if (!press(screen()->findChild<QWidget *>(u"payCardButton"_s))) {
            resetTerminal();
            return nullptr;
        }
        QDialog *card = nullptr;
        if (!QTest::qWaitFor([&] { return (card = wholeprogram::openDialogWith(u"cardPaymentDialog"_s)); }, 5000)) {
            // The till ignores the press while it still finishes what came before (a look-up slower
            // than the rest's quiet); the cashier's press came to nothing.
            resetTerminal();
            m_steps.last() += u" (ignored)"_s;
            return nullptr;
        }
        return card;
    }
    void resetTerminal()
    {
        m_terminal->approveCents.reset();
        m_terminal->declineWith.clear();
        m_terminal->strayBytes.clear();
        m_terminal->afterApproval = ZvtTestTerminal::AfterApproval::complete;
        m_terminal->clearScripts();
    }
    // Waits for the card dialog to end, closing it with its "×" half of the time once it shows an outcome.
    void finishCard(QDialog *card)
    {
        const QPointer<QDialog> open(card);
        const bool closeByHand = m_random.bounded(4) != 0;
        const bool ended = QTest::qWaitFor(
            [&] {
                if (!open || !open->isVisible())
                    return true;
                if (closeByHand && state().zvtStatus != std::optional(ZvtStatus::waiting)) {
                    auto *close = open->findChild<QAbstractButton *>(u"closeButton"_s);
                    if (close && close->isVisible())
                        pressWhereShown(close); // pressed again while it is covered
                }
                return false;
            },
            15000);
        resetTerminal();
        if (!ended && !tillDialogEnded()) {
            auto *status = open->findChild<QLabel *>(u"statusLabel"_s);
            fail(u"the card dialog stayed open, reading \"%1\" (the till's terminal status %2)"_s
                     .arg(status ? status->text() : QString())
                     .arg(state().zvtStatus ? int(*state().zvtStatus) : -1));
        }
    }
    bool payByCard(const std::function<void(ZvtTestTerminal &)> &terminal)
    {
        QDialog *card = startCard(terminal);
        if (!card)
            return m_cardPressed;
        finishCard(card);
        return true;
    }
    bool payByCardApproved()
    {
        return payByCard([](ZvtTestTerminal &) {});
    }
    bool payByCardDeclined()
    {
        return payByCard([](ZvtTestTerminal &t) { t.declineWith = ZvtTestTerminal::hex("06 1E 01 05"); });
    }
    bool payByCardGarbled()
    {
        return payByCard([](ZvtTestTerminal &t) { t.strayBytes = ZvtTestTerminal::hex("DE AD BE EF"); });
    }
    bool payByCardSilentAfterApproval()
    {
        return payByCard([](ZvtTestTerminal &t) { t.afterApproval = ZvtTestTerminal::AfterApproval::silence; });
    }
    // The terminal approves another amount than asked (below or above it); the cashier keeps or reverses it.
    bool payByCardOtherAmount(const QString &choice)
    {
        const qint64 open = cartCents() - state().heldCardCents();
        const qint64 approved = choice == u"keepChargeButton"_s ? 1 + m_random.bounded(qMax<qint64>(open - 1, 1))
                                                                : 1 + m_random.bounded(open + 1000);
        if (approved == open)
            return false;
        QDialog *card = startCard([approved](ZvtTestTerminal &t) { t.approveCents = approved; });
        if (!card)
            return m_cardPressed;
        m_steps.last() += u" (%1 of %2)"_s.arg(approved).arg(open);
        QAbstractButton *button = nullptr;
        const bool offered = QTest::qWaitFor(
            [&] {
                button = card->findChild<QAbstractButton *>(choice);
                return !card->isVisible() || (button && button->isVisible());
            },
            10000);
        if (offered && card->isVisible())
            press(button);
        else if (approved < open)
            fail(u"the card dialog offered no "_s + choice);
        finishCard(card);
        return true;
    }
    bool payByCardOtherAmountKept() { return payByCardOtherAmount(u"keepChargeButton"_s); }
    bool payByCardOtherAmountReversed() { return payByCardOtherAmount(u"reverseChargeButton"_s); }

    bool bookHeldCharge() { return clickNamed(u"bookHeldCardButton"_s); }

    // "Bezahlung splitten": a cash share typed, the card's part filled in as the rest and confirmed; the
    // terminal set up by `terminal` takes the card's part. Once the card's part is charged the cash share
    // is asked for; the cashier closes its dialog `refusals` times (the customer will not pay the rest)
    // before the cash is handed over.
    bool paySplit(const std::function<void(ZvtTestTerminal &)> &terminal, int refusals)
    {
        if (state().receiptPositions.isEmpty() || !state().activeTransaction)
            return false;
        const qint64 open = cartCents() - state().heldCardCents();
        if (open < 2)
            return false;
        const qint64 cash = 1 + m_random.bounded(open - 1);
        m_steps.last() += u" (%1 of %2 in cash)"_s.arg(cash).arg(open);
        const qint64 heldBefore = state().heldCardCents();
        terminal(*m_terminal);
        if (!press(screen()->findChild<QWidget *>(u"paySplitButton"_s))) {
            resetTerminal();
            return true;
        }
        QDialog *split = nullptr;
        if (!QTest::qWaitFor([&] { return (split = wholeprogram::openDialogWith(u"splitPaymentDialog"_s)); }, 5000)) {
            resetTerminal();
            m_steps.last() += u" (ignored)"_s; // the till still finishes what came before
            return true;
        }
        QWidget *shares = split->findChild<QWidget *>(u"splitPaymentDialog"_s);
        QTest::keyClicks(shares, QString::number(cash));
        if (!press(shares->findChild<QWidget *>(u"cardRow"_s), QPoint(5, 5)) ||
            !press(shares->findChild<QWidget *>(u"fillCardButton"_s))) {
            resetTerminal();
            return true;
        }
        QTest::keyClick(shares, Qt::Key_Return);
        // A removal of the cart's last line still under way (an eager cashier's) empties the cart: the till
        // then refuses the card's part, and no card dialog opens.
        QDialog *card = nullptr;
        const auto emptied = [this] {
            return state().receiptPositions.isEmpty() && !till().changingCart();
        };
        if (!QTest::qWaitFor([&] { return (card = wholeprogram::openDialogWith(u"cardPaymentDialog"_s)) || emptied(); },
                             5000) ||
            !card) {
            resetTerminal();
            if (card || !emptied())
                fail(u"the card's part did not go to the terminal"_s);
            else
                m_steps.last() += u" (the cart emptied meanwhile)"_s;
            return true;
        }
        finishCard(card);
        if (!m_failure.isEmpty() || tillDialogEnded() || state().heldCardCents() == heldBefore)
            return true; // nothing charged: the sale stays as it was
        // Charged and confirmed: the cash share is asked for until it is handed over.
        QDialog *cashDialog = nullptr;
        const auto cashAsked = [&] {
            return (cashDialog = wholeprogram::openDialogWith(u"cashPaymentDialog"_s));
        };
        if (!QTest::qWaitFor(cashAsked, 2000)) {
            m_steps.last() += u" (no cash asked)"_s; // the card dialog closed before its outcome
            return true;
        }
        for (int refused = 0; refused < refusals; ++refused) {
            const QPointer<QDialog> closing(cashDialog);
            QTest::keyClick(cashDialog->findChild<QWidget *>(u"cashPaymentDialog"_s), Qt::Key_Escape);
            if (!QTest::qWaitFor([&] { return (!closing || !closing->isVisible()) && cashAsked(); }, 5000)) {
                fail(u"the cash share was not asked for again after its dialog was closed"_s);
                return true;
            }
        }
        QWidget *entry = cashDialog->findChild<QWidget *>(u"cashPaymentDialog"_s);
        QTest::keyClicks(entry, QString::number(m_random.bounded(2) == 0 ? cash : (cash / 1000 + 1) * 1000));
        QTest::keyClick(entry, Qt::Key_Return);
        return true;
    }
    bool splitApproved()
    {
        return paySplit([](ZvtTestTerminal &) {}, 0);
    }
    bool splitDeclined()
    {
        return paySplit([](ZvtTestTerminal &t) { t.declineWith = ZvtTestTerminal::hex("06 1E 01 05"); }, 0);
    }
    bool splitRestRefused()
    {
        return paySplit([](ZvtTestTerminal &) {}, 1 + m_random.bounded(2));
    }
    bool splitSilent()
    {
        return paySplit([](ZvtTestTerminal &t) { t.afterApproval = ZvtTestTerminal::AfterApproval::silence; }, 0);
    }

    // ---- the peers ----

    bool backendRefusesNext()
    {
        backend().respond("PUT", u"/receipts/transactions"_s, BackendResponse::error(500, u"Internal error"_s), 1);
        return true;
    }
    bool backendStallsNext()
    {
        backend().delayRoute("PUT", u"/receipts/transactions"_s, std::chrono::milliseconds(1500), 1);
        return true;
    }
    bool backendRefusesNextStart()
    {
        backend().respond("POST", u"/receipts/transactions"_s, BackendResponse::error(500, u"Internal error"_s), 1);
        return true;
    }
    bool backendStallsNextStart()
    {
        backend().delayRoute("POST", u"/receipts/transactions"_s, std::chrono::milliseconds(1500), 1);
        return true;
    }
    void setPrinter(PrinterMode mode)
    {
        if (mode == PrinterMode::off)
            m_printer->close();
        else if (!m_printer->isListening() && !m_printer->listenOnLoopback(m_printerPort))
            fail(u"the printer double could not listen again"_s);
        if (mode == PrinterMode::late)
            m_printer->pauseAccepting();
        else if (mode == PrinterMode::on)
            m_printer->resumeAccepting();
        m_printerMode = mode;
    }
    bool printerOn()
    {
        if (m_printerMode == PrinterMode::on)
            return false;
        setPrinter(PrinterMode::on);
        return true;
    }
    bool printerOff()
    {
        // A late printer switched off would drop the jobs waiting in its queue, which the till sent
        // whole and cannot know about; it is switched on first.
        if (m_printerMode != PrinterMode::on)
            return false;
        setPrinter(PrinterMode::off);
        return true;
    }
    bool printerLate()
    {
        if (m_printerMode == PrinterMode::late)
            return false;
        setPrinter(PrinterMode::late);
        return true;
    }

    // What the side bar does with the page it would replace; a question about the cart is answered
    // either way. True when the page went (its closing work ended).
    bool leaveTillPage()
    {
        // A held charge refuses leaving with a notice at once; a cart asks first.
        const bool asks = !state().heldCardNotice() && !state().receiptPositions.isEmpty();
        bool left = false;
        leaveAfterConfirmation(m_page, [&] {
            left = true;
            delete m_page;
        });
        QDialog *question = nullptr;
        if (!left && asks &&
            QTest::qWaitFor(
                [&] {
                    return left ||
                           (question = qobject_cast<QDialog *>(wholeprogram::openFrame(u"discardChangesDialog"_s)));
                },
                5000) &&
            question) {
            const bool discard = m_random.bounded(2) == 0;
            m_steps.last() += discard ? u" (discarded)"_s : u" (kept editing)"_s;
            if (press(question->findChild<QAbstractButton *>(discard ? u"discardChangesButton"_s
                                                                     : u"keepEditingButton"_s)) &&
                !QTest::qWaitFor([] { return !wholeprogram::openFrame(u"discardChangesDialog"_s); }))
                fail(u"the question stayed open"_s);
        }
        runUntilIdle();
        if (!left) {
            m_steps.last() += u" (stayed)"_s;
            return false;
        }
        if (!QTest::qWaitFor([] { return closingWorkRunning() == 0; }, 15000))
            fail(u"the closing work of the left till did not end"_s);
        runUntilIdle();
        return true;
    }
    bool leaveAndComeBack()
    {
        if (m_dialog)
            return false;
        if (leaveTillPage() && !openTillPage())
            fail(u"the till did not open again"_s);
        return true;
    }

    // ---- the till as a dialog ----

    // Another page's "Zur Kasse gehen" (an invoice's, a job's): the side bar leaves the till page for that
    // page, which opens a till of its own as a dialog with its lines.
    bool openTillDialog()
    {
        if (m_dialog)
            return false;
        if (!leaveTillPage())
            return true;
        static const QList<std::pair<QString, qint64>> offered = {
            {u"Reparatur: Displaytausch"_s, 12900}, {u"Anzahlung"_s, 4000}, {u"Akkutausch"_s, 5990}};
        QList<ReceiptPosition> lines;
        for (int count = 1 + m_random.bounded(2); lines.size() < count;) {
            const auto &[name, cents] = offered.at(m_random.bounded(int(offered.size())));
            ReceiptPosition line;
            line.quantity = 1;
            line.name = name;
            line.unitPrice = line.totalPrice = till_amounts::toEuros(cents);
            line.taxRate = 19;
            lines << line;
            m_steps.last() += u" ("_s + name + u')';
        }
        auto run = std::make_shared<TillDialogRun>();
        QCoro::connect(showPosDialog(m_window.get(), lines, tillPageServices(*m_env, m_terminal)), m_window.get(),
                       [run](std::optional<PosDialogResult> answer) {
                           run->answered = true;
                           run->answer = std::move(answer);
                       });
        if (!QTest::qWaitFor([&] { return (run->body = m_window->findChild<PosDialog *>()) != nullptr; }, 5000)) {
            fail(u"the till dialog did not open"_s);
            return true;
        }
        m_dialog = run;
        PosBloc *dialogTill = &till();
        connect(dialogTill, &PosBloc::stateChanged, this, [this, run, dialogTill] {
            m_quiet.restart();
            if (const std::optional<Receipt> &open = dialogTill->state().activeTransaction)
                run->transactions.insert(open->transactionId);
        });
        // A refused start of its sale fails the sign-in, which the dialog shows with "Login erneut versuchen";
        // the cashier tries once more.
        const auto started = [this] {
            return state().activeTransaction.has_value() && state().zvtStatus == std::optional(ZvtStatus::registered);
        };
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (!QTest::qWaitFor([&] { return started() || shown(u"retryLoginButton"_s); }, 10000)) {
                fail(u"the till dialog neither started its sale nor said why not"_s);
                return true;
            }
            if (started())
                return true;
            m_steps.last() += u" (its sign-in refused)"_s;
            if (attempt == 0)
                clickNamed(u"retryLoginButton"_s);
        }
        return true;
    }

    // The dialog's own close control, its "×" or Escape: with a charge held it books the receipt the charge
    // pays whole (the dialog then closes paid) or stays open with the banner's reason; else it closes
    // unpaid.
    bool closeTillDialog()
    {
        if (!m_dialog || !m_dialog->body)
            return false;
        const QPointer<PosDialog> body = m_dialog->body;
        const std::optional<QString> held = state().heldCardNotice();
        const bool paysWhole = held && state().heldCardCents() == cartCents();
        // A booking on its way (an eager cashier's) refuses the close; the dialog closes paid once it is
        // booked, which the rules check.
        const bool booking = till().bookingReceipt();
        if (m_random.bounded(2) == 0) {
            m_steps.last() += u" (Escape)"_s;
            QTest::keyClick(body, Qt::Key_Escape);
        } else {
            m_steps.last() += u" (×)"_s;
            if (!press(body->findChild<QWidget *>(u"closeButton"_s)))
                return true;
        }
        if (booking) {
            const QString refusal = u"Fehler: Der Beleg wird gerade gebucht. Bitte warten Sie, bis er gebucht ist, "
                                    u"bevor Sie die Kasse schließen."_s;
            if (!QTest::qWaitFor([&] { return tillPageBars(m_window.get()).contains(refusal); }, 5000))
                fail(u"the close was not refused while the sale was being booked"_s);
            return true;
        }
        if (held && !paysWhole) {
            const QString refusal =
                u"Fehler: "_s + *held + u". Bitte buchen Sie den Beleg, bevor Sie die Kasse schließen."_s;
            if (!QTest::qWaitFor([&] { return tillPageBars(m_window.get()).contains(refusal); }, 5000))
                fail(u"the close was not refused with the banner's reason"_s);
            else if (m_dialog->answered || !body || !body->isVisible())
                fail(u"the till dialog closed with a charge held for part of its cart"_s);
            return true;
        }
        if (!paysWhole) {
            if (!QTest::qWaitFor([this] { return m_dialog->answered; }, 15000))
                fail(u"the till dialog stayed open"_s);
            return true;
        }
        // The booking the close sent may be refused: the dialog then stays with the refusal told.
        const QString refused = u"Fehler: Der Server meldet einen Fehler (Status 500): Internal error"_s;
        if (!QTest::qWaitFor(
                [&] {
                    return m_dialog->answered || (!till().bookingReceipt() && !till().changingCart() && quiet() &&
                                                  tillPageBars(m_window.get()).contains(refused));
                },
                15000))
            fail(u"the till dialog neither closed paid nor told why not"_s);
        else if (!m_dialog->answered)
            m_steps.last() += u" (its booking refused)"_s;
        return true;
    }

    // Once the till dialog has closed: what it answered the page that opened it agrees with what the
    // backend booked of its sales, and the till page opens again. The first untruth, or empty.
    QString endTillDialog()
    {
        if (!tillDialogEnded())
            return QString();
        if (!QTest::qWaitFor([this] { return m_dialog->answered; }, 10000))
            return u"(e) the till dialog went without answering the page that opened it"_s;
        const std::shared_ptr<TillDialogRun> run = std::exchange(m_dialog, {});
        // Its closing work (a sale's cancel) has ended and nothing more reaches the backend.
        if (!QTest::qWaitFor([this] { return closingWorkRunning() == 0 && quiet(); }, 15000))
            fail(u"the closing work of the till dialog did not end"_s);
        QList<Json> booked;
        for (const Json &receipt : backend().records(u"receipts"_s))
            if (receipt["transaction_state"] == "FINISHED" &&
                run->transactions.contains(QString::fromStdString(receipt["transaction_id"].get<std::string>())))
                booked << receipt;
        QString untrue;
        if (!run->answer && !booked.isEmpty()) {
            untrue = u"(e) the till dialog answered unpaid, the backend booked its receipt %1"_s.arg(
                QString::fromStdString(booked.first()["receipt_number"].get<std::string>()));
        } else if (run->answer) {
            qint64 cash = 0;
            qint64 card = 0;
            QString number;
            if (booked.size() == 1) {
                for (const Json &payment : booked.first().value("payments", Json::array()))
                    (payment.value("payment_type", "") == "NON_CASH" ? card : cash) +=
                        qRound64(payment.value("amount", 0.0) * 100);
                number = QString::fromStdString(booked.first().value("receipt_number", ""));
            }
            if (booked.size() != 1 || number != run->answer->receipt.receiptNumber ||
                cash != till_amounts::toCents(run->answer->splitPaymentResult.cashAmount) ||
                card != till_amounts::toCents(run->answer->splitPaymentResult.cardAmount))
                untrue =
                    u"(e) the till dialog answered paid with receipt %1 (%2 € cash, %3 € card), the backend "
                    u"booked %4 of its receipts (%5: %6 ct cash, %7 ct card)"_s.arg(run->answer->receipt.receiptNumber)
                        .arg(run->answer->splitPaymentResult.cashAmount)
                        .arg(run->answer->splitPaymentResult.cardAmount)
                        .arg(booked.size())
                        .arg(number)
                        .arg(cash)
                        .arg(card);
        }
        m_steps.last() += run->answer ? u" (the dialog answered paid)"_s : u" (the dialog answered unpaid)"_s;
        if (!openTillPage())
            fail(u"the till did not open again after the dialog"_s);
        return untrue;
    }

    // The program ends without a word (killed, the power gone) and is started again: the page goes
    // with whatever its closing work would send refused by the backend, so that the backend keeps what
    // a kill leaves; a new till signs in against the same backend and key store as at a program start.
    bool killAndStartAgain()
    {
        if (m_dialog)
            return false;
        const int refusing =
            backend().respond("PUT", u"/receipts/transactions"_s, BackendResponse::error(500, u"Internal error"_s));
        delete m_page;
        if (!QTest::qWaitFor([] { return closingWorkRunning() == 0; }, 15000))
            fail(u"the closing work of the killed till did not end"_s);
        runUntilIdle();
        backend().removeRoute(refusing);
        ApiCashRegisterRepository::resetInterruptedTransactionCheckForTests();
        if (!openTillPage())
            fail(u"the till did not start again"_s);
        return true;
    }

    // ---- the window ----

    // The window's close, which ends the program: the window asks the tills first. A charge that pays its
    // cart whole is booked before the program ends; a charge of part of the cart keeps the window open
    // with the till's reason; a card payment whose outcome is unknown as well. Else the tills close as when
    // their page is left, an open sale cancelled, and the program ended is started again on the same
    // backend and key store.
    bool closeTheWindow()
    {
        // The close waits for every print on its way; a late printer's would keep it waiting until the
        // worker ends the program without it.
        if (m_printerMode == PrinterMode::late)
            return false;
        // A booking on its way (an eager cashier's) may still settle the charge while the window waits.
        const std::optional<QString> reason = state().heldCardReason();
        const bool partHeld =
            reason && state().heldCardCents() != cartCents() && !till().bookingReceipt() && !till().changingCart();
        // A notice of an earlier close may still show; only a new one answers this close.
        for (FlushBar *bar : m_window->findChildren<FlushBar *>())
            bar->setProperty("shownBeforeTheClose", true);
        m_window->close();
        const auto endingShown = [this] {
            auto *ending = m_window->findChild<QWidget *>(u"endingOverlay"_s);
            return ending && ending->isVisible();
        };
        QString kept;
        const auto keptOpen = [&] {
            for (FlushBar *bar : m_window->findChildren<FlushBar *>())
                if (!bar->property("shownBeforeTheClose").toBool() &&
                    bar->title() == u"Morvantis wurde nicht beendet"_s)
                    kept = bar->message();
            return !kept.isEmpty() && !endingShown();
        };
        if (!QTest::qWaitFor([&] { return !m_window->isVisible() || keptOpen(); }, 30000)) {
            QStringList waited;
            for (const PendingEntry &entry : PendingWork::instance().running())
                waited << entry.what;
            fail(u"the window's close neither ended the program nor said why not (it waits for: %1)"_s.arg(
                waited.join(u", "_s)));
            return true;
        }
        if (m_window->isVisible()) {
            m_steps.last() += u" (kept open)"_s;
            if (partHeld && !kept.contains(*reason))
                fail(u"the window was kept open without the till's reason: "_s + kept);
            // A close whose closing work failed (a sale's cancel refused) keeps the window with its pages
            // built again: the till page is opened again from the side bar.
            if (!m_dialog && !m_page) {
                m_steps.last() += u" (its pages built again)"_s;
                if (!QTest::qWaitFor([] { return closingWorkRunning() == 0; }, 15000))
                    fail(u"the closing work of the kept window did not end"_s);
                if (!openTillPage())
                    fail(u"the till did not open again"_s);
            }
            return true;
        }
        m_steps.last() += u" (ended)"_s;
        if (partHeld)
            fail(u"the program ended over a charge of part of the cart"_s);
        if (m_dialog && !QTest::qWaitFor([this] { return m_dialog->answered; }, 5000))
            fail(u"the till dialog did not answer the page that opened it"_s);
        if (!QTest::qWaitFor([] { return closingWorkRunning() == 0; }, 15000))
            fail(u"the closing work of the ended program did not end"_s);
        m_window.reset();
        runUntilIdle();
        ApiCashRegisterRepository::resetInterruptedTransactionCheckForTests();
        m_window = programWindow();
        // A till dialog's answer is checked with the rules, which open the till page again then.
        if (!m_dialog && !openTillPage())
            fail(u"the till did not start again"_s);
        return true;
    }

    // ---- the rules ----

    qint64 bookedCardCents()
    {
        qint64 cents = 0;
        for (const Json &receipt : backend().records(u"receipts"_s)) {
            if (receipt["transaction_state"] != "FINISHED")
                continue;
            for (const Json &payment : receipt.value("payments", Json::array()))
                if (payment.value("payment_type", "") == "NON_CASH")
                    cents += qRound64(payment.value("amount", 0.0) * 100);
        }
        return cents;
    }
    qint64 terminalNetCents() const
    {
        qint64 cents = 0;
        for (const qint64 approved : std::as_const(m_terminal->approvedCents))
            cents += approved;
        for (const qint64 reversed : std::as_const(m_terminal->reversedCents))
            cents -= reversed;
        return cents;
    }
    bool printFailureTold(const std::string &receiptNumber) const
    {
        const QString told =
            u"Der Beleg "_s + QString::fromStdString(receiptNumber) + u" wurde gebucht, aber nicht gedruckt"_s;
        for (const QString &notice : m_notices)
            if (notice.contains(told))
                return true;
        return false;
    }

    // The lines of the program's log that tell of `receiptNumber` or of printing, the last 30: what a
    // receipt neither printed nor told went through.
    QString printingLog(const QString &receiptNumber) const
    {
        QStringList lines;
        for (const QString &line : m_env->logText().split(u'\n'))
            if (line.contains(receiptNumber) || line.contains(u"Druck"_s))
                lines << line;
        return lines.mid(qMax<qsizetype>(0, lines.size() - 30)).join(u"\n    "_s);
    }

    // The first rule broken now, or empty.
    QString brokenRule()
    {
        if (const QString untrue = endTillDialog(); !untrue.isEmpty())
            return untrue;
        for (const Json &receipt : backend().records(u"receipts"_s))
            if (receipt["transaction_state"] == "FINISHED")
                m_everBooked.insert(receipt["transaction_id"].get<std::string>());

        // While the booking's answer is on its way the backend has booked the transaction the till still
        // shows with its held charge: that charge is counted once, as booked.
        qint64 held = state().heldCardCents();
        const qint64 heldUnbooked = finishingASale() ? 0 : held;
        if (terminalNetCents() != bookedCardCents() + heldUnbooked)
            return u"(a) the terminal charged %1 ct net, the backend booked %2 ct by card and the till holds %3 ct "
                   u"(its open transaction: %4)"_s.arg(terminalNetCents())
                       .arg(bookedCardCents())
                       .arg(heldUnbooked)
                       .arg(state().activeTransaction ? state().activeTransaction->transactionId : u"none"_s);

        if (const std::optional<std::string> cancelled = bookedTransactionSentCancelled(backend(), m_everBooked))
            return u"(b) the booked transaction %1 was sent CANCELLED"_s.arg(QString::fromStdString(*cancelled));

        // A late printer prints when it accepts again; its receipts are checked then.
        if (m_printerMode != PrinterMode::late) {
            // A receipt prints once the booking's answer came (an eager cashier checks before).
            if (!QTest::qWaitFor([this] { return !finishingASale(); }, 15000))
                return u"(c) the till did not take in the booking of its transaction"_s;
            // Then its print runs until it printed or failed, however long a loaded machine takes; the
            // wait below is for the printer double to have read the job and the notice to have shown.
            const auto printing = [] {
                const QList<PendingEntry> running = PendingWork::instance().running();
                return std::any_of(running.cbegin(), running.cend(),
                                   [](const PendingEntry &entry) { return entry.what == u"Beleg wird gedruckt"_s; });
            };
            if (!QTest::qWaitFor([&] { return !printing(); }, 60000))
                return u"(c) a receipt's print did not end"_s;
            std::string unprinted;
            const bool told = QTest::qWaitFor(
                [&] {
                    unprinted.clear();
                    for (const Json &receipt : backend().records(u"receipts"_s)) {
                        const std::string number = receipt["receipt_number"].get<std::string>();
                        if (receipt["transaction_state"] == "FINISHED" &&
                            !m_printer->printedReceipt(QString::fromStdString(number)) && !printFailureTold(number))
                            unprinted = number;
                    }
                    return unprinted.empty();
                },
                5000);
            if (!told)
                return u"(c) the booked receipt %1 was neither printed nor its failure told (the printer double "
                       u"took %2 connections); the program's log of it and of printing:\n    %3"_s
                           .arg(QString::fromStdString(unprinted))
                           .arg(m_printer->connectionCount())
                           .arg(printingLog(QString::fromStdString(unprinted)));
        }

        // The wait for the prints above lets the till go on (an eager cashier's booking lands, which may
        // close the till dialog): the screen is compared with the till as it is now.
        if (const QString untrue = endTillDialog(); !untrue.isEmpty())
            return untrue;
        held = state().heldCardCents();
        const QString banner = heldCardText();
        if ((held > 0) != !banner.isEmpty())
            return u"(d) the till holds %1 ct, the banner reads \"%2\""_s.arg(held).arg(banner);
        if (held > 0 && !banner.contains(formatAmount(till_amounts::toEuros(held))))
            return u"(d) the banner \"%1\" does not name the held %2 ct"_s.arg(banner).arg(held);
        const QString sum = screen()->findChild<QLabel *>(u"sumLabel"_s)->text();
        if (sum != formatAmount(till_amounts::toEuros(cartCents())))
            return u"(d) the sum reads %1 for a cart of %2 ct"_s.arg(sum).arg(cartCents());
        if (m_dialog)
            return QString(); // the till dialog shows no terminal
        const QString terminal = m_page->findChild<AnimatedStatusIndicator *>(u"terminalIndicator"_s)->label();
        if (terminal != u"EC-Terminal verbunden"_s)
            return u"(d) the running terminal reads \"%1\""_s.arg(terminal);
        return QString();
    }

    // ---- the day ----

    static std::optional<quint32> seedFromEnvironment()
    {
        bool ok = false;
        const quint32 seed = qEnvironmentVariable("MORVANTIS_TILL_DAY_SEED").toUInt(&ok);
        return ok ? std::optional(seed) : std::nullopt;
    }
    static int stepsWanted()
    {
        bool ok = false;
        const int steps = qEnvironmentVariable("MORVANTIS_TILL_DAY_STEPS").toInt(&ok);
        return ok && steps > 0 ? steps : 45;
    }

    const StepKind &pickStep()
    {
        int total = 0;
        for (const StepKind &kind : stepKinds())
            total += kind.weight;
        int pick = m_random.bounded(total);
        for (const StepKind &kind : stepKinds()) {
            if (pick < kind.weight)
                return kind;
            pick -= kind.weight;
        }
        return stepKinds().last();
    }

    QString report(quint32 seed, const QString &why) const
    {
        QString text = u"seed %1 broke a rule after step %2: %3\nrun it again with MORVANTIS_TILL_DAY_SEED=%1 "
                       u"MORVANTIS_TILL_DAY_STEPS=%2\nsteps:\n"_s.arg(seed)
                           .arg(m_steps.size())
                           .arg(why);
        for (qsizetype at = 0; at < m_steps.size(); ++at)
            text += u"  %1. %2\n"_s.arg(at + 1).arg(m_steps.at(at));
        text += u"receipt requests:"_s;
        for (const BackendRequest &request : m_env->backend().requests())
            if (request.path.startsWith(u"/receipts"_s))
                text +=
                    u' ' + QString::fromLatin1(request.method) + u' ' + request.path + u'?' + request.query.toString();
        text += u"\nnotices seen: "_s + QStringList(m_notices.values()).join(u" | "_s);
        return text;
    }

private Q_SLOTS:
    void init()
    {
        m_env = std::make_unique<ApiTestEnvironment>();
        seedWorkstationTill(*m_env);
        m_printer = std::make_unique<EscPosTestPrinter>();
        QVERIFY(m_printer->listenOnLoopback());
        m_printerPort = m_printer->serverPort();
        m_printerMode = PrinterMode::on;
        m_terminal = std::make_unique<ZvtTestTerminal>();
        QVERIFY(m_terminal->listenOnLoopback());
        m_terminal->paymentDelayMs = 50;
        backend().updateRecord(u"cash-register-clients"_s, u"kasse-1"_s,
                               Json{{"printer_address", "127.0.0.1"},
                                    {"printer_port", m_printerPort},
                                    {"zvt_address", "127.0.0.1"},
                                    {"zvt_port", m_terminal->serverPort()}});
        backend().seedMany(u"parts"_s, {tillCatalogueService("DS-19", "Displayschutz", 41.90, 19),
                                        tillCatalogueService("LK-19", "Ladekabel", 10, 19),
                                        tillCatalogueService("HB-07", "Handbuch", 5, 7)});
        m_store = std::make_unique<store::StoreBloc>(std::make_shared<ApiStatisticsRepository>(m_env->api()),
                                                     std::make_shared<ApiShopRepository>(m_env->api()),
                                                     std::make_shared<ApiUserRepository>(m_env->api()));
        m_window = programWindow();
        m_steps.clear();
        m_failure.clear();
        m_notices.clear();
        m_everBooked.clear();
        m_dialog.reset();
        m_quiet.start();
        m_requestsSeen = 0;
        m_noticeWatch.setInterval(20);
        connect(&m_noticeWatch, &QTimer::timeout, this, [this] {
            if (m_window)
                for (const QString &notice : tillPageBars(m_window.get()))
                    m_notices.insert(notice);
        });
        m_noticeWatch.start();
    }
    void cleanup()
    {
        m_noticeWatch.stop();
        m_noticeWatch.disconnect(this);
        delete m_page;
        m_window.reset();
        m_dialog.reset();
        runUntilIdle();
        m_store->close();
        m_store.reset();
        m_env.reset();
        m_printer.reset();
        QVERIFY2(m_terminal->faults.isEmpty(), qPrintable(m_terminal->faults.join(u'|')));
        m_terminal.reset();
    }

    void aRandomDayKeepsTheMoneyAndTheScreenTrue_data()
    {
        QTest::addColumn<quint32>("seed");
        if (const std::optional<quint32> seed = seedFromEnvironment()) {
            QTest::newRow("from the environment") << *seed;
            return;
        }
        for (const quint32 seed : {1u, 2u})
            QTest::newRow(qPrintable(u"seed %1"_s.arg(seed))) << seed;
    }
    void aRandomDayKeepsTheMoneyAndTheScreenTrue()
    {
        QFETCH(quint32, seed);
        m_random.seed(seed);
        QVERIFY(openTillPage());
        const int steps = stepsWanted();
        while (m_steps.size() < steps) {
            const StepKind &kind = pickStep();
            m_steps << QString::fromUtf8(kind.name);
            if (!(this->*kind.take)()) {
                m_steps.removeLast();
                continue;
            }
            if (m_failure.isEmpty())
                settle();
            const QString broken = m_failure.isEmpty() ? brokenRule() : m_failure;
            if (!broken.isEmpty())
                QFAIL(qPrintable(report(seed, broken)));
        }
        // The day's end: the printer takes what waited for it, and every rule holds once more.
        setPrinter(PrinterMode::on);
        const QString broken = brokenRule();
        if (!broken.isEmpty())
            QFAIL(qPrintable(report(seed, broken)));
        // How often each kind was taken, to see what a seed covered.
        QStringList kinds;
        for (const StepKind &kind : stepKinds()) {
            const QString name = QString::fromUtf8(kind.name);
            qsizetype taken = 0;
            for (const QString &step : std::as_const(m_steps))
                taken += step == name || step.startsWith(name + u" ("_s) ? 1 : 0;
            kinds << u"%1 %2"_s.arg(name).arg(taken);
        }
        const qsizetype covered = std::count_if(m_steps.cbegin(), m_steps.cend(),
                                                [](const QString &step) { return step.contains(u" (covered)"_s); });
        qInfo().noquote() << u"seed %1: %2 steps (%3 pressed a covered button), %4 receipts booked, terminal net %5 "
                             u"ct; %6"_s.arg(seed)
                                 .arg(m_steps.size())
                                 .arg(covered)
                                 .arg(m_everBooked.size())
                                 .arg(terminalNetCents())
                                 .arg(kinds.join(u", "_s));
    }
};

MORVANTIS_TEST(TillDayTest)
#include "till_day_test.moc"
