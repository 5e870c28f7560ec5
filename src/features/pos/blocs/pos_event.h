/*
 * Plain value types carry the point-of-sale requests, with any data they need held in public
 * fields. Those with fields have no constructors, so braces fill them in declaration order and
 * reordering fields can silently change callers. Their defaulted comparison goes member by member,
 * so two separately built events with equal contents are equal.
 */
#pragma once

#include <optional>

#include <QString>

#include "cash_register_repository/models/receipt_position.h"
#include "core/bloc/consume_ui_event.h"
#include "core/bloc/empty_event.h"
#include "part_repository/models/part.h"

namespace pos {

// The events of sign-in, cart and catalogue. Amounts are euros.
struct PosLogin : EmptyEvent<PosLogin> {};
struct OpenSession {
    // Compared exactly as a double: 0.1 + 0.2 does not equal 0.3 here.
    double openingCash = 0;
    bool operator==(const OpenSession &) const = default;
};
struct ConnectZvt : EmptyEvent<ConnectZvt> {};
struct CheckPrinterAvailability : EmptyEvent<CheckPrinterAvailability> {};
struct PosLoadParts {
    std::optional<QString> query; // none: the current query's next page (or its first again)
    bool operator==(const PosLoadParts &) const = default;
};
struct ChangePosTab {
    bool partTab = true;
    bool operator==(const ChangePosTab &) const = default;
};
struct PosLoadBoughtDevices {
    QString query;
    bool operator==(const PosLoadBoughtDevices &) const = default;
};
struct PosNumpadAction {
    QString key; // "remove", "clear", "save", "-" or a digit
    bool operator==(const PosNumpadAction &) const = default;
};
struct StartAnnulation {
    QString receiptNumber;
    bool operator==(const StartAnnulation &) const = default;
};
struct AddReceiptPosition {
    ReceiptPosition position;
    // An empty optional differs from one holding an empty string, also in the comparison.
    std::optional<QString> annulatedReceiptNumber;
    bool operator==(const AddReceiptPosition &) const = default;
};
struct EditReceiptPosition {
    // Left unset, this is 0, a valid-looking index, so senders should set it explicitly.
    int index = 0;
    ReceiptPosition position;
    bool operator==(const EditReceiptPosition &) const = default;
};
struct RemoveReceiptPosition {
    int index = 0;
    bool removeAll = false;
    bool operator==(const RemoveReceiptPosition &) const = default;
};
struct ToggleFavorite {
    // The defaulted comparison needs Part to be equality-comparable; otherwise it is deleted.
    Part part;
    bool operator==(const ToggleFavorite &) const = default;
};
struct ScannerInput {
    QString code;
    bool operator==(const ScannerInput &) const = default;
};

} // namespace pos
