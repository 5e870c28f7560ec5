#include "features/pos/blocs/zvt_payment_ending.h"

#include "core/utils/german_number.h"
#include "features/pos/blocs/zvt_frames.h"

namespace pos {

namespace {

QString zvtEndingEuros(qint64 cents)
{
    return formatAmount(double(cents) / 100.0);
}

} // namespace

QString zvtHeaderText(const QByteArray &frame)
{
    // Class, instruction and length only: the data of a status may be card data.
    return zvt::traceText(frame.left(frame.size() > 2 && quint8(frame.at(2)) == 0xFF ? 5 : 3));
}

QString zvtCodeText(quint8 code)
{
    return QStringLiteral("%1").arg(code, 2, 16, QLatin1Char('0')).toUpper();
}

ZvtPaymentEnding ZvtPaymentEnding::forPayment(qint64 cents)
{
    ZvtPaymentEnding state;
    state.payment = true;
    state.askedCents = cents;
    return state;
}

ZvtPaymentEnding ZvtPaymentEnding::forCommand()
{
    return ZvtPaymentEnding{};
}

ZvtPaymentEnding::Step ZvtPaymentEnding::reduce(ZvtPaymentEnding state, const Event &event)
{
    Effects effects;
    if (state.ended)
        return {state, effects};
    using Kind = Event::Kind;
    switch (event.kind) {
    case Kind::taken:
        state.awaitingEnding = true;
        break;
    case Kind::heard:
        state.heard = true;
        break;
    case Kind::status:
        if (state.payment && state.result) {
            // The payment's result came already; a terminal sends it once. A second status is most
            // likely its ending with the class byte garbled: it is waited for no longer than one
            // inter-byte limit, and does not overwrite the result read.
            effects.logLines << QStringLiteral("ZVT status after the payment's result, taken as its garbled ending: ") +
                                    zvtHeaderText(event.data);
            state.garbled = true;
            effects.timer = Timer::interByteLimit;
            break;
        }
        effects.timer = Timer::completionLimit; // the terminal is still at work
        state.endingGarbled = false;            // and what came garbled was not its ending
        state.readStatus(effects, zvt::frameData(event.data));
        break;
    case Kind::otherFrame:
        effects.timer = Timer::completionLimit;
        state.endingGarbled = false;
        break;
    case Kind::completion:
    case Kind::abort:
        state.endWith(effects, event.kind == Kind::abort, zvt::frameData(event.data));
        break;
    case Kind::garbled:
        if (!state.payment)
            break;
        state.garbled = true;
        if (state.awaitingEnding && (state.approved || !state.abortSent)) {
            // After the payment's result only its ending is to come: these bytes were most likely it. A
            // clean ending may still follow within an inter-byte limit (none once the bytes waited for
            // it); then the payment ends without it, rather than at the completion limit. Before any
            // result they may be the terminal's abort as well as a status it now waits to have
            // acknowledged: the terminal is then told to abort (at the timeout), so that whatever still
            // runs ends and says how.
            if (event.waited)
                effects.timer = Timer::now;
            else if (!state.endingGarbled)
                effects.timer = Timer::interByteLimit;
            state.endingGarbled = true;
        }
        break;
    case Kind::abortSent:
        state.abortSent = true;
        state.awaitingEnding = true;
        break;
    case Kind::abortAnswered: {
        // The terminal answers every command in turn, so the first answer heard since an unacknowledged
        // payment is the payment's own late one, or, when that was lost among garbled bytes, the abort's.
        const bool first = !state.heard;
        state.heard = true;
        if (!first)
            break; // the abort's answer after the payment's: the terminal's status and completion decide
        if (!event.acknowledged) {
            // Refused: the terminal runs no payment to abort. It sends nothing more of this one; whether
            // it refused the payment or ran it to its end is on its receipt.
            effects.logLines << QStringLiteral("ZVT payment not acknowledged and nothing to abort: ") +
                                    zvt::traceText(event.data);
            state.awaitingEnding = false;
            state.ended = true;
            state.abortSent = false;
            effects.outcome = Outcome::unknown;
            effects.message =
                QStringLiteral("Das Terminal hat die Zahlung nicht bestätigt und meldet keine laufende Zahlung.");
            break;
        }
        // Taken: the terminal's abort follows at once if it ran the payment. Only when the payment's own
        // acknowledgement arrived garbled is this the abort's answer; a late acknowledgement keeps the
        // completion limit for the card.
        if (state.garbled)
            effects.timer = Timer::answerLimit;
        break;
    }
    case Kind::timeout: {
        if (!state.payment)
            break;
        // A garbled ending behind the payment's result needs no abort: the result was read, nothing else
        // runs.
        const bool endedGarbled = state.endingGarbled && state.result;
        if (!state.approved && !endedGarbled && !state.abortSent && event.connected) {
            if (state.endingGarbled) {
                // The terminal sends nothing more before the garbled frame is acknowledged.
                effects.acknowledgeGarbled = true;
                state.endingGarbled = false;
            }
            // Silent past the limit: the terminal is told to abort, which also ends its master rights,
            // and gets one more answer limit to say how the payment ended.
            effects.logLines << QStringLiteral("ZVT payment not completed in time, aborting it");
            state.abortSent = true;
            effects.sendAbort = true;
            effects.timer = Timer::answerLimit;
            break;
        }
        const bool garbledEnding = state.endingGarbled;
        if (garbledEnding) {
            // The ending came, garbled: acknowledged, so that the terminal does not wait for it.
            effects.logLines << (state.approved
                                     ? QStringLiteral("ZVT payment approved, its completion arrived garbled")
                                     : QStringLiteral("ZVT payment's ending arrived garbled after its result"));
            effects.acknowledgeGarbled = true;
            state.endingGarbled = false;
        } else {
            effects.logLines << QStringLiteral("ZVT terminal did not complete the command in time");
        }
        state.awaitingEnding = false;
        state.ended = true;
        state.lost(effects, garbledEnding ? garbledMessage : timeoutMessage);
        break;
    }
    case Kind::connectionLost:
        if (!state.payment)
            break;
        state.awaitingEnding = false;
        state.ended = true;
        state.lost(effects, connectionLostMessage);
        break;
    }
    return {state, effects};
}

void ZvtPaymentEnding::readStatus(Effects &effects, const QByteArray &data)
{
    const zvt::ResultFields fields = zvt::readResultFields(data);
    if (fields.unreadable) {
        // Its length is unknown, so nothing after it can be read, and nothing before it is taken alone.
        statusUnreadable = true;
        effects.logLines << QStringLiteral("ZVT status with an unknown field ") + zvtCodeText(*fields.unreadable) +
                                QStringLiteral(" not read");
        return;
    }
    if (fields.result)
        result = fields.result;
    if (fields.amountCents)
        amountCents = fields.amountCents;
    if (fields.receiptNumber)
        receiptNumber = fields.receiptNumber;
    if (payment && fields.result == quint8(0x00) && fields.amountCents == askedCents && !approved) {
        approved = true;
        approvalReceipt = fields.receiptNumber;
        effects.approved = true;
    }
}

void ZvtPaymentEnding::endWith(Effects &effects, bool aborted, const QByteArray &data)
{
    awaitingEnding = false;
    ended = true;
    abortSent = false;
    if (!payment)
        return;
    Outcome outcome = Outcome::running;
    QString failure;
    const auto fromCode = [&](quint8 code) {
        const std::optional<QString> text = zvt::failureText(code);
        if (!text) {
            outcome = Outcome::cancelled;
            return;
        }
        outcome = Outcome::failed;
        failure = *text;
        if (*text == unknownFailure) {
            const QString unknownCodeLog = QStringLiteral("ZVT terminal error code ") + zvtCodeText(code);
            effects.logLines << unknownCodeLog;
        }
    };
    const QString codeLog = data.isEmpty() ? QString() : QStringLiteral(", code ") + zvtCodeText(quint8(data.at(0)));

    if (aborted) {
        if (const std::optional<QString> approval = approvalSeenText()) {
            // An approval, then an abort: whether the terminal took the approval back is on its receipt.
            // "Failed" would have the card charged a second time while the first stays unbooked.
            effects.logLines << QStringLiteral("ZVT payment aborted by the terminal after its approval") + codeLog;
            outcome = Outcome::unknown;
            failure = garbled ? garbledMessage : *approval + QStringLiteral(" Danach hat es die Zahlung abgebrochen.");
        } else if (data.isEmpty()) {
            // No code, no outcome: failed, so that the payment does not stay open.
            effects.logLines << QStringLiteral("ZVT payment aborted by the terminal without a code");
            outcome = Outcome::failed;
            failure = unknownFailure;
        } else {
            fromCode(quint8(data.at(0)));
        }
    } else {
        const zvt::ResultFields own = zvt::readResultFields(data);
        if (own.unreadable) {
            statusUnreadable = true;
            effects.logLines << QStringLiteral("ZVT completion with an unknown field ") + zvtCodeText(*own.unreadable) +
                                    QStringLiteral(" not read");
        }
        if (own.result && !own.unreadable)
            result = own.result;
        if (own.amountCents && !own.unreadable)
            amountCents = own.amountCents;
        if (own.receiptNumber && !own.unreadable)
            receiptNumber = own.receiptNumber;
        if (approved || (!statusUnreadable && result == quint8(0x00) && (!amountCents || *amountCents == askedCents))) {
            outcome = Outcome::success;
            if (!approvalReceipt && own.receiptNumber && !own.unreadable)
                approvalReceipt = own.receiptNumber;
        } else if (statusUnreadable) {
            // What the terminal said could not be read: whether the card is charged is not known.
            outcome = Outcome::unknown;
            failure = unknownFailure;
        } else if (result && *result != 0x00) {
            fromCode(*result);
        } else if (result) {
            // Approved, but another amount than the one asked: charged, yet not what the receipt says.
            effects.logLines << QStringLiteral("ZVT payment completed for %1 cents, %2 were asked")
                                    .arg(amountCents.value_or(0))
                                    .arg(askedCents);
            outcome = Outcome::otherAmount;
            failure = *approvalSeenText();
        } else {
            // Completed without any result: nothing says whether the card was charged.
            effects.logLines << QStringLiteral("ZVT payment completed without a result code");
            outcome = Outcome::unknown;
            failure = QStringLiteral("Das Terminal hat die Zahlung ohne Ergebnis abgeschlossen.");
        }
    }
    // Bytes of this payment were lost or misplaced: an ending that shows no approval may be one whose
    // approval was among them, or a misread result. Only an abort with its code stands.
    const bool abortCode = aborted && !data.isEmpty();
    if (garbled && !abortCode &&
        (outcome == Outcome::failed || outcome == Outcome::unknown || outcome == Outcome::otherAmount)) {
        effects.logLines << QStringLiteral("ZVT payment ended without a readable result after garbled bytes");
        outcome = Outcome::unknown;
        failure = garbledMessage;
    }
    effects.outcome = outcome;
    effects.message = failure;
}

void ZvtPaymentEnding::lost(Effects &effects, const QString &unknownMessage)
{
    abortSent = false;
    if (approved) {
        effects.logLines << QStringLiteral("ZVT payment approved, its completion is missing");
        effects.outcome = Outcome::approvedWithoutCompletion;
        effects.message = QStringLiteral("Das Terminal hat die Zahlung genehmigt; der Abschluss kam nicht mehr an.");
        return;
    }
    effects.outcome = Outcome::unknown;
    effects.message = garbled ? unknownMessage : approvalSeenText().value_or(unknownMessage);
}

std::optional<QString> ZvtPaymentEnding::approvalSeenText() const
{
    if (result != quint8(0x00))
        return std::nullopt;
    const qint64 approvedCents = amountCents.value_or(askedCents);
    if (approvedCents == askedCents)
        return QStringLiteral("Das Terminal hat die Zahlung über ") + zvtEndingEuros(approvedCents) +
               QStringLiteral(" genehmigt.");
    return QStringLiteral("Das Terminal hat ") + zvtEndingEuros(approvedCents) + QStringLiteral(" genehmigt statt ") +
           zvtEndingEuros(askedCents) + u'.';
}

} // namespace pos
