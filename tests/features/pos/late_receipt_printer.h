#pragma once

// A receipt printer that answers late, as one asleep or switched off takes its connect limit: each print
// waits `delay`, then fails as an unreachable printer does or prints on the network printer given.

#include <chrono>
#include <memory>
#include <stdexcept>

#include <QCoro/QCoroTimer>
#include <QTimer>

#include "features/pos/blocs/receipt_printer.h"
#include "features/pos/printing/network_receipt_printer.h"

namespace pos {

class LateReceiptPrinter : public ReceiptPrinter {
public:
    explicit LateReceiptPrinter(std::shared_ptr<ReceiptPrinter> network)
        : m_network(std::move(network))
    {
    }

    std::chrono::milliseconds delay{1500};
    bool unreachable = false;
    int started = 0;  // receipts handed to the printer so far
    int answered = 0; // of those, the ones whose delay has passed

    QCoro::Task<void> printReceipt(Receipt receipt, QString address, int port, Shop shop, bool kickDrawer,
                                   bool copy) override
    {
        ++started;
        QTimer late;
        late.setSingleShot(true);
        late.start(delay);
        co_await late;
        ++answered;
        if (unreachable)
            throw std::runtime_error("Drucker nicht erreichbar");
        co_await m_network->printReceipt(receipt, address, port, shop, kickDrawer, copy);
    }
    QCoro::Task<void> printDailyClosing(DailyClosing closing, QString address, int port) override
    {
        co_await m_network->printDailyClosing(closing, address, port);
    }
    QCoro::Task<void> openDrawer(QString address, int port) override { co_await m_network->openDrawer(address, port); }

private:
    std::shared_ptr<ReceiptPrinter> m_network;
};

} // namespace pos
