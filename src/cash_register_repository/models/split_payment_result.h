#pragma once

#include "cash_register_repository/models/receipt.h"

// Named in the till's namespace, whose dialog hands them back; they live with the till's records so
// that the pages that open the till as a dialog (through the entry points) need nothing of the till.
namespace pos {

// The cash and card shares of a payment, in euros.
struct SplitPaymentResult {
    double cashAmount = 0;
    double cardAmount = 0;

    bool operator==(const SplitPaymentResult &) const = default;
};

// What a till opened as a dialog hands back: the shares and the finished receipt.
struct PosDialogResult {
    SplitPaymentResult splitPaymentResult;
    Receipt receipt;

    bool operator==(const PosDialogResult &) const = default;
};

} // namespace pos
