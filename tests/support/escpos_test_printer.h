#pragma once

// A network receipt printer on 127.0.0.1 for tests and the standalone backend: it accepts connections
// on its port, reads everything sent and records each connection's bytes once the sender closed it.
// It never writes back, as ESC/POS printers on raw TCP do not.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTcpServer>

class EscPosTestPrinter : public QTcpServer {
    Q_OBJECT

public:
    explicit EscPosTestPrinter(QObject *parent = nullptr);

    // Listens on 127.0.0.1; `port` 0 picks a free one.
    bool listenOnLoopback(quint16 port = 0);

    // The bytes of every closed connection, oldest first.
    const QList<QByteArray> &jobs() const { return m_jobs; }
    // Whether a job printed the receipt numbered `receiptNumber` (its "Belegnummer: " line).
    bool printedReceipt(const QString &receiptNumber) const;
    // Connections accepted so far (also those still open).
    int connectionCount() const { return m_connections; }
    void clear();

    // Logs each finished job decoded, line by line (the standalone backend).
    bool logJobs = false;

Q_SIGNALS:
    void jobReceived(const QByteArray &bytes);

private:
    void accept();

    QList<QByteArray> m_jobs;
    int m_connections = 0;
};
