#include <QPointer>

#include "cash_register_repository/cash_register_repository.h"
#include "core/logging/logger.h"
#include "core/utils/german_number.h"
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

ReceiptPayment cardPayment(const QString &receiptNumber, qint64 cents)
{
    ReceiptPaymentData payment;
    payment.receiptNumber = receiptNumber;
    payment.paymentType = ReceiptPayment::nonCash;
    payment.amount = till_amounts::toEuros(cents);
    return ReceiptPayment(payment);
}

} // namespace pos_payment

using namespace till_amounts;

bool PosBloc::holdsApprovedCardPayment() const
{
    return m_approvedCardPayment && state().activeTransaction &&
           m_approvedCardPayment->receiptNumber == state().activeTransaction->receiptNumber;
}

void PosBloc::add(const PayReceipt &event)
{
    m_payments.push_back(event);
    if (!m_paying)
        run(drainPayments(), QStringLiteral("PayReceipt"));
}

QCoro::Task<void> PosBloc::drainPayments()
{
    m_paying = true;
    while (!m_payments.empty()) {
        const PayReceipt payment = std::move(m_payments.front());
        m_payments.pop_front();
        // BlocClosed ends the queue with the till; any other failure ends only its own payment.
        try {
            co_await onPayReceipt(payment);
        } catch (const std::exception &error) {
            emitError(logError(QStringLiteral("Fehler beim Bezahlen des Belegs: "), error));
        }
    }
    m_paying = false;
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
    QList<ReceiptPayment> payments;
    qint64 paid = 0;
    for (const ReceiptPayment &payment : std::as_const(event.payments)) {
        ReceiptPaymentData normalised = payment;
        normalised.receiptPaymentId.clear();
        normalised.receiptNumber = transaction.receiptNumber;
        normalised.amount = toEuros(toCents(payment.amount));
        paid = pos_payment::addedCents(paid, toCents(payment.amount));
        payments << ReceiptPayment(normalised);
    }
    if (paid != totals.gross) {
        // Booking a receipt whose payments differ from its total would leave the drawer count and the
        // fiscal record disagreeing; the screen computes both from the same cents, so this is a slip.
        emitError(QStringLiteral("Die Zahlungen (") + formatAmount(toEuros(paid)) +
                  QStringLiteral(") ergeben nicht die Summe des Belegs (") + formatAmount(toEuros(totals.gross)) +
                  QStringLiteral(")."));
        co_return;
    }

    // The backend books the unrounded figures it checks the lines against; what was paid stays in cents.
    const WireFigures figures = wireFigures(cart);
    QList<ReceiptTax> taxes;
    for (const WireTaxLine &rate : figures.rates) {
        ReceiptTaxData line;
        line.receiptNumber = transaction.receiptNumber;
        line.taxRate = rate.taxRate;
        line.netAmount = rate.net;
        line.taxAmount = rate.tax;
        line.grossAmount = rate.gross;
        taxes << ReceiptTax(line);
    }

    // Built outside the awaited expression: GCC 12 destroys temporaries of a co_await expression twice.
    Receipt::Changes changes;
    changes.payments = payments;
    changes.positions = cart;
    changes.taxes = taxes;
    changes.given = toEuros(toCents(event.given));
    changes.grossTotal = figures.gross;
    changes.netTotal = figures.net;
    changes.taxTotal = figures.tax;
    const Receipt finishing = transaction.copyWith(changes);
    Receipt finished;
    try {
        finished = co_await guard(m_cashRegister->endTransaction(finishing));
    } catch (const std::exception &error) {
        // Cart, transaction and an approved card payment stay: paying again finishes this receipt.
        emitError(logError(QStringLiteral("Fehler beim Abschließen des Belegs: "), error));
        co_return;
    }
    m_approvedCardPayment.reset();
    m_cardInFlight.reset();

    std::optional<QString> printFailure;
    if (m_environment.receiptPrinter && state().cashRegisterClient) {
        const CashRegisterClient &till = *state().cashRegisterClient;
        try {
            co_await guard(
                m_environment.receiptPrinter->printReceipt(finished, till.printerAddress, till.printerPort, m_shop));
        } catch (const std::exception &error) {
            printFailure = logError(QStringLiteral("Fehler beim Drucken des Belegs: "), error);
        }
    }

    PosChanges reset;
    reset.status = PosStatus::loaded;
    reset.activeTransaction = std::optional<Receipt>();
    reset.zvtStatus = ZvtStatus::registered;
    reset.receiptPositions = QList<ReceiptPosition>();
    reset.partTab = true;
    reset.partQuery = QString();
    reset.parts = std::optional<QList<Part>>();
    reset.boughtDeviceQuery = QString();
    reset.boughtDevices = std::optional<QList<BoughtDevice>>();
    emitState(state().copyWith(reset));

    const SplitPaymentResult shares{toEuros(pos_payment::paymentCents(finished.payments, ReceiptPayment::cash)),
                                    toEuros(pos_payment::paymentCents(finished.payments, ReceiptPayment::nonCash))};
    // The drawer opens with the receipt's print: neither happened.
    std::optional<QString> notPrinted;
    if (printFailure)
        notPrinted = QStringLiteral("Der Beleg wurde gebucht, aber nicht gedruckt (") + *printFailure +
                     QStringLiteral("), und die Kassenschublade wurde nicht geöffnet. Über \"Belegkopie (Kasse)\" im "
                                    "Menü der Kasse kann er erneut gedruckt werden.");
    emitState(state().copyWith({.uiEvent = makePosUiEvent(PaymentCompleted{shares, finished, notPrinted})}));
    if (notPrinted)
        emitError(*notPrinted);
    add(PosLoadParts{});
}

void PosBloc::add(const StartCardPayment &event)
{
    // While a receipt is being finished its transaction is still shown; a card pressed then would be
    // charged for a receipt that is already paid.
    if (!state().cashDrawerSession || m_paying)
        return;
    if (m_cardInFlight && m_cardInFlight->unknown) {
        // The card may be charged already: no second payment before the cashier settled the first
        // from the terminal's receipt. The dialog shows that question again.
        PosChanges again;
        again.splitPayment = event.split;
        again.zvtStatus = ZvtStatus::paymentUnknown;
        if (!event.split)
            again.uiEvent = makePosUiEvent(ShowCardDialog{toEuros(m_cardInFlight->cents)});
        emitState(state().copyWith(again));
        return;
    }
    // A second press while the terminal runs an authorisation would charge the card a second time
    // once the first is done.
    if ((m_cardInFlight && state().zvtService) || m_connectingTerminal)
        return;
    run(onStartCardPayment(event), QStringLiteral("StartCardPayment"));
}

QCoro::Task<void> PosBloc::onStartCardPayment(StartCardPayment event)
{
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
        emitError(QString::fromStdString(error.what()));
        co_return;
    }
    const QString receiptNumber = state().activeTransaction ? state().activeTransaction->receiptNumber : QString();

    if (holdsApprovedCardPayment()) {
        // The card was charged for this receipt already; finishing it failed. Never charge it twice.
        const ReceiptPayment approved = *m_approvedCardPayment;
        if (toCents(approved.amount) != cents) {
            emitError(QStringLiteral("Für diesen Beleg ist bereits eine Kartenzahlung über ") +
                      formatAmount(approved.amount) + QStringLiteral(" genehmigt."));
            co_return;
        }
        emitState(state().copyWith({.zvtStatus = ZvtStatus::paymentSuccessful}));
        if (!event.split)
            add(PayReceipt{{approved}, approved.amount});
        co_return;
    }

    m_cardInFlight = CardAuthorisation{receiptNumber, cents, event.split};
    if (!terminal) {
        if (event.split)
            co_return;
        emitState(state().copyWith({.splitPayment = false, .uiEvent = makePosUiEvent(ShowCardDialog{toEuros(cents)})}));
        co_return;
    }

    bool acknowledged = false;
    std::optional<QString> failure;
    try {
        acknowledged = co_await guard(terminal->payment(cents));
    } catch (const std::exception &error) {
        failure = logError(QStringLiteral("Fehler beim Starten der Kartenzahlung: "), error);
    }
    if (!acknowledged) {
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
    if (!state().activeTransaction || state().activeTransaction->receiptNumber != authorisation.receiptNumber)
        return; // started for a transaction that is gone
    const ReceiptPayment approved = pos_payment::cardPayment(authorisation.receiptNumber, authorisation.cents);
    m_approvedCardPayment = approved;
    emitState(state().copyWith({.message = event.note.value_or(QString()), .zvtStatus = ZvtStatus::paymentSuccessful}));
    if (!authorisation.split)
        add(PayReceipt{{approved}, approved.amount});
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

} // namespace pos
