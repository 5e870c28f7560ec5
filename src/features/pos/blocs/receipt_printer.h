#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include "cash_register_repository/models/daily_closing.h"
#include "cash_register_repository/models/receipt.h"
#include "shop_repository/models/shop.h"

namespace pos {

// The till's receipt printer with its cash drawer, reached over the network. Each operation throws a
// std::exception naming the failure, so the till can tell the cashier that paper did not come out.
class ReceiptPrinter {
public:
    virtual ~ReceiptPrinter() = default;

    virtual QCoro::Task<void> printReceipt(Receipt receipt, QString address, int port, Shop shop,
                                           bool kickDrawer = true, bool copy = false) = 0;
    virtual QCoro::Task<void> printDailyClosing(DailyClosing closing, QString address, int port) = 0;
    virtual QCoro::Task<void> openDrawer(QString address, int port) = 0;
};

} // namespace pos
