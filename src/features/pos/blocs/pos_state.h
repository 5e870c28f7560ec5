#pragma once

#include <memory>
#include <optional>
#include <variant>

#include <QList>
#include <QString>

#include "bought_device_repository/models/bought_device.h"
#include "cash_register_repository/models/cash_drawer_session.h"
#include "cash_register_repository/models/cash_register_client.h"
#include "cash_register_repository/models/dsfinvk_export.h"
#include "cash_register_repository/models/receipt.h"
#include "cash_register_repository/models/split_payment_result.h"
#include "features/pos/blocs/pos_payment_events.h"
#include "invoice_repository/models/invoice_payment.h"
#include "invoice_repository/models/invoice_position.h"
#include "part_repository/models/part.h"

namespace pos {

class ZvtService;

enum class PosStatus { unauthenticatedLoading, unauthenticated, loading, loaded, error };

// None in the state means no terminal is registered.
// `paymentUnknown`: the payment ended without an outcome seen; it stays so until the cashier settles
// it from the terminal's receipt. `paymentOtherAmount`: the terminal charged another amount than asked;
// that charge is held for the receipt until the cashier keeps it or reverses it at the terminal.
enum class ZvtStatus {
    unavailable,
    registered,
    waiting,
    paymentSuccessful,
    paymentFailed,
    paymentCancelled,
    paymentUnknown,
    paymentOtherAmount
};

// One-shot requests to the screen; the listener acts on each once and sends ConsumeUiEvent.
struct ShowCashDrawerOpeningDialog {
    double lastClosingCash = 0;
};
struct ShowDailyClosingDialog {
    double openingCash = 0;
    double expectedCash = 0;
};
struct ShowCardDialog {
    double amount = 0;
};
struct ShowPositionDialog {};
struct ShowAnnulationDialog {};
struct ShowExportDialog {};
// An invoice prefilled from the till's last receipt.
struct InvoiceFromReceipt {
    QList<InvoicePosition> positions;
    QList<InvoicePayment> payments;
};
// Emitted once the backend booked the receipt, before it prints: a till shown as a dialog closes with
// it, and a print that fails afterwards is told on the window (PosBloc::setUnownedNotice).
struct PaymentCompleted {
    SplitPaymentResult splitPaymentResult;
    Receipt receipt;
};
// Cash is to leave the drawer beyond what it should hold: the booking waits for the cashier's yes and
// is then sent again, confirmed.
struct ConfirmCashPayout {
    double payout = 0;       // euros taken out
    double expectedCash = 0; // what the drawer should hold before
    std::variant<PayReceipt, OpenDrawer> booking;
};
using PosUiEvent =
    std::variant<ShowCashDrawerOpeningDialog, ShowDailyClosingDialog, ShowCardDialog, ShowPositionDialog,
                 ShowAnnulationDialog, ShowExportDialog, PaymentCompleted, InvoiceFromReceipt, ConfirmCashPayout>;
// Held by pointer, so two requests are never equal, even with the same content.
using PosUiEventPtr = std::shared_ptr<const PosUiEvent>;

template <typename Request> PosUiEventPtr makePosUiEvent(Request request)
{
    return std::make_shared<const PosUiEvent>(std::move(request));
}

struct PosState;

// Arguments of PosState::copyWith. A field left empty keeps its value. For the fields of the first
// group that is the only way to "clear" them; the second group holds optionals that are cleared by
// passing an empty inner value.
struct PosChanges {
    std::optional<CashRegisterClient> cashRegisterClient = std::nullopt;
    std::optional<bool> partTab = std::nullopt;
    std::optional<QString> boughtDeviceQuery = std::nullopt;
    std::optional<qint64> matchingBoughtDevices = std::nullopt;
    std::optional<QString> partQuery = std::nullopt;
    std::optional<qint64> matchingParts = std::nullopt;
    std::optional<QString> price = std::nullopt;
    std::optional<QList<ReceiptPosition>> receiptPositions = std::nullopt;
    std::optional<bool> splitPayment = std::nullopt;
    std::optional<PosStatus> status = std::nullopt;
    std::optional<QString> message = std::nullopt;
    std::optional<bool> printerAvailable = std::nullopt;
    std::optional<ZvtStatus> zvtStatus = std::nullopt;
    std::optional<QList<ReceiptPayment>> heldCardPayments = std::nullopt; // an empty list clears
    std::optional<bool> cardApproved = std::nullopt;

    std::optional<std::optional<CashDrawerSession>> cashDrawerSession = std::nullopt;
    std::optional<std::optional<Receipt>> activeTransaction = std::nullopt;
    std::optional<std::optional<QList<BoughtDevice>>> boughtDevices = std::nullopt;
    std::optional<std::optional<QList<Part>>> parts = std::nullopt;
    std::optional<std::optional<QList<DsfinvkExport>>> dsfinvkExports = std::nullopt;
    std::optional<std::shared_ptr<ZvtService>> zvtService = std::nullopt; // null clears

    // Never carried over: the new state holds this request or none.
    PosUiEventPtr uiEvent = nullptr;
};

// The till's state. Every state derived through copyWith keeps its predecessor's `partTab` (the
// screen clears its search field when the tab changed) and a counter one higher than the
// predecessor's, so that a derived state never equals the one it came from and every emission
// reaches the listeners. Keeping only these two, not the whole predecessor, bounds the memory.
struct PosState {
    // First, so that the comparison ends here for two states of different revisions, as it would end
    // unequal anyway, before it compares a long cart line by line.
    quint64 revision = 0;
    std::optional<CashRegisterClient> cashRegisterClient;
    std::optional<CashDrawerSession> cashDrawerSession; // none: the till is closed, nothing is sold
    std::optional<Receipt> activeTransaction;           // the open fiscal transaction of the cart
    bool partTab = true;                                // false: the bought-devices tab
    QString boughtDeviceQuery;
    std::optional<QList<BoughtDevice>> boughtDevices; // none while (re)loading
    std::optional<qint64> matchingBoughtDevices;
    QString partQuery;
    std::optional<QList<Part>> parts; // none while (re)loading
    std::optional<qint64> matchingParts;
    QString price; // as typed on the number pad
    QList<ReceiptPosition> receiptPositions;
    bool splitPayment = false;
    std::optional<QList<DsfinvkExport>> dsfinvkExports;
    PosStatus status = PosStatus::unauthenticatedLoading;
    std::optional<QString> message;
    PosUiEventPtr uiEvent;
    std::optional<bool> printerAvailable; // none until the first probe
    std::shared_ptr<ZvtService> zvtService;
    std::optional<ZvtStatus> zvtStatus;
    // Card payments the terminal charged for the open transaction whose receipt is not booked yet. They
    // stay with the transaction until its receipt is booked, which then carries each of them once.
    QList<ReceiptPayment> heldCardPayments;
    // The terminal approved the running payment and its completion is still to come; any status but
    // `waiting` ends it.
    bool cardApproved = false;
    // This state entered the error status: the screens tell its message once, not again with every
    // state that follows while the status stays error. Never carried over.
    bool raisesNotice = false;
    std::optional<bool> previousPartTab; // of the state this one was derived from

    bool operator==(const PosState &) const = default;

    // The cents the held card payments add up to.
    qint64 heldCardCents() const;
    // What the cashier is told while a charged card waits for its receipt: none when nothing is held.
    std::optional<QString> heldCardNotice() const;
    // The notice with what is left to pay of the cart, or that the charge goes beyond it.
    std::optional<QString> heldCardReason() const;
    // The reason with the terminal's numbers of the charges that have one, as the till's banner shows
    // it: what the cashier finds a charge by at the terminal.
    std::optional<QString> heldCardBanner() const;

    PosState copyWith(const PosChanges &changes) const;

    // The request of the given kind this state carries, or null.
    template <typename Request> const Request *request() const
    {
        return uiEvent ? std::get_if<Request>(uiEvent.get()) : nullptr;
    }
};

} // namespace pos
