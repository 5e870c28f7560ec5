#pragma once

#include <optional>

#include <QDateTime>
#include <QList>
#include <QString>

#include "cash_register_repository/models/drawer_event_types.h"
#include "cash_register_repository/models/receipt_payment.h"
#include "core/bloc/empty_event.h"

namespace pos {

// The events of paying, of the drawer, the daily closing, receipt copies and the fiscal export.
// Amounts are euros.
struct PayReceipt {
    QList<ReceiptPayment> payments;
    double given = 0; // what the customer handed over; for a card payment the card amount
    // The cashier agreed to pay out more cash than the drawer should hold (ConfirmCashPayout).
    bool payoutConfirmed = false;
    bool operator==(const PayReceipt &) const = default;
};
struct StartCardPayment {
    std::optional<double> amount; // none: the cart total
    bool split = false;
    bool operator==(const StartCardPayment &) const = default;
};
struct CancelCardPayment : EmptyEvent<CancelCardPayment> {};
struct CardPaymentSuccess {
    // True when the card dialog finishes the payment by hand, which only a till without a (working)
    // terminal accepts; false when the terminal reports a completion.
    bool byHand = false;
    // Shown to the cashier with the success, e.g. that the terminal approved but never completed.
    std::optional<QString> note = std::nullopt;
    bool operator==(const CardPaymentSuccess &) const = default;
};
struct CardPaymentFailed {
    QString message;
    bool operator==(const CardPaymentFailed &) const = default;
};
struct CardPaymentCancelled : EmptyEvent<CardPaymentCancelled> {};
// The terminal approved the running payment; its completion is still to come.
struct CardPaymentApproved : EmptyEvent<CardPaymentApproved> {};
// The payment at the terminal ended without an outcome seen: only the terminal's receipt tells
// whether the card was charged.
struct CardPaymentUnknown {
    QString message;
    bool operator==(const CardPaymentUnknown &) const = default;
};
// The cashier checked the terminal's receipt of a payment with unknown outcome: not charged.
struct CardPaymentNotCharged : EmptyEvent<CardPaymentNotCharged> {};
// The terminal approved and charged another amount than the one asked.
struct CardPaymentOtherAmount {
    qint64 approvedCents = 0;
    std::optional<qint64> terminalReceipt = std::nullopt; // the terminal's number of the approval
    QString message;
    bool operator==(const CardPaymentOtherAmount &) const = default;
};
// The cashier keeps a charge of another amount as the card payment; the rest of the cart stays to pay.
struct KeepCardPayment : EmptyEvent<KeepCardPayment> {};
// The cashier has the terminal reverse a charge of another amount than asked, or a held charge the
// terminal gave its number for.
struct ReverseCardPayment : EmptyEvent<ReverseCardPayment> {};
// The cashier reversed the last held charge at the terminal by hand (the terminal refused the till's
// reversal, or gave no number to reverse by): it is no longer held for the receipt.
struct HeldCardReversedByHand : EmptyEvent<HeldCardReversedByHand> {};

struct OpenDrawer {
    DrawerEventType type;
    std::optional<QString> reason;
    double amount = 0;
    QString userName;
    // The cashier agreed to take out more cash than the drawer should hold (ConfirmCashPayout).
    bool payoutConfirmed = false;
    bool operator==(const OpenDrawer &) const = default;
};
struct CloseSession {
    QString userName;
    bool operator==(const CloseSession &) const = default;
};
struct CreateDailyClosing {
    double countedCash = 0;
    std::optional<QString> differenceReason;
    QString userName;
    bool operator==(const CreateDailyClosing &) const = default;
};
enum class ReceiptCopyKind { annulation, invoice, cash, card };
struct ReceiptCopy {
    ReceiptCopyKind kind = ReceiptCopyKind::cash;
    bool operator==(const ReceiptCopy &) const = default;
};
struct PrintReceiptRange {
    QDateTime after;
    QDateTime before;
    bool operator==(const PrintReceiptRange &) const = default;
};
struct OpenDsfinvkExportDialog : EmptyEvent<OpenDsfinvkExportDialog> {};
struct LoadDsfinvkExports : EmptyEvent<LoadDsfinvkExports> {};
struct TriggerDsfinvkExport {
    QDateTime start;
    QDateTime end;
    bool operator==(const TriggerDsfinvkExport &) const = default;
};
struct DownloadDsfinvkExport {
    QString exportId;
    bool operator==(const DownloadDsfinvkExport &) const = default;
};

} // namespace pos
