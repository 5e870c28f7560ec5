#pragma once

#include <chrono>

#include <QCoro/QCoroTask>
#include <QString>

namespace pos {

// Checks that the receipt printer answers: a TCP connection opened within `limit` and closed at once.
// Throws a std::exception naming the failure when it does not.
class PrinterProbe {
public:
    virtual ~PrinterProbe() = default;
    virtual QCoro::Task<void> probe(QString address, int port, std::chrono::milliseconds limit) = 0;
};

class TcpPrinterProbe : public PrinterProbe {
public:
    QCoro::Task<void> probe(QString address, int port, std::chrono::milliseconds limit) override;
};

} // namespace pos
