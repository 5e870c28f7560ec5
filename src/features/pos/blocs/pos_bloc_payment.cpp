#include <exception>

#include <QPointer>

#include "api_repository/api_error.h"
#include "cash_register_repository/cash_register_repository.h"
#include "core/logging/logger.h"
#include "core/utils/german_number.h"
#include "core/utils/pending_work.h"
#include "core/utils/shown_error.h"
#include "features/pos/blocs/pos_bloc.h"
#include "features/pos/blocs/receipt_printer.h"
#include "features/pos/blocs/till_amounts.h"
#include "part_repository/part_repository.h"

namespace pos {

namespace pos_payment {

QString errorText(const std::exception &error)
{
    return QString::fromUtf8(error.what());
}

// Throws till_amounts::AmountOutOfRange rather than wrap.
qint64 addedCents(qint64 sum, qint64 cents)
{
    const std::optional<qint64> added = till_amounts::addCents(sum, cents);
    if (!added)
        throw till_amounts::AmountOutOfRange();
    return *added;
}

qint64 paymentCents(const QList<ReceiptPayment> &payments, const QString &type)
{
    qint64 cents = 0;
    for (const ReceiptPayment &payment : payments) {
        if (payment.paymentType == type)
            cents = addedCents(cents, till_amounts::toCents(payment.amount));
    }
    return cents;
}

// `terminalReceipt`: the terminal's number of the charge, kept as the held payment's reference (what a
// reversal names and the cashier finds it by); a booked payment carries none.
ReceiptPayment cardPayment(const QString &receiptNumber, qint64 cents,
                           std::optional<qint64> terminalReceipt = std::nullopt)
{
    ReceiptPaymentData payment;
    payment.receiptNumber = receiptNumber;
    payment.paymentType = ReceiptPayment::nonCash;
    payment.amount = till_amounts::toEuros(cents);
    if (terminalReceipt)
        payment.reference = QString::number(*terminalReceipt);
    return ReceiptPayment(payment);
}

// Runs on after the till went: a charge noted halfway would be lost with the program.
QCoro::Task<void> noteCharges(std::shared_ptr<CashRegisterRepository> cashRegister, Receipt sale)
{
    const PendingWork::Ticket noting =
        PendingWork::instance().begin(PendingKind::write, QStringLiteral("Kartenzahlung wird vermerkt"));
    try {
        co_await cashRegister->noteHeldCardPayments(sale);
    } catch (const std::exception &error) {
        logger().error(QStringLiteral("Fehler beim Vermerken der Kartenzahlung: ") + errorText(error), errorText(error),
                       currentStackTrace());
    }
}

} // namespace pos_payment

Receipt finishingReceipt(const Receipt &transaction, const QList<ReceiptPosition> &cart,
                         const QList<ReceiptPayment> &payments, double given)
{
    // The backend books the unrounded figures it checks the lines against; what was paid stays in cents.
    const till_amounts::WireFigures figures = till_amounts::wireFigures(cart);
    QList<ReceiptTax> taxes;
    for (const till_amounts::WireTaxLine &rate : figures.rates) {
        ReceiptTaxData line;
        line.receiptNumber = transaction.receiptNumber;
        line.taxRate = rate.taxRate;
        line.netAmount = rate.net;
        line.taxAmount = rate.tax;
        line.grossAmount = rate.gross;
        taxes << ReceiptTax(line);
    }
    Receipt::Changes changes;
    changes.payments = payments;
    changes.positions = cart;
    changes.taxes = taxes;
    changes.given = till_amounts::toEuros(till_amounts::toCents(given));
    changes.grossTotal = figures.gross;
    changes.netTotal = figures.net;
    changes.taxTotal = figures.tax;
    return transaction.copyWith(changes);
}

using namespace till_amounts;

bool PosBloc::holdsApprovedCardPayment() const
{
    return !state().heldCardPayments.isEmpty();
}

bool PosBloc::refusedForHeldCard()
{
    const std::optional<QString> notice = state().heldCardNotice();
    if (!notice)
        return false;
    emitError(*notice + u'.');
    return true;
}

void PosBloc::holdCardPayment(const ReceiptPayment &payment, PosChanges changes)
{
    changes.heldCardPayments = state().heldCardPayments + QList<ReceiptPayment>{payment};
    emitState(state().copyWith(changes));
    noteHeldCardPayments();
}

void PosBloc::noteHeldCardPayments()
{
    if (!state().activeTransaction)
        return;
    Receipt::Changes sale;
    sale.positions = state().receiptPositions;
    sale.payments = state().heldCardPayments;
    run(pos_payment::noteCharges(m_cashRegister, state().activeTransaction->copyWith(sale)),
        QStringLiteral("NoteHeldCardPayments"));
}

void PosBloc::add(const PayReceipt &event)
{
    // From the cashier's confirmation (or the terminal's approval) until the receipt is booked, the sale
    // is one write: the pieces' look-up before it included, so that closing the window meanwhile waits
    // for the booking instead of cancelling a sale the customer paid.
    m_payments.emplace_back(event,
                            PendingWork::instance().begin(PendingKind::write, QStringLiteral("Beleg wird gebucht")));
    if (!m_paying)
        run(drainPayments(), QStringLiteral("PayReceipt"));
}

QCoro::Task<void> PosBloc::drainPayments()
{
    m_paying = true;
    while (!m_payments.empty()) {
        const PayReceipt payment = std::move(m_payments.front().first);
        // Ends with this turn of the loop, however the payment ends.
        const PendingWork::Ticket booking = std::move(m_payments.front().second);
        m_payments.pop_front();
        // BlocClosed ends the queue with the till; any other failure ends only its own payment.
        try {
            // A line removed just before may still be cancelling the transaction; the booking goes to
            // what the cart's changes leave, and the changes that come after wait for it.
            co_await guard(untilCartSettled());
            m_finishingSale = true;
            co_await onPayReceipt(payment);
        } catch (const std::exception &error) {
            emitError(logError(QStringLiteral("Fehler beim Bezahlen des Belegs: "), error));
        }
        m_finishingSale = false;
        Q_EMIT saleFinishingEnded();
    }
    m_paying = false;
}

void PosBloc::settleBeforeClosing()
{
    // A payment that runs settles the cart itself; booking beside it would claim the charge twice.
    if (m_paying || !holdsApprovedCardPayment() || !state().activeTransaction ||
        state().heldCardCents() != receiptTotals(state().receiptPositions).gross)
        return;
    // What "Beleg erneut buchen" sends; the window waits for it as for every write.
    add(PayReceipt{{}, 0});
}

std::optional<QString> PosBloc::closingRefusal() const
{
    if (std::optional<QString> held = state().heldCardReason())
        return held;
    // Closing would cancel the transaction the card may have been charged for.
    if (m_cardInFlight && m_cardInFlight->unknown)
        return QStringLiteral("Das Ergebnis der Kartenzahlung über ") + formatAmount(toEuros(m_cardInFlight->cents)) +
               QStringLiteral(" ist unbekannt. Bitte prüfen Sie den Beleg des Terminals, ob die Karte belastet "
                              "wurde.");
    return std::nullopt;
}

QCoro::Task<void> PosBloc::onPayReceipt(PayReceipt event)
{
    if (!state().cashDrawerSession || state().receiptPositions.isEmpty() || !state().activeTransaction)
        co_return;
    const qint64 cashCents = pos_payment::paymentCents(event.payments, ReceiptPayment::cash);
    if (cashCents < 0 && !event.payoutConfirmed && co_await askedBeforePayout(-cashCents, event))
        co_return;
    if (!state().activeTransaction)
        co_return;
    const Receipt transaction = *state().activeTransaction;
    // The booking is on its way: the page shows it busy until the backend answered, however long.
    emitState(state().copyWith({.status = PosStatus::loading}));

    QList<ReceiptPosition> cart = state().receiptPositions;
    for (ReceiptPosition &position : cart) {
        if (!position.part || position.part->service || position.part->useSerial)
            continue;
        const int count = int(position.quantity); // a fraction of a piece takes no piece
        QList<IndividualPart> pieces;
        if (count > 0) {
            IndividualPartQuery query;
            query.count = count;
            try {
                const std::optional<QString> partNumber = position.part->partNumber;
                const std::pair<qint64, QList<IndividualPart>> found =
                    co_await guard(m_parts->listIndividualParts(partNumber, false, query));
                pieces = found.second;
            } catch (const std::exception &error) {
                emitError(logError(QStringLiteral("Fehler beim Laden der Einzelteile: "), error));
                co_return;
            }
        }
        if (pieces.size() < count) {
            emitError(QStringLiteral("Nicht genügend Teile verfügbar!"));
            co_return;
        }
        position.individualParts = pieces.mid(0, count);
    }
    emitState(state().copyWith({.receiptPositions = cart}));

    const ReceiptTotals totals = receiptTotals(cart);
    // A charged card is booked from what the terminal charged, never from what a screen claims: the
    // held card payments take the place of the event's card payments, which they must cover.
    QList<ReceiptPayment> claimed = event.payments;
    double given = event.given;
    if (holdsApprovedCardPayment()) {
        const qint64 held = state().heldCardCents();
        const qint64 claimedCard = pos_payment::paymentCents(event.payments, ReceiptPayment::nonCash);
        if (claimedCard > held) {
            refusedForHeldCard();
            co_return;
        }
        if (held > totals.gross && totals.gross >= 0) {
            // A card payment beyond a sale's total would need cash paid out on it, which a receipt of a
            // sale cannot carry: only the reversal settles the charge.
            emitError(*state().heldCardReason());
            co_return;
        }
        claimed = state().heldCardPayments;
        for (const ReceiptPayment &payment : std::as_const(event.payments))
            if (payment.paymentType != ReceiptPayment::nonCash)
                claimed << payment;
        // What was handed over: the cash as the event says, the card as charged.
        given = toEuros(pos_payment::addedCents(toCents(event.given) - claimedCard, held));
    }
    QList<ReceiptPayment> payments;
    qint64 paid = 0;
    for (const ReceiptPayment &payment : std::as_const(claimed)) {
        ReceiptPaymentData normalised = payment;
        normalised.receiptPaymentId.clear();
        normalised.reference.reset(); // the terminal's number stays with the till
        normalised.receiptNumber = transaction.receiptNumber;
        normalised.amount = toEuros(toCents(payment.amount));
        paid = pos_payment::addedCents(paid, toCents(payment.amount));
        payments << ReceiptPayment(normalised);
    }
    if (paid != totals.gross && holdsApprovedCardPayment()) {
        // Cash for the whole cart beside a charged card, or a card charged beyond the cart.
        emitError(*state().heldCardNotice() + QStringLiteral(". Zu zahlen bleiben ") +
                  formatAmount(toEuros(totals.gross - state().heldCardCents())) + u'.');
        co_return;
    }
    if (paid != totals.gross) {
        // Booking a receipt whose payments differ from its total would leave the drawer count and the
        // fiscal record disagreeing; the screen computes both from the same cents, so this is a slip.
        emitError(QStringLiteral("Die Zahlungen (") + formatAmount(toEuros(paid)) +
                  QStringLiteral(") ergeben nicht die Summe des Belegs (") + formatAmount(toEuros(totals.gross)) +
                  QStringLiteral(")."));
        co_return;
    }

    // Built outside the awaited expression: GCC 12 destroys temporaries of a co_await expression twice.
    const Receipt finishing = finishingReceipt(transaction, cart, payments, given);
    Receipt finished;
    std::exception_ptr failure;
    bool answerLost = false;
    try {
        finished = co_await guard(m_cashRegister->endTransaction(finishing));
    } catch (const std::exception &error) {
        failure = std::current_exception();
        answerLost = dynamic_cast<const OutcomeUnknown *>(&error) != nullptr;
    }
    if (answerLost) {
        // The booking's answer was lost: the backend tells whether it booked the receipt. A booked sale
        // goes on as booked, so that it prints and is never cancelled; one still open is paid again.
        try {
            const Receipt stored = co_await guard(m_cashRegister->getReceipt(transaction.receiptNumber));
            if (stored.transactionState == QStringLiteral("FINISHED")) {
                logger().info(QStringLiteral("Receipt booked although the answer was lost: ") + stored.receiptNumber);
                finished = stored;
                failure = nullptr;
            } else if (stored.transactionState == QStringLiteral("ACTIVE")) {
                logger().warning(QStringLiteral("Receipt not booked, its answer was lost: ") + stored.receiptNumber);
                emitError(QStringLiteral("Fehler beim Abschließen des Belegs: Die Verbindung zum Server brach ab, "
                                         "bevor er antwortete. Der Beleg wurde nicht gebucht."));
                co_return;
            }
        } catch (const std::exception &error) {
            logger().error(QStringLiteral("Reading a receipt whose booking lost its answer failed: ") +
                           QString::fromUtf8(error.what()));
        }
    }
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception &error) {
            // Cart, transaction and an approved card payment stay: paying again finishes this receipt.
            emitError(logError(QStringLiteral("Fehler beim Abschließen des Belegs: "), error));
        }
        co_return;
    }
    m_cardInFlight.reset();
    m_reversibleCharge.reset();

    // Booked is booked: from here the state holds no open transaction and no held charge, so that
    // neither leaving the page nor closing the window asks to discard it or cancels it while it prints.
    PosChanges reset;
    reset.status = PosStatus::loaded;
    reset.activeTransaction = std::optional<Receipt>();
    // The terminal's state as it is: a sale says nothing about a terminal that is out of reach.
    if (state().zvtService)
        reset.zvtStatus = ZvtStatus::registered;
    else if (state().zvtStatus)
        reset.zvtStatus = ZvtStatus::unavailable;
    reset.receiptPositions = QList<ReceiptPosition>();
    reset.partTab = true;
    reset.partQuery = QString();
    reset.parts = std::optional<QList<Part>>();
    reset.boughtDeviceQuery = QString();
    reset.boughtDevices = std::optional<QList<BoughtDevice>>();
    reset.heldCardPayments = QList<ReceiptPayment>();
    emitState(state().copyWith(reset));

    // Started before the request below, on which a till dialog closes its till.
    if (m_environment.receiptPrinter && state().cashRegisterClient) {
        const CashRegisterClient &till = *state().cashRegisterClient;
        run(printBookedReceipt(QPointer<PosBloc>(this), m_noticeWhenGone, m_environment.receiptPrinter, finished,
                               till.printerAddress, till.printerPort, m_shop),
            QStringLiteral("PrintReceipt"));
    }
    const SplitPaymentResult shares{toEuros(pos_payment::paymentCents(finished.payments, ReceiptPayment::cash)),
                                    toEuros(pos_payment::paymentCents(finished.payments, ReceiptPayment::nonCash))};
    emitState(state().copyWith({.uiEvent = makePosUiEvent(PaymentCompleted{shares, finished})}));
    add(PosLoadParts{});
}

void PosBloc::setNoticeWhenGone(std::function<void(const QString &)> tell)
{
    m_noticeWhenGone = std::move(tell);
}

QCoro::Task<void> PosBloc::printBookedReceipt(QPointer<PosBloc> till, std::function<void(const QString &)> whenGone,
                                              std::shared_ptr<ReceiptPrinter> printer, Receipt receipt, QString address,
                                              int port, Shop shop)
{
    // Holds nothing of the till: the receipt prints whether the cashier stays, leaves the page or closes
    // the window, which waits for it as for a write and stays open when it failed.
    PendingWork::Ticket printing =
        PendingWork::instance().begin(PendingKind::write, QStringLiteral("Beleg wird gedruckt"));
    std::optional<QString> failure;
    try {
        co_await printer->printReceipt(receipt, address, port, shop);
    } catch (const std::exception &error) {
        const QString logged = QString::fromUtf8(error.what());
        logger().error(QStringLiteral("Fehler beim Drucken des Belegs: ") + logged, logged, currentStackTrace());
        failure = shownFailureText(error);
    }
    if (!failure)
        co_return;
    const QString notPrinted = notPrintedNotice(receipt.receiptNumber, *failure);
    printing.setOutcome(notPrinted, true);
    if (till && !till->isClosed())
        till->emitError(notPrinted);
    else if (whenGone)
        whenGone(notPrinted);
}

QString PosBloc::notPrintedNotice(const QString &receiptNumber, const QString &reason)
{
    // The drawer opens with the receipt's print: neither happened.
    return QStringLiteral("Der Beleg ") + receiptNumber + QStringLiteral(" wurde gebucht, aber nicht gedruckt (") +
           reason +
           QStringLiteral("), und die Kassenschublade wurde nicht geöffnet. Über \"Belegkopie (Kasse)\" im Menü der "
                          "Kasse kann er erneut gedruckt werden.");
}

void PosBloc::add(const StartCardPayment &event)
{
    const auto answerSplit = [this, &event](bool taken) {
        if (event.split)
            Q_EMIT splitCardPartAnswered(taken);
    };
    // While a receipt is being finished its transaction is still shown; a card pressed then would be
    // charged for a receipt that is already paid.
    if (!state().cashDrawerSession || m_paying) {
        answerSplit(false);
        return;
    }
    if (m_cardInFlight && m_cardInFlight->unknown) {
        // The card may be charged already: no second payment before the cashier settled the first
        // from the terminal's receipt. The dialog shows that question again.
        PosChanges again;
        again.splitPayment = event.split;
        again.zvtStatus = ZvtStatus::paymentUnknown;
        if (!event.split)
            again.uiEvent = makePosUiEvent(ShowCardDialog{toEuros(m_cardInFlight->cents)});
        emitState(state().copyWith(again));
        answerSplit(true);
        return;
    }
    // A second press while the terminal runs an authorisation would charge the card a second time
    // once the first is done.
    if ((m_cardInFlight && state().zvtService) || m_connectingTerminal) {
        answerSplit(false);
        return;
    }
    run(onStartCardPayment(event), QStringLiteral("StartCardPayment"));
}

QCoro::Task<void> PosBloc::onStartCardPayment(StartCardPayment event)
{
    // However the handler ends (refused, failed, the till closed), a split's card part is answered; it
    // is taken only where it goes to the terminal or is to be settled in the card dialog.
    struct SplitAnswer {
        QPointer<PosBloc> bloc;
        bool split = false;
        bool taken = false;
        ~SplitAnswer()
        {
            if (split && bloc)
                Q_EMIT bloc->splitCardPartAnswered(taken);
        }
    };
    SplitAnswer answer{QPointer<PosBloc>(this), event.split};
    // The card is charged for the transaction the cart's changes leave: a line removed just before may
    // still be cancelling it, and a card charged for a cancelled transaction belongs to no receipt.
    co_await guard(untilCartSettled());
    if (m_paying || (m_cardInFlight && state().zvtService) || m_connectingTerminal ||
        state().receiptPositions.isEmpty() || !state().activeTransaction)
        co_return;
    emitState(state().copyWith({.splitPayment = true, .cardApproved = false}));
    std::shared_ptr<ZvtService> terminal = state().zvtService;
    if (!terminal && tillHasTerminal() && !holdsApprovedCardPayment()) {
        // The connection was lost (the terminal restarted, the network dropped): connected again, the
        // terminal takes the payment; only a terminal still out of reach leaves it to the cashier.
        emitState(state().copyWith({.status = PosStatus::loading}));
        terminal = co_await guard(connectTerminal());
        emitState(state().copyWith({.status = PosStatus::loaded}));
    }
    qint64 cents = 0;
    try {
        cents = event.amount ? toCents(*event.amount) : receiptTotals(state().receiptPositions).gross;
    } catch (const AmountOutOfRange &error) {
        emitError(shownErrorText(error));
        co_return;
    }
    const QString receiptNumber = state().activeTransaction ? state().activeTransaction->receiptNumber : QString();

    if (holdsApprovedCardPayment()) {
        // The card was charged for this receipt already. Never charge it twice: only what is left of the
        // cart goes to the terminal, and with nothing left the receipt is booked with the charge.
        const qint64 rest = receiptTotals(state().receiptPositions).gross - state().heldCardCents();
        if (!event.amount)
            cents = rest;
        if (rest <= 0 || cents > rest) {
            if (rest == 0 && !event.split) {
                add(PayReceipt{{}, 0});
                co_return;
            }
            refusedForHeldCard();
            co_return;
        }
    }

    m_cardInFlight = CardAuthorisation{receiptNumber, cents, event.split};
    if (!terminal) {
        if (event.split) {
            answer.taken = true; // finished by hand in the card dialog
            co_return;
        }
        emitState(state().copyWith({.splitPayment = false, .uiEvent = makePosUiEvent(ShowCardDialog{toEuros(cents)})}));
        co_return;
    }

    // Begun before the payment goes out: the terminal may send the outcome with its acknowledgement.
    m_cardPaymentRunning =
        PendingWork::instance().begin(PendingKind::write, QStringLiteral("Kartenzahlung am EC-Terminal läuft"));
    bool acknowledged = false;
    std::optional<QString> failure;
    if (event.split) {
        // Answered before the payment goes out, so that the card dialog follows it from its start (the
        // terminal may send the outcome with its acknowledgement).
        answer.split = false;
        Q_EMIT splitCardPartAnswered(true);
    }
    try {
        acknowledged = co_await guard(terminal->payment(cents));
    } catch (const std::exception &error) {
        failure = logError(QStringLiteral("Fehler beim Starten der Kartenzahlung: "), error);
    }
    if (!acknowledged) {
        m_cardPaymentRunning.end();
        m_cardInFlight.reset();
        emitError(failure ? QStringLiteral("Die Kartenzahlung konnte nicht gestartet werden (") + *failure +
                                QStringLiteral(").")
                          : QStringLiteral("Das Kartenterminal hat die Zahlung nicht angenommen."));
        co_return;
    }
    // The terminal may have sent the outcome with its acknowledgement; that outcome stands.
    if (m_cardInFlight && !m_cardInFlight->unknown)
        emitState(state().copyWith({.status = PosStatus::loaded, .zvtStatus = ZvtStatus::waiting}));
    if (event.split)
        co_return;
    emitState(state().copyWith({.splitPayment = false, .uiEvent = makePosUiEvent(ShowCardDialog{toEuros(cents)})}));
}

void PosBloc::add(const CancelCardPayment &)
{
    if (!state().cashDrawerSession)
        return;
    if (!state().zvtService) {
        m_cardInFlight.reset(); // the dialog gave up a payment to be finished by hand
        return;
    }
    run(onCancelCardPayment(), QStringLiteral("CancelCardPayment"));
}

QCoro::Task<void> PosBloc::onCancelCardPayment()
{
    const std::shared_ptr<ZvtService> terminal = state().zvtService;
    try {
        // The outcome arrives from the terminal as a cancellation or a failure.
        co_await guard(terminal->cancel());
    } catch (const std::exception &error) {
        logError(QStringLiteral("Fehler beim Abbrechen der Kartenzahlung: "), error);
    }
}

void PosBloc::add(const CardPaymentSuccess &event)
{
    if (!state().cashDrawerSession || !m_cardInFlight)
        return; // no authorisation of ours in flight: a completion of something else, e.g. the end-of-day
    // A working terminal alone confirms its payments, except one whose outcome it left unknown: the
    // cashier then finishes it from the terminal's receipt.
    if (event.byHand && state().zvtService && !m_cardInFlight->unknown)
        return;
    const CardAuthorisation authorisation = *m_cardInFlight;
    m_cardInFlight.reset();
    if (!state().activeTransaction || state().activeTransaction->receiptNumber != authorisation.receiptNumber) {
        // Charged for a transaction that is gone: nothing here can book it, the cashier must know.
        const QString charged = formatAmount(toEuros(authorisation.cents));
        logger().error(QStringLiteral("Card charged for a transaction that is no longer open: ") + charged);
        emitError(QStringLiteral("Die Karte wurde mit ") + charged +
                  QStringLiteral(" belastet. Der Betrag gehört zu keinem offenen Beleg und muss am Terminal "
                                 "storniert werden."));
        return;
    }
    const ReceiptPayment approved = pos_payment::cardPayment(authorisation.receiptNumber, authorisation.cents);
    holdCardPayment(approved, {.message = event.note.value_or(QString()), .zvtStatus = ZvtStatus::paymentSuccessful});
    if (!authorisation.split)
        add(PayReceipt{{}, 0});
}

void PosBloc::add(const CardPaymentFailed &event)
{
    if (!state().cashDrawerSession)
        return;
    m_cardInFlight.reset();
    emitState(state().copyWith({.message = event.message, .zvtStatus = ZvtStatus::paymentFailed}));
}

void PosBloc::add(const CardPaymentCancelled &)
{
    if (!state().cashDrawerSession)
        return;
    m_cardInFlight.reset();
    emitState(state().copyWith({.zvtStatus = ZvtStatus::paymentCancelled}));
}

void PosBloc::add(const CardPaymentApproved &)
{
    if (!state().cashDrawerSession || !m_cardInFlight)
        return;
    emitState(state().copyWith({.cardApproved = true}));
}

void PosBloc::add(const CardPaymentUnknown &event)
{
    if (!state().cashDrawerSession || !m_cardInFlight)
        return;
    m_cardInFlight->unknown = true;
    emitState(state().copyWith({.message = event.message, .zvtStatus = ZvtStatus::paymentUnknown}));
}

void PosBloc::add(const CardPaymentNotCharged &)
{
    if (!state().cashDrawerSession || !m_cardInFlight || !m_cardInFlight->unknown)
        return;
    m_cardInFlight.reset();
    emitState(state().copyWith({.zvtStatus = ZvtStatus::paymentCancelled}));
}

void PosBloc::add(const CardPaymentOtherAmount &event)
{
    if (!state().cashDrawerSession || !m_cardInFlight)
        return;
    const CardAuthorisation authorisation = *m_cardInFlight;
    m_cardInFlight.reset();
    if (!state().activeTransaction || state().activeTransaction->receiptNumber != authorisation.receiptNumber ||
        event.approvedCents <= 0) {
        // Charged for a transaction that is gone: nothing here can book it, the cashier must know.
        logger().error(QStringLiteral("Card charged for a transaction that is no longer open: ") + event.message);
        emitError(event.message + QStringLiteral(" Der Betrag gehört zu keinem offenen Beleg und muss am Terminal "
                                                 "storniert werden."));
        return;
    }
    // Charged is charged: held for the receipt at once, whatever the cashier decides next.
    if (event.terminalReceipt)
        m_reversibleCharge = ReversibleCharge{*event.terminalReceipt, event.approvedCents};
    else
        m_reversibleCharge.reset();
    holdCardPayment(pos_payment::cardPayment(authorisation.receiptNumber, event.approvedCents, event.terminalReceipt),
                    {.message = event.message, .zvtStatus = ZvtStatus::paymentOtherAmount});
}

void PosBloc::add(const KeepCardPayment &)
{
    if (state().zvtStatus != ZvtStatus::paymentOtherAmount)
        return;
    m_reversibleCharge.reset();
    emitState(state().copyWith({.message = QString(), .zvtStatus = ZvtStatus::registered}));
}

void PosBloc::add(const ReverseCardPayment &)
{
    if (m_reversing || m_paying)
        return;
    if (state().zvtStatus != ZvtStatus::paymentOtherAmount && !reversibleCharge())
        return;
    run(onReverseCardPayment(), QStringLiteral("ReverseCardPayment"));
}

std::optional<std::pair<qint64, qint64>> PosBloc::reversibleCharge() const
{
    if (m_reversibleCharge)
        return std::pair{m_reversibleCharge->terminalReceipt, m_reversibleCharge->cents};
    const QList<ReceiptPayment> &held = state().heldCardPayments;
    for (qsizetype i = held.size() - 1; i >= 0; --i) {
        bool number = false;
        const qint64 terminalReceipt = held.at(i).reference.value_or(QString()).toLongLong(&number);
        if (number)
            return std::pair{terminalReceipt, toCents(held.at(i).amount)};
    }
    return std::nullopt;
}

void PosBloc::add(const HeldCardReversedByHand &)
{
    if (m_reversing || m_paying || state().heldCardPayments.isEmpty())
        return;
    const ReceiptPayment last = state().heldCardPayments.last();
    const qint64 cents = toCents(last.amount);
    logger().warning(QStringLiteral("Card charge reversed by hand at the terminal: ") + formatAmount(toEuros(cents)));
    dropHeldCharge(cents, last.reference.value_or(QString()),
                   QStringLiteral("Die Zahlung über ") + formatAmount(toEuros(cents)) +
                       QStringLiteral(" ist als am Terminal storniert vermerkt."));
}

void PosBloc::dropHeldCharge(qint64 cents, std::optional<QString> reference, const QString &told)
{
    m_reversibleCharge.reset();
    QList<ReceiptPayment> held = state().heldCardPayments;
    for (qsizetype i = held.size() - 1; i >= 0; --i) {
        if ((!reference || held.at(i).reference.value_or(QString()) == *reference) &&
            toCents(held.at(i).amount) == cents) {
            held.removeAt(i);
            break;
        }
    }
    emitState(state().copyWith({.status = PosStatus::loaded,
                                .message = told,
                                .zvtStatus = ZvtStatus::paymentCancelled,
                                .heldCardPayments = held}));
    noteHeldCardPayments();
}

QCoro::Task<void> PosBloc::onReverseCardPayment()
{
    const std::shared_ptr<ZvtService> terminal = state().zvtService;
    const std::optional<std::pair<qint64, qint64>> reversible = reversibleCharge();
    if (!terminal || !reversible) {
        emitError(QStringLiteral("Die Zahlung kann nur am Terminal selbst storniert werden."));
        co_return;
    }
    const ReversibleCharge charge{reversible->first, reversible->second};
    m_reversing = true;
    struct ReversingEnds {
        QPointer<PosBloc> bloc;
        ~ReversingEnds()
        {
            if (bloc)
                bloc->m_reversing = false;
        }
    } reversingEnds{QPointer<PosBloc>(this)};
    emitState(state().copyWith({.status = PosStatus::loading}));
    bool reversed = false;
    std::optional<QString> failure;
    try {
        reversed = co_await guard(terminal->reversal(charge.terminalReceipt));
    } catch (const std::exception &error) {
        failure = logError(QStringLiteral("Fehler beim Stornieren der Kartenzahlung: "), error);
    }
    if (!reversed) {
        // The charge stays held: it is still on the card.
        emitError(QStringLiteral("Das Terminal hat die Stornierung nicht durchgeführt") +
                  (failure ? QStringLiteral(" (") + *failure + u')' : QString()) +
                  QStringLiteral(". Die Zahlung bleibt belastet."));
        co_return;
    }
    dropHeldCharge(charge.cents, QString::number(charge.terminalReceipt),
                   QStringLiteral("Die Zahlung über ") + formatAmount(toEuros(charge.cents)) +
                       QStringLiteral(" wurde am Terminal storniert."));
}

} // namespace pos
