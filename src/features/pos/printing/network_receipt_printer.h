#pragma once

#include <chrono>
#include <functional>
#include <optional>

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QImage>

#include "features/pos/blocs/receipt_printer.h"

namespace pos {

// What the printer transport waits for; tests shorten the pauses.
struct PrinterTransportOptions {
    std::chrono::milliseconds connectLimit = std::chrono::seconds(5);
    // After the reset, before the document.
    std::chrono::milliseconds settlePause = std::chrono::milliseconds(100);
    // After the last write, so the bytes leave before the connection is torn down.
    std::chrono::milliseconds closePause = std::chrono::milliseconds(200);
    // How long the written bytes may take to leave.
    std::chrono::milliseconds writeLimit = std::chrono::seconds(5);
    std::function<QDateTime()> clock = [] {
        return QDateTime::currentDateTime();
    };
    // The shop's logo for receipts; empty: `shopLogo`.
    std::function<QCoro::Task<std::optional<QImage>>(Shop)> logo;
};

// The logo receipts print: the bytes cached under ShopCacheKey::logoBytes, else fetched once from the
// shop's logo address (2xx answers up to 5 MB only) and cached. A logo that cannot be fetched or
// decoded is logged and none is returned; a failed fetch is not cached, so the next receipt tries again.
QCoro::Task<std::optional<QImage>> shopLogo(Shop shop);

// The till's receipt printer on the network (raw ESC/POS over TCP). Every operation connects, sends
// and closes; each throws std::runtime_error naming the failure when its bytes did not leave
// (printer unreachable, document that cannot be built, write failure), after logging it.
class NetworkReceiptPrinter : public ReceiptPrinter {
public:
    explicit NetworkReceiptPrinter(PrinterTransportOptions options = {});

    QCoro::Task<void> printReceipt(Receipt receipt, QString address, int port, Shop shop, bool kickDrawer = true,
                                   bool copy = false) override;
    QCoro::Task<void> printDailyClosing(DailyClosing closing, QString address, int port) override;
    QCoro::Task<void> openDrawer(QString address, int port) override;
    QCoro::Task<void> printTestBon(QString address, int port);

private:
    // What goes first: a document follows the printer's reset and a settling pause, a drawer pulse
    // goes alone.
    enum class Preamble { reset, none };
    // Writes `bytes` after the preamble, then waits for them to leave before the connection closes.
    // A failed write is logged with `failureLog` and thrown once the connection is down. Static, with
    // the options copied in: a till that goes while its receipt prints takes its printer with it, and
    // the print runs on to its end holding nothing of that printer.
    static QCoro::Task<void> sendToPrinter(PrinterTransportOptions options, QString address, int port, QByteArray bytes,
                                           QString failureLog, Preamble preamble = Preamble::reset);

    PrinterTransportOptions m_options;
};

} // namespace pos
