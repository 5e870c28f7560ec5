#include "features/pos/printing/printer_connect.h"

#include <QCoroSignal>
#include <QDeadlineTimer>
#include <QTcpSocket>

namespace pos {

QCoro::Task<bool> connectWithin(QTcpSocket &socket, QString host, int port, std::chrono::milliseconds limit)
{
    const QDeadlineTimer deadline(limit);
    socket.connectToHost(host, quint16(port));
    // A refusal ends the wait at once: the socket goes back to unconnected with its error set.
    while (socket.state() == QAbstractSocket::HostLookupState || socket.state() == QAbstractSocket::ConnectingState) {
        if (deadline.hasExpired())
            break;
        const std::chrono::milliseconds remaining(qMax<qint64>(1, deadline.remainingTime()));
        co_await qCoro(&socket, &QAbstractSocket::stateChanged, remaining);
    }
    if (socket.state() == QAbstractSocket::ConnectedState)
        co_return true;
    socket.abort();
    co_return false;
}

} // namespace pos
