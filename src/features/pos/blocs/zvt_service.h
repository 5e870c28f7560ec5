#pragma once

#include <functional>
#include <memory>

#include <QCoro/QCoroTask>
#include <QString>

// What the card terminal reports on its own. Each callback may be empty.
struct ZvtCallbacks {
    std::function<void()> onPaymentCancelled;
    std::function<void()> onPaymentSuccess;
    std::function<void(const QString &message)> onPaymentFailed;
    // The connection to the terminal dropped after it was open.
    std::function<void()> onConnectionLost;
};

// The till's client of a ZVT card terminal, one connection per open till.
class ZvtService {
public:
    virtual ~ZvtService() = default;

    virtual QCoro::Task<void> connect() = 0;
    // Registration without the terminal password; false when the terminal refused it.
    virtual QCoro::Task<bool> registerWithoutPassword() = 0;
    // Starts the authorisation of a card payment; true when the terminal acknowledged it. The outcome
    // arrives later through the callbacks.
    virtual QCoro::Task<bool> payment(double amount) = 0;
    // Aborts the payment in flight; true when acknowledged.
    virtual QCoro::Task<bool> cancel() = 0;
    // Prints a copy of the last card receipt at the terminal; true when acknowledged.
    virtual QCoro::Task<bool> receiptCopy() = 0;
    // The terminal's end-of-day; true when acknowledged.
    virtual QCoro::Task<bool> closeDay() = 0;
    virtual QCoro::Task<void> close() = 0;
};

// Makes the client for a terminal address; the till owns what it returns.
using ZvtServiceFactory =
    std::function<std::shared_ptr<ZvtService>(const QString &address, int port, ZvtCallbacks callbacks)>;
