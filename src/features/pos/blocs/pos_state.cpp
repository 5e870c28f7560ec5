#include "features/pos/blocs/pos_state.h"

#include <QStringList>

#include "core/bloc/replace_if_given.h"
#include "core/utils/german_number.h"
#include "features/pos/blocs/till_amounts.h"

namespace pos {

PosState PosState::copyWith(const PosChanges &changes) const
{
    PosState next = *this;
    replaceIfGiven(next.cashRegisterClient, changes.cashRegisterClient);
    replaceIfGiven(next.partTab, changes.partTab);
    replaceIfGiven(next.boughtDeviceQuery, changes.boughtDeviceQuery);
    replaceIfGiven(next.matchingBoughtDevices, changes.matchingBoughtDevices);
    replaceIfGiven(next.partQuery, changes.partQuery);
    replaceIfGiven(next.matchingParts, changes.matchingParts);
    replaceIfGiven(next.price, changes.price);
    replaceIfGiven(next.receiptPositions, changes.receiptPositions);
    replaceIfGiven(next.splitPayment, changes.splitPayment);
    replaceIfGiven(next.status, changes.status);
    replaceIfGiven(next.message, changes.message);
    replaceIfGiven(next.printerAvailable, changes.printerAvailable);
    replaceIfGiven(next.zvtStatus, changes.zvtStatus);
    replaceIfGiven(next.heldCardPayments, changes.heldCardPayments);
    if (changes.zvtStatus && *changes.zvtStatus != ZvtStatus::waiting)
        next.cardApproved = false;
    replaceIfGiven(next.cardApproved, changes.cardApproved);

    replaceIfGiven(next.cashDrawerSession, changes.cashDrawerSession);
    replaceIfGiven(next.activeTransaction, changes.activeTransaction);
    replaceIfGiven(next.boughtDevices, changes.boughtDevices);
    replaceIfGiven(next.parts, changes.parts);
    replaceIfGiven(next.dsfinvkExports, changes.dsfinvkExports);
    replaceIfGiven(next.zvtService, changes.zvtService);

    next.uiEvent = changes.uiEvent;
    next.raisesNotice = changes.status == PosStatus::error;
    next.previousPartTab = partTab;
    next.revision = revision + 1;
    return next;
}

qint64 PosState::heldCardCents() const
{
    qint64 cents = 0;
    for (const ReceiptPayment &payment : heldCardPayments)
        cents += till_amounts::toCents(payment.amount);
    return cents;
}

std::optional<QString> PosState::heldCardNotice() const
{
    if (heldCardPayments.isEmpty())
        return std::nullopt;
    return QStringLiteral("Die Karte wurde mit ") + formatAmount(till_amounts::toEuros(heldCardCents())) +
           QStringLiteral(" belastet; der Beleg ist noch nicht gebucht");
}

std::optional<QString> PosState::heldCardReason() const
{
    const std::optional<QString> notice = heldCardNotice();
    if (!notice)
        return std::nullopt;
    const qint64 gross = till_amounts::receiptTotals(receiptPositions).gross;
    const qint64 rest = gross - heldCardCents();
    if (rest < 0 && gross >= 0)
        return *notice + QStringLiteral(". Der Betrag übersteigt den Beleg über ") +
               formatAmount(till_amounts::toEuros(gross)) +
               QStringLiteral("; bitte stornieren Sie die Zahlung am Terminal.");
    return *notice + (rest > 0
                          ? QStringLiteral(". Zu zahlen bleiben ") + formatAmount(till_amounts::toEuros(rest)) + u'.'
                          : QStringLiteral("."));
}

std::optional<QString> PosState::heldCardBanner() const
{
    std::optional<QString> banner = heldCardReason();
    QStringList terminalReceipts;
    for (const ReceiptPayment &payment : heldCardPayments)
        if (payment.reference)
            terminalReceipts << *payment.reference;
    if (banner && !terminalReceipts.isEmpty())
        *banner += QStringLiteral(" Beleg-Nr. am Terminal: ") + terminalReceipts.join(QStringLiteral(", ")) + u'.';
    return banner;
}

} // namespace pos
