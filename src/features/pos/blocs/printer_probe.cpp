#include "features/pos/blocs/printer_probe.h"

#include <stdexcept>

#include <QCoroSignal>
#include <QTcpSocket>
#include <QTimer>

#include "core/utils/socket_failure.h"

namespace pos {

namespace {

// The first of the socket's outcomes: connected, failed (a refused connection fails at once, not at
// the limit) or out of time.
class ProbeOutcome : public QObject {
    Q_OBJECT

public:
    ProbeOutcome(QTcpSocket &socket, std::chrono::milliseconds limit)
    {
        m_limit.setSingleShot(true);
        connect(&socket, &QAbstractSocket::connected, this, [this] { Q_EMIT ended(); });
        connect(&socket, &QAbstractSocket::errorOccurred, this, [this] { Q_EMIT ended(); });
        connect(&m_limit, &QTimer::timeout, this, [this] { Q_EMIT ended(); });
        m_limit.start(limit);
    }

Q_SIGNALS:
    void ended();

private:
    QTimer m_limit;
};

} // namespace

QCoro::Task<void> TcpPrinterProbe::probe(QString address, int port, std::chrono::milliseconds limit)
{
    QTcpSocket socket;
    ProbeOutcome outcome(socket, limit);
    socket.connectToHost(address, quint16(port));
    if (socket.state() != QAbstractSocket::ConnectedState && socket.error() == QAbstractSocket::UnknownSocketError)
        co_await qCoro(&outcome, &ProbeOutcome::ended);
    if (socket.state() != QAbstractSocket::ConnectedState) {
        const bool timedOut = socket.error() == QAbstractSocket::UnknownSocketError;
        const ShownError failure =
            timedOut ? ShownError(QStringLiteral("no answer within %1 ms").arg(limit.count()).toStdString(),
                                  QStringLiteral("keine Antwort innerhalb von %1 ms").arg(limit.count()))
                     : socketFailure(socket);
        socket.abort();
        throw failure;
    }
    socket.abort();
}

} // namespace pos

#include "printer_probe.moc"
