#include "features/pos/printing/network_receipt_printer.h"

#include <exception>
#include <stdexcept>

#include <QCoroAbstractSocket>
#include <QCoroNetworkReply>
#include <QCoroTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include "core/local_cache.h"
#include "core/logging/logger.h"
#include "core/utils/socket_failure.h"
#include "features/pos/printing/printer_connect.h"
#include "features/pos/printing/printer_profile.h"
#include "features/pos/printing/receipt_document.h"
#include "platform/picture_bytes.h"
#include "shop_repository/shop_repository.h"

namespace pos {

namespace {

constexpr qint64 maxLogoBytes = 5 * 1024 * 1024;
constexpr auto logoFetchLimit = std::chrono::seconds(10);

QString printerName(const QString &address, int port)
{
    return address + QLatin1Char(':') + QString::number(port);
}

QNetworkAccessManager &logoNetwork()
{
    static QNetworkAccessManager *network = new QNetworkAccessManager;
    return *network;
}

QCoro::Task<QByteArray> fetchLogo(QString address)
{
    const QUrl url(address);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        throw std::runtime_error("keine http(s)-Adresse");
    QNetworkRequest request(url);
    request.setTransferTimeout(int(std::chrono::milliseconds(logoFetchLimit).count()));
    QPointer<QNetworkReply> reply = logoNetwork().get(request);
    bool tooLarge = false;
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply, &tooLarge](qint64 received, qint64) {
        if (received > maxLogoBytes && reply) {
            tooLarge = true;
            reply->abort();
        }
    });
    co_await qCoro(reply.data()).waitForFinished();
    const std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> owner(reply.data(),
                                                                          [](QNetworkReply *r) { r->deleteLater(); });
    if (tooLarge)
        throw std::runtime_error("Logo größer als 5 MB");
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError && status == 0)
        throw std::runtime_error(reply->errorString().toStdString());
    if (status < 200 || status > 299)
        throw std::runtime_error("HTTP " + std::to_string(status));
    co_return reply->readAll();
}

// The printer connection: opened within the limit, reset at once. Throws when it does not open.
QCoro::Task<void> openPrinter(QTcpSocket &socket, const QString &address, int port, std::chrono::milliseconds limit)
{
    const bool connected = co_await connectWithin(socket, address, port, limit);
    if (!connected) {
        const bool timedOut = socket.error() == QAbstractSocket::UnknownSocketError;
        const QString logged =
            timedOut ? QStringLiteral("keine Antwort innerhalb von %1 ms").arg(limit.count()) : socket.errorString();
        const QString reason = timedOut ? logged : socketFailureText(socket.error());
        logger().error(QStringLiteral("Fehler beim Verbinden mit dem Drucker ") + printerName(address, port) +
                           QStringLiteral(" ") + logged,
                       logged);
        const QString unreachable =
            QStringLiteral("Der Drucker ") + printerName(address, port) + QStringLiteral(" ist nicht erreichbar (");
        const QString loggedText = unreachable + logged + QLatin1Char(')');
        throw ShownError(loggedText.toStdString(), unreachable + reason + QLatin1Char(')'));
    }
    socket.write("\x1b@", 2);
}

// Writes and waits until the bytes left this workstation.
QCoro::Task<void> writeAll(QTcpSocket &socket, QByteArray bytes, std::chrono::milliseconds limit)
{
    if (socket.write(bytes) != bytes.size())
        throw socketFailure(socket);
    while (socket.bytesToWrite() > 0) {
        if (socket.state() != QAbstractSocket::ConnectedState)
            throw socketFailure(socket);
        const std::optional<qint64> written = co_await qCoro(socket).waitForBytesWritten(limit);
        if (!written && socket.state() == QAbstractSocket::ConnectedState)
            throw std::runtime_error("Der Drucker nimmt keine Daten an");
        if (!written)
            throw socketFailure(socket);
    }
    if (socket.state() != QAbstractSocket::ConnectedState)
        throw socketFailure(socket);
}

} // namespace

QCoro::Task<std::optional<QImage>> shopLogo(Shop shop)
{
    QByteArray bytes = cache().value(ShopCacheKey::logoBytes).toByteArray();
    const std::optional<QString> address = shop.shopFiles ? shop.shopFiles->logoUrl : std::nullopt;
    if (bytes.isEmpty() && address && !address->isEmpty()) {
        try {
            const QString source = *address;
            bytes = co_await fetchLogo(source);
            cache().insert(ShopCacheKey::logoBytes, bytes);
            cache().insert(ShopCacheKey::logoSource, source);
        } catch (const std::exception &error) {
            logger().warning(QStringLiteral("Das Logo für den Bon konnte nicht geladen werden"),
                             QString::fromUtf8(error.what()));
            co_return std::nullopt;
        }
    }
    if (bytes.isEmpty())
        co_return std::nullopt;
    QImage logo;
    if (!loadPicture(logo, bytes) || logo.width() == 0)
        co_return std::nullopt;
    co_return logo;
}

NetworkReceiptPrinter::NetworkReceiptPrinter(PrinterTransportOptions options)
    : m_options(std::move(options))
{
    if (!m_options.logo)
        m_options.logo = &shopLogo;
}

QCoro::Task<void> NetworkReceiptPrinter::sendToPrinter(PrinterTransportOptions options, QString address, int port,
                                                       QByteArray bytes, QString failureLog, Preamble preamble)
{
    QTcpSocket socket;
    co_await openPrinter(socket, address, port, options.connectLimit);
    // Thrown as it came, so that the cashier reads its German words.
    std::exception_ptr failure;
    try {
        if (preamble == Preamble::reset) {
            co_await writeAll(socket, QByteArrayLiteral("\x1c.\x1b@"), options.writeLimit);
            co_await QCoro::sleepFor(options.settlePause);
        }
        co_await writeAll(socket, bytes, options.writeLimit);
    } catch (const std::exception &error) {
        failure = std::current_exception();
        const QString logged = QString::fromUtf8(error.what());
        logger().error(failureLog + logged, logged);
    }
    co_await QCoro::sleepFor(options.closePause);
    socket.abort();
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<void> NetworkReceiptPrinter::printReceipt(Receipt receipt, QString address, int port, Shop shop,
                                                      bool kickDrawer, bool copy)
{
    // Read after the logo's fetch, when the printer may have gone with its till: a copy of our own.
    const PrinterTransportOptions options = m_options;
    const PrinterProfile profile = loadPrinterProfile();
    ReceiptDocument document;
    document.receipt = receipt;
    document.shop = shop;
    document.copy = copy;
    document.openDrawer = kickDrawer;
    document.logo = co_await options.logo(shop);
    document.printedAt = options.clock();
    document.codePage = profile.codePage1252;
    const QByteArray bytes = generateReceipt(document);
    co_await sendToPrinter(options, address, port, bytes, QStringLiteral("Fehler beim Drucken des Bons "));
}

QCoro::Task<void> NetworkReceiptPrinter::printDailyClosing(DailyClosing closing, QString address, int port)
{
    const PrinterProfile profile = loadPrinterProfile();
    QByteArray bytes;
    try {
        bytes = generateDailyClosingReceipt(closing, profile.codePage1252);
    } catch (const std::exception &error) {
        logger().error(QStringLiteral("Fehler beim Drucken des Tagesabschlusses ") + QString::fromUtf8(error.what()),
                       QString::fromUtf8(error.what()));
        throw;
    }
    co_await sendToPrinter(m_options, address, port, bytes,
                           QStringLiteral("Fehler beim Drucken des Tagesabschlusses "));
}

QCoro::Task<void> NetworkReceiptPrinter::printTestBon(QString address, int port)
{
    const PrinterProfile profile = loadPrinterProfile();
    const QByteArray bytes = testReceipt(profile.codePage1252);
    co_await sendToPrinter(m_options, address, port, bytes, QStringLiteral("Fehler beim Drucken des Bons "));
}

QCoro::Task<void> NetworkReceiptPrinter::openDrawer(QString address, int port)
{
    loadPrinterProfile();
    co_await sendToPrinter(m_options, address, port, QByteArrayLiteral("\x1bp03\xfa"),
                           QStringLiteral("Fehler beim Öffnen der Kassenschublade "), Preamble::none);
}

} // namespace pos
