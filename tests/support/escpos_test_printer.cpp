#include "support/escpos_test_printer.h"

#include <algorithm>
#include <memory>

#include <QTcpSocket>
#include <QTextStream>

#include "support/escpos_decoder.h"

EscPosTestPrinter::EscPosTestPrinter(QObject *parent)
    : QTcpServer(parent)
{
    connect(this, &QTcpServer::newConnection, this, &EscPosTestPrinter::accept);
}

bool EscPosTestPrinter::listenOnLoopback(quint16 port)
{
    return listen(QHostAddress::LocalHost, port);
}

bool EscPosTestPrinter::printedReceipt(const QString &receiptNumber) const
{
    const QString line = QStringLiteral("Belegnummer: ") + receiptNumber;
    return std::any_of(m_jobs.cbegin(), m_jobs.cend(),
                       [&](const QByteArray &job) { return decodeEscPos(job).line(line) != nullptr; });
}

void EscPosTestPrinter::clear()
{
    m_jobs.clear();
    m_connections = 0;
}

void EscPosTestPrinter::accept()
{
    while (QTcpSocket *socket = nextPendingConnection()) {
        ++m_connections;
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, this, [socket, buffer] { buffer->append(socket->readAll()); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket, buffer] {
            buffer->append(socket->readAll());
            socket->deleteLater();
            m_jobs.append(*buffer);
            if (logJobs) {
                QTextStream out(stdout);
                out << "Receipt printer double: " << buffer->size() << " bytes\n";
                for (const QString &line : decodeEscPos(*buffer).transcript())
                    out << "  " << line << '\n';
                out.flush();
            }
            Q_EMIT jobReceived(*buffer);
        });
    }
}
