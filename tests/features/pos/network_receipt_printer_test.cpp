#include <QBuffer>
#include <QCoroAbstractSocket>
#include <QCoroTimer>
#include <QElapsedTimer>
#include <QImage>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include "core/local_cache.h"
#include "features/pos/printing/network_receipt_printer.h"
#include "features/pos/printing/printer_connect.h"
#include "features/pos/printing/printer_discovery.h"
#include "shop_repository/shop_repository.h"
#include "support/api_test_environment.h"
#include "support/await.h"
#include "support/escpos_decoder.h"
#include "support/escpos_test_printer.h"
#include "support/test_main.h"

using namespace pos;

using namespace std::chrono_literals;

namespace {

PrinterTransportOptions quickTransport()
{
    PrinterTransportOptions options;
    options.settlePause = 10ms;
    options.closePause = 20ms;
    return options;
}

Receipt transportReceipt()
{
    ReceiptData data;
    data.receiptNumber = QStringLiteral("R-7");
    data.grossTotal = 9.99;
    data.timeStart = QDateTime(QDate(2025, 3, 14), QTime(9, 0), Qt::UTC);
    data.qrCodeData = QStringLiteral("V0;Kasse;R-7");
    ReceiptPaymentData payment;
    payment.paymentType = ReceiptPayment::cash;
    payment.amount = 9.99;
    data.payments = {ReceiptPayment(payment)};
    data.given = 10;
    ReceiptPosition line;
    line.name = QStringLiteral("USB-C Kabel 1 m");
    line.quantity = 1;
    line.unitPrice = 9.99;
    line.totalPrice = 9.99;
    data.positions = {line};
    return Receipt(data);
}

Shop transportShop(std::optional<QString> logoUrl = {})
{
    Shop shop;
    shop.name = QStringLiteral("Handy Reparatur");
    if (logoUrl) {
        ShopFiles files;
        files.logoUrl = logoUrl;
        shop.shopFiles = files;
    }
    return shop;
}

// A port on 127.0.0.1 on which nothing listens.
quint16 closedPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    return server.serverPort();
}

QByteArray pngBytes()
{
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::black);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

class NetworkReceiptPrinterTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ApiTestEnvironment> m_env;
    std::unique_ptr<EscPosTestPrinter> m_printer;

    // A probe of a host that never answers but the one ending in ".17": it ends at the probe's own limit,
    // as a real one does. A coroutine of its own, not a capturing lambda: the discovery copies the
    // options, and a probe it stopped waiting for outlives that copy and the lambda's captures with it.
    static QCoro::Task<bool> silentProbe(QString host, std::chrono::milliseconds limit, int *ended)
    {
        co_await QCoro::sleepFor(host.endsWith(QLatin1String(".17")) ? 10ms : limit);
        ++*ended;
        co_return host.endsWith(QLatin1String(".17"));
    }

    QByteArray nextJob()
    {
        QSignalSpy received(m_printer.get(), &EscPosTestPrinter::jobReceived);
        if (!received.wait(3000))
            return {};
        return m_printer->jobs().last();
    }

private Q_SLOTS:
    void init()
    {
        m_env = std::make_unique<ApiTestEnvironment>();
        m_printer = std::make_unique<EscPosTestPrinter>();
        QVERIFY(m_printer->listenOnLoopback());
        cache().remove(ShopCacheKey::logoBytes);
        cache().remove(ShopCacheKey::logoSource);
    }

    void cleanup()
    {
        m_printer.reset();
        m_env.reset();
        cache().remove(ShopCacheKey::logoBytes);
        cache().remove(ShopCacheKey::logoSource);
    }

    void receiptGoesOutAfterResetsAndEndsWithTheKick()
    {
        NetworkReceiptPrinter printer(quickTransport());
        QSignalSpy received(m_printer.get(), &EscPosTestPrinter::jobReceived);
        await(printer.printReceipt(transportReceipt(), QStringLiteral("127.0.0.1"), m_printer->serverPort(),
                                   transportShop()),
              5s);
        QVERIFY(received.count() == 1 || received.wait(3000));
        const QByteArray job = m_printer->jobs().last();
        QVERIFY(job.startsWith(QByteArray("\x1b@\x1c.\x1b@\x1c.\x1bt\x10")));
        QVERIFY(job.endsWith(QByteArray("\x1dV0\x1bp03\xfa")));
        const EscPosDocument doc = decodeEscPos(job);
        QVERIFY(doc.line(QStringLiteral("USB-C Kabel 1 m")));
        QVERIFY(doc.texts().contains(QStringLiteral("Rückgeld: 0.01€")));
    }

    // A till that goes while its receipt prints takes its printer with it: the print runs on to its end
    // on what it copied (the sanitizer build reports a print that reads the printer gone).
    void aPrintOutlivesItsPrinter()
    {
        auto printer = std::make_unique<NetworkReceiptPrinter>(quickTransport());
        QCoro::Task<void> printing = printer->printReceipt(transportReceipt(), QStringLiteral("127.0.0.1"),
                                                           m_printer->serverPort(), transportShop());
        printer.reset();
        await(std::move(printing), 5s);
        const QByteArray job = m_printer->jobs().isEmpty() ? nextJob() : m_printer->jobs().last();
        QVERIFY(decodeEscPos(job).line(QStringLiteral("USB-C Kabel 1 m")));
    }

    void copyWithoutDrawerEndsWithTheCut()
    {
        NetworkReceiptPrinter printer(quickTransport());
        await(printer.printReceipt(transportReceipt(), QStringLiteral("127.0.0.1"), m_printer->serverPort(),
                                   transportShop(), false, true),
              5s);
        const QByteArray job = m_printer->jobs().isEmpty() ? nextJob() : m_printer->jobs().last();
        QVERIFY(job.endsWith(QByteArray("\x1dV0")));
        QVERIFY(decodeEscPos(job).texts().contains(QStringLiteral("** Belegkopie **")));
    }

    void drawerKickAlone()
    {
        NetworkReceiptPrinter printer(quickTransport());
        await(printer.openDrawer(QStringLiteral("127.0.0.1"), m_printer->serverPort()), 5s);
        const QByteArray job = m_printer->jobs().isEmpty() ? nextJob() : m_printer->jobs().last();
        QCOMPARE(job, QByteArray("\x1b@\x1bp03\xfa"));
    }

    void testBonAndDailyClosing()
    {
        NetworkReceiptPrinter printer(quickTransport());
        await(printer.printTestBon(QStringLiteral("127.0.0.1"), m_printer->serverPort()), 5s);
        QByteArray job = m_printer->jobs().isEmpty() ? nextJob() : m_printer->jobs().last();
        QCOMPARE(decodeEscPos(job).texts().value(0), QStringLiteral("Morvantis"));

        DailyClosingData closing;
        closing.userName = QStringLiteral("Jana");
        await(printer.printDailyClosing(DailyClosing(closing), QStringLiteral("127.0.0.1"), m_printer->serverPort()),
              5s);
        QTRY_COMPARE(m_printer->jobs().size(), 2);
        QVERIFY(decodeEscPos(m_printer->jobs().last())
                    .texts()
                    .contains(QStringLiteral("Tagesabschluss durchgeführt von: Jana")));
    }

    void brokenClosingSendsNothing()
    {
        NetworkReceiptPrinter printer(quickTransport());
        DailyClosingData closing;
        closing.dsfinvkData = RawRecord::fromJson({{"cash_statement", nlohmann::ordered_json::object()}});
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 await(printer.printDailyClosing(DailyClosing(closing), QStringLiteral("127.0.0.1"),
                                                                 m_printer->serverPort()),
                                       5s));
        QCOMPARE(m_printer->connectionCount(), 0);
        QVERIFY(m_env->logText().contains(QStringLiteral("Fehler beim Drucken des Tagesabschlusses")));
    }

    void unreachablePrinterIsReportedAndLogged()
    {
        NetworkReceiptPrinter printer(quickTransport());
        QElapsedTimer clock;
        clock.start();
        try {
            await(printer.printReceipt(transportReceipt(), QStringLiteral("127.0.0.1"), closedPort(), transportShop()),
                  8s);
            QFAIL("an unreachable printer must be reported");
        } catch (const std::runtime_error &error) {
            QVERIFY2(QString::fromUtf8(error.what()).contains(QStringLiteral("nicht erreichbar")), error.what());
        }
        QVERIFY(clock.elapsed() < 5500);
        QVERIFY2(clock.elapsed() < 1000, "a refusal is reported at once");
        QVERIFY(m_env->logText().contains(QStringLiteral("Fehler beim Verbinden mit dem Drucker 127.0.0.1:")));
    }

    void logoFromTheShopAddress()
    {
        const QByteArray png = pngBytes();
        int fetches = 0;
        m_env->backend().route(
            "GET", QStringLiteral("/files/logo.png"),
            [&](const auto &) {
                ++fetches;
                return BackendResponse::raw(200, png, "image/png");
            },
            RouteOptions{.requiresAuth = false});
        m_env->backend().respond("GET", QStringLiteral("/files/missing.png"),
                                 BackendResponse::error(404, QStringLiteral("nicht da")));
        const QString origin = m_env->backend().baseUrl();

        // A failed fetch prints no logo and is not cached, so the next receipt tries again.
        NetworkReceiptPrinter printer(quickTransport());
        await(printer.printReceipt(transportReceipt(), QStringLiteral("127.0.0.1"), m_printer->serverPort(),
                                   transportShop(origin + QStringLiteral("/files/missing.png"))),
              5s);
        QTRY_COMPARE(m_printer->jobs().size(), 1);
        QCOMPARE(decodeEscPos(m_printer->jobs().last()).images.size(), 1); // the QR code only
        QVERIFY(!cache().contains(ShopCacheKey::logoBytes));

        for (int round = 0; round < 2; ++round)
            await(printer.printReceipt(transportReceipt(), QStringLiteral("127.0.0.1"), m_printer->serverPort(),
                                       transportShop(origin + QStringLiteral("/files/logo.png"))),
                  5s);
        QTRY_COMPARE(m_printer->jobs().size(), 3);
        const EscPosDocument doc = decodeEscPos(m_printer->jobs().last());
        QCOMPARE(doc.images.size(), 2);
        QCOMPARE(doc.images.first().width, 384);
        QCOMPARE(fetches, 1);
    }

    void privateAddresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("isPrivate");
        QTest::newRow("10/8") << QStringLiteral("10.1.2.3") << true;
        QTest::newRow("172.16") << QStringLiteral("172.16.0.8") << true;
        QTest::newRow("172.31") << QStringLiteral("172.31.255.1") << true;
        QTest::newRow("172.15") << QStringLiteral("172.15.0.8") << false;
        QTest::newRow("172.32") << QStringLiteral("172.32.0.1") << false;
        QTest::newRow("192.168") << QStringLiteral("192.168.1.50") << true;
        QTest::newRow("carrier-grade NAT") << QStringLiteral("100.64.0.1") << false;
        QTest::newRow("link-local") << QStringLiteral("169.254.3.4") << false;
        QTest::newRow("public") << QStringLiteral("8.8.8.8") << false;
        QTest::newRow("not an address") << QStringLiteral("10.a.b") << false;
    }

    void privateAddresses()
    {
        QFETCH(QString, address);
        QFETCH(bool, isPrivate);
        QCOMPARE(isPrivateIPv4(address), isPrivate);
    }

    void discoveryWithoutPrivateAddressFails()
    {
        PrinterDiscoveryOptions options;
        options.interfaces = [] {
            return QList<InterfaceAddress>{{QStringLiteral("127.0.0.1"), 8},
                                           {QStringLiteral("169.254.10.2"), 16},
                                           {QStringLiteral("100.64.0.1"), 10}};
        };
        try {
            await(discoverPrinters(9100, options), 5s);
            QFAIL("no private address must fail");
        } catch (const std::runtime_error &error) {
            QCOMPARE(QString::fromUtf8(error.what()), QStringLiteral("Could not get IP address"));
        }
    }

    void discoveryFindsThePrinterDoubleOnTheFirstPrivateNetwork()
    {
        // The workstation's networks are 10.20.30.0/24 (listed first) and 192.168.1.0/24; the probe of
        // 10.20.30.57 reaches the printer double, every other host the closed port.
        const quint16 closed = closedPort();
        const quint16 printerPort = m_printer->serverPort();
        QStringList probed;
        int running = 0;
        int mostAtOnce = 0;
        PrinterDiscoveryOptions options;
        options.interfaces = [] {
            return QList<InterfaceAddress>{{QStringLiteral("169.254.1.1"), 16},
                                           {QStringLiteral("10.20.30.4"), 16},
                                           {QStringLiteral("192.168.1.9"), 24}};
        };
        options.probe = [&](QString host, int port, std::chrono::milliseconds limit) -> QCoro::Task<bool> {
            probed.append(host);
            mostAtOnce = qMax(mostAtOnce, ++running);
            QTcpSocket socket;
            const quint16 target = host == QLatin1String("10.20.30.57") && port == 9100 ? printerPort : closed;
            const bool connected = co_await connectWithin(socket, QStringLiteral("127.0.0.1"), target, limit);
            --running;
            co_return connected;
        };
        const QStringList found = await(discoverPrinters(9100, options), 12s);
        QCOMPARE(found, QStringList{QStringLiteral("10.20.30.57")});
        QCOMPARE(probed.size(), 254);
        QVERIFY(std::all_of(probed.cbegin(), probed.cend(),
                            [](const QString &host) { return host.startsWith(QStringLiteral("10.20.30.")); }));
        QVERIFY(mostAtOnce <= 32);
        QTRY_COMPARE(m_printer->connectionCount(), 1);
    }

    void discoveryKeepsToItsLimits()
    {
        // A /28 network is scanned alone; probes that never answer are cut off by the scan's limit.
        QStringList probed;
        int ended = 0;
        PrinterDiscoveryOptions options;
        options.interfaces = [] {
            return QList<InterfaceAddress>{{QStringLiteral("192.168.5.20"), 28}};
        };
        options.probe = [&](QString host, int, std::chrono::milliseconds limit) {
            probed.append(host);
            return silentProbe(host, limit, &ended);
        };
        options.probeLimit = 1500ms;
        options.scanLimit = 500ms;
        QElapsedTimer clock;
        clock.start();
        const QStringList found = await(discoverPrinters(9100, options), 5s);
        QVERIFY(clock.elapsed() < 2000);
        QCOMPARE(found, QStringList{QStringLiteral("192.168.5.17")});
        QCOMPARE(probed.size(), 14);
        QCOMPARE(probed.first(), QStringLiteral("192.168.5.17"));
        QCOMPARE(probed.last(), QStringLiteral("192.168.5.30"));
        // The probes the scan stopped waiting for still end by themselves; none outlives the test.
        QTRY_COMPARE_WITH_TIMEOUT(ended, int(probed.size()), 5000);
    }
};

MORVANTIS_GUILESS_TEST(NetworkReceiptPrinterTest)
#include "network_receipt_printer_test.moc"
