#pragma once

#include <chrono>
#include <functional>
#include <stdexcept>

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

namespace pos {

// One IPv4 address of a network interface with its prefix length (24 for 255.255.255.0).
struct InterfaceAddress {
    QString address;
    int prefixLength = 24;
    bool operator==(const InterfaceAddress &) const = default;
};

// What the scan asks of the workstation and the network; tests replace both.
struct PrinterDiscoveryOptions {
    // The IPv4 addresses of the workstation's interfaces in the system's order; empty: the real ones.
    // Throws when the interfaces cannot be listed.
    std::function<QList<InterfaceAddress>()> interfaces;
    // True when `host` accepts a TCP connection on `port` within `limit`; empty: a real connect.
    std::function<QCoro::Task<bool>(QString host, int port, std::chrono::milliseconds limit)> probe;
    int parallelProbes = 32;
    std::chrono::milliseconds probeLimit = std::chrono::seconds(1);
    // Hosts not probed by then are left out.
    std::chrono::milliseconds scanLimit = std::chrono::seconds(10);
};

// The options a scan uses unless its caller passes others; the seam through which tests of the whole
// program keep the scan on doubles.
PrinterDiscoveryOptions &printerDiscoveryDefaults();

// 10/8, 172.16/12 and 192.168/16.
bool isPrivateIPv4(const QString &address);

// The workstation has no address in a private network to search from; screens explain it in German.
class NoLocalNetworkAddress : public std::runtime_error {
public:
    NoLocalNetworkAddress()
        : std::runtime_error("Could not get IP address")
    {
    }
};

// The first private IPv4 address of the interfaces (loopback and link-local ones never are), with its
// prefix; an empty address when there is none or the interfaces cannot be listed (logged).
InterfaceAddress localIPv4Address(const PrinterDiscoveryOptions &options = {});

// The hosts of the workstation's own network that accept a connection on `port`, in the order they
// answered. The network is the interface's subnet, at most the /24 around its address. Throws
// NoLocalNetworkAddress ("Could not get IP address") without a private IPv4 address.
QCoro::Task<QStringList> discoverPrinters(int port, PrinterDiscoveryOptions options = printerDiscoveryDefaults());

} // namespace pos
