#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QCoro/QCoroTask>
#include <QString>

namespace pos {

// What the card terminal reports on its own. Each callback may be empty.
struct ZvtCallbacks {
    std::function<void()> onPaymentCancelled;
    std::function<void()> onPaymentSuccess;
    std::function<void(const QString &message)> onPaymentFailed;
    // The terminal approved the payment (result 00 for the amount sent) but its completion never came:
    // the card is charged. `note` says so for the cashier. Empty: `onPaymentSuccess` is called.
    std::function<void(const QString &note)> onPaymentApprovedWithoutCompletion;
    // The terminal approved the payment in flight; its completion is still to come, and one of the
    // callbacks above still ends the payment.
    std::function<void()> onPaymentApproved;
    // The payment ended without any outcome seen (connection dropped, time limit passed): the card
    // may or may not be charged, only the terminal's receipt tells.
    std::function<void(const QString &message)> onPaymentUnknown;
    // The terminal approved and charged `approvedCents`, not the amount asked; `terminalReceipt` is its
    // number of the approval when it gave one (what a reversal names). Empty: `onPaymentUnknown`.
    std::function<void(qint64 approvedCents, std::optional<qint64> terminalReceipt, const QString &message)>
        onPaymentApprovedOtherAmount;
    // The connection to the terminal dropped after it was open (not by `close()`).
    std::function<void()> onConnectionLost;
};

// How the terminal ended its end-of-day.
struct ZvtDayClosing {
    bool completed = false;
    // The terminal did not take the command at all.
    bool refused = false;
    // The terminal's result or abort code of a day's end it did not complete, when it gave one.
    std::optional<quint8> errorCode = std::nullopt;
    // The day's total as the terminal reported it, when it did.
    std::optional<qint64> totalCents = std::nullopt;
};

// The till's client of a ZVT card terminal, one connection per open till.
//
// Commands run one at a time; a command issued while another still waits for the terminal waits its
// turn. Each fails with an exception when the terminal does not answer in time or the connection is
// gone; false means the terminal refused.
class ZvtService {
public:
    virtual ~ZvtService() = default;

    virtual QCoro::Task<void> connect() = 0;
    // Registration with the workstation's terminal password; true once the terminal completed it.
    virtual QCoro::Task<bool> registerWithoutPassword() = 0;
    // Starts a card payment of `cents`; true when the terminal took it and now asks for the card, or
    // when it did not acknowledge in time and is being told to abort (it may still be running). The
    // outcome arrives through the callbacks. Fails before anything is written for amounts that are not
    // positive or do not fit twelve digits.
    virtual QCoro::Task<bool> payment(qint64 cents) = 0;
    // Asks the terminal to abort the running payment; true when it took the request. The payment ends
    // cancelled only when the terminal reports so: a completion crossing the request still pays.
    virtual QCoro::Task<bool> cancel() = 0;
    virtual QCoro::Task<bool> receiptCopy() = 0;
    // Reverses the approved payment with the terminal's `receiptNumber`; true once the terminal
    // completed the reversal, false when it refused or aborted it.
    virtual QCoro::Task<bool> reversal(qint64 receiptNumber) = 0;
    // The terminal's end-of-day, awaited to its completion.
    virtual QCoro::Task<ZvtDayClosing> closeDay() = 0;
    // Lets a running command end first (aborting a payment), then logs off from the terminal and
    // closes the connection; does nothing without one.
    virtual QCoro::Task<void> close() = 0;
};

// Makes the client for a terminal address; the till owns what it returns.
using ZvtServiceFactory =
    std::function<std::shared_ptr<ZvtService>(const QString &address, int port, ZvtCallbacks callbacks)>;

} // namespace pos
