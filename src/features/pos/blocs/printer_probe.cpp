#include "features/pos/blocs/printer_probe.h"

#include <stdexcept>

#include <QCoroAbstractSocket>
#include <QTcpSocket>

namespace pos {

QCoro::Task<void> TcpPrinterProbe::probe(QString address, int port, std::chrono::milliseconds limit)
{
    QTcpSocket socket;
    const bool connected = co_await qCoro(socket).connectToHost(address, quint16(port), QIODevice::ReadWrite,
                                                                QAbstractSocket::AnyIPProtocol, limit);
    if (!connected) {
        const QString reason = socket.error() == QAbstractSocket::UnknownSocketError
                                   ? QStringLiteral("no answer within %1 ms").arg(limit.count())
                                   : socket.errorString();
        socket.abort();
        throw std::runtime_error(reason.toStdString());
    }
    socket.abort();
}

} // namespace pos
