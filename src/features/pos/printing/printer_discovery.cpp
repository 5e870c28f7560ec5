#include "features/pos/printing/printer_discovery.h"

#include <memory>
#include <stdexcept>

#include <QCoroAbstractSocket>
#include <QCoroTimer>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QTcpSocket>
#include <QTimer>

#include "core/logging/logger.h"
#include "core/utils/shown_error.h"
#include "features/pos/printing/printer_connect.h"

namespace pos {

namespace {

QList<InterfaceAddress> systemInterfaces()
{
    QList<InterfaceAddress> addresses;
    for (const QNetworkInterface &interface : QNetworkInterface::allInterfaces()) {
        for (const QNetworkAddressEntry &entry : interface.addressEntries()) {
            const QHostAddress ip = entry.ip();
            if (ip.protocol() != QAbstractSocket::IPv4Protocol)
                continue;
            addresses.append({ip.toString(), entry.prefixLength()});
        }
    }
    return addresses;
}

QCoro::Task<bool> connectProbe(QString host, int port, std::chrono::milliseconds limit)
{
    QTcpSocket socket;
    const bool connected = co_await connectWithin(socket, host, port, limit);
    socket.abort();
    co_return connected;
}

// Shared by the probes of one scan, which may outlive the scan's own frame only while it waits.
struct DiscoveryRun {
    QStringList hosts;
    QStringList found;
    qsizetype next = 0;
    int running = 0;
    bool finished = false;
};

} // namespace

PrinterDiscoveryOptions &printerDiscoveryDefaults()
{
    static PrinterDiscoveryOptions options;
    return options;
}

bool isPrivateIPv4(const QString &address)
{
    QHostAddress ip;
    if (!ip.setAddress(address) || ip.protocol() != QAbstractSocket::IPv4Protocol)
        return false;
    const quint32 value = ip.toIPv4Address();
    return (value >> 24) == 10 || (value >> 20) == ((172u << 4) | 1u) || (value >> 16) == ((192u << 8) | 168u);
}

InterfaceAddress localIPv4Address(const PrinterDiscoveryOptions &options)
{
    QList<InterfaceAddress> addresses;
    try {
        addresses = options.interfaces ? options.interfaces() : systemInterfaces();
    } catch (const std::exception &error) {
        logger().error(QStringLiteral("Error getting network interfaces: ") + QString::fromUtf8(error.what()),
                       QString::fromUtf8(error.what()));
        return {};
    }
    for (const InterfaceAddress &entry : std::as_const(addresses)) {
        const QHostAddress ip(entry.address);
        if (ip.isLoopback() || ip.isLinkLocal())
            continue;
        if (isPrivateIPv4(entry.address))
            return entry;
    }
    return {};
}

QCoro::Task<QStringList> discoverPrinters(int port, PrinterDiscoveryOptions options)
{
    const InterfaceAddress local = localIPv4Address(options);
    if (local.address.isEmpty())
        throw NoLocalNetworkAddress();
    const QHostAddress ip(local.address);
    if (ip.protocol() != QAbstractSocket::IPv4Protocol)
        throw ShownError("Invalid IP address: " + local.address.toStdString(),
                         QStringLiteral("Die Netzwerkadresse dieses Arbeitsplatzes (%1) ist ungültig, daher kann nicht "
                                        "nach Geräten gesucht werden.")
                             .arg(local.address));

    // Never more than the /24 around the address; a smaller subnet only its own hosts.
    const int prefix = local.prefixLength >= 24 && local.prefixLength <= 30 ? local.prefixLength : 24;
    const quint32 mask = ~quint32(0) << (32 - prefix);
    const quint32 network = ip.toIPv4Address() & mask;
    const quint32 broadcast = network | ~mask;
    logger().info(QStringLiteral("Discovering printers on network: ") + QHostAddress(network).toString() +
                  QLatin1Char('/') + QString::number(prefix));

    auto run = std::make_shared<DiscoveryRun>();
    for (quint32 host = network + 1; host < broadcast; ++host)
        run->hosts.append(QHostAddress(host).toString());

    auto probe = options.probe ? options.probe : &connectProbe;
    const QDeadlineTimer deadline(options.scanLimit);
    // Runs until the scan's limit; restarted to fire at once when every probe has ended. It is awaited
    // as a timer, not through its timeout signal: an awaited signal comes through a queued connection,
    // which cannot carry the timer's private signal argument.
    QTimer done;
    done.setSingleShot(true);
    // Starts probes while fewer than the limit run and hosts are left; a probe that ends starts the next.
    std::function<void()> fill;
    fill = [run, probe, port, &options, &deadline, &done, &fill] {
        while (run->running < options.parallelProbes && run->next < run->hosts.size() && !deadline.hasExpired()) {
            const QString host = run->hosts.at(run->next++);
            ++run->running;
            QCoro::connect(probe(host, port, options.probeLimit), &done, [run, host, &done, &fill](bool found) {
                --run->running;
                if (run->finished)
                    return;
                if (found) {
                    logger().info(QStringLiteral("Found printer at ") + host);
                    run->found.append(host);
                }
                fill();
                if (run->running == 0)
                    done.start(0);
            });
        }
    };
    fill();
    if (run->running > 0) {
        done.start(options.scanLimit);
        co_await done;
    }
    run->finished = true;
    co_return run->found;
}

} // namespace pos
