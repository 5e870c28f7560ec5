#pragma once

#include <chrono>
#include <functional>

#include <QCoro/QCoroTask>
#include <QString>

#include "features/pos/blocs/tcp_zvt_service.h"

namespace pos {

struct ZvtTerminalCheckOptions {
    ZvtClientOptions client = {};
    // How the check waits before it aborts its test payment; empty: a timer.
    std::function<QCoro::Task<void>(std::chrono::milliseconds)> wait = {};
    std::chrono::milliseconds abortAfter = std::chrono::seconds(2);
};

// The pairing test of a terminal: connect, register, start a payment of 0,01 € and abort it after
// two seconds. Reports German progress texts; the last one tells the outcome. True when it passed.
QCoro::Task<bool> testZvtTerminal(QString host, int port, std::function<void(const QString &)> progress,
                                  ZvtTerminalCheckOptions options = {});

} // namespace pos
