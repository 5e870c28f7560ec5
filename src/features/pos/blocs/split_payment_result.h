#pragma once

#include "cash_register_repository/models/receipt.h"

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
