// The test backend as a program of its own, with demo data, for running the desktop program against
// it on this workstation:  morvantis_test_backend [--port N] [--password P] [--zvt-port N] [--printer-port N]
// Next to it run a card terminal double for the till on 127.0.0.1 (default port 5577, 0 for none) and a
// receipt printer double (default port 9100, 0 for none) that prints what it receives, decoded, to stdout.
// With --register-workstation the demo shop has a till for this workstation, paired with both doubles:
// the workstation's till identity (identifier and Ed25519 key pair in the desktop's key store, service
// "Morvantis") is read, or made as the till editor makes it, and the till registered with its public key.
// With --demo-key-store (scripts/run on a desktop without a key store, in a D-Bus session of its own)
// the backend also stands in for the desktop's key store: a wallet on the session bus that keeps the
// program's secrets in this process's memory for the run, never in a file.

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QMap>
#include <QRandomGenerator>
#include <QTextStream>
#include <QUuid>

#include "cash_register_repository/device_keys.h"
#include "core/storage/app_storage.h"
#include "core/storage/secure_key_store.h"
#include "support/demo_data.h"
#include "support/escpos_test_printer.h"
#include "support/large_shop.h"
#include "support/routes/till_routes.h"
#include "support/test_backend.h"
#include "support/zvt_test_terminal.h"

namespace {

QString randomPassword()
{
    static const QString alphabet = QStringLiteral("abcdefghjkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789");
    QString password;
    for (int i = 0; i < 12; ++i)
        password.append(alphabet.at(QRandomGenerator::system()->bounded(int(alphabet.size()))));
    return password;
}

// The desktop wallet's D-Bus interface as the key store library speaks it: one wallet, always open,
// entries by folder (the program's service name) and key.
class DemoWallet : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.KWallet")

public:
    QMap<QString, QMap<QString, QString>> entries;

public Q_SLOTS:
    QString networkWallet() { return QStringLiteral("kdewallet"); }
    QString localWallet() { return QStringLiteral("kdewallet"); }
    bool isEnabled() { return true; }
    int open(const QString &, qlonglong, const QString &) { return 1; }
    bool isOpen(int handle) { return handle == 1; }
    int close(int, bool, const QString &) { return 0; }
    bool hasFolder(int, const QString &folder, const QString &) { return entries.contains(folder); }
    bool createFolder(int, const QString &folder, const QString &)
    {
        entries[folder];
        return true;
    }
    bool hasEntry(int, const QString &folder, const QString &key, const QString &)
    {
        return entries.value(folder).contains(key);
    }
    // 0: none, 1: a password (text).
    int entryType(int, const QString &folder, const QString &key, const QString &)
    {
        return entries.value(folder).contains(key) ? 1 : 0;
    }
    QString readPassword(int, const QString &folder, const QString &key, const QString &)
    {
        return entries.value(folder).value(key);
    }
    int writePassword(int, const QString &folder, const QString &key, const QString &value, const QString &)
    {
        entries[folder][key] = value;
        return 0;
    }
    int removeEntry(int, const QString &folder, const QString &key, const QString &)
    {
        entries[folder].remove(key);
        return 0;
    }
};

// The backend's own access to the wallet above, under the program's service name.
class DemoWalletKeyStore : public SecureKeyStore {
public:
    explicit DemoWalletKeyStore(DemoWallet &wallet)
        : m_wallet(wallet)
    {
    }
    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        const QMap<QString, QString> folder = m_wallet.entries.value(service);
        if (!folder.contains(key))
            co_return std::nullopt;
        co_return folder.value(key);
    }
    QCoro::Task<void> write(QString key, QString value) override
    {
        m_wallet.entries[service][key] = value;
        co_return;
    }
    QCoro::Task<void> remove(QString key) override
    {
        m_wallet.entries[service].remove(key);
        co_return;
    }

private:
    static inline const QString service = QStringLiteral("Morvantis");
    DemoWallet &m_wallet;
};

// The identity the till editor gives a workstation when it registers it: reused when there is one.
QCoro::Task<std::pair<QString, QString>> workstationTillIdentity()
{
    const AppStorage storage;
    const QString identifierKey = QStringLiteral("deviceIdentifier");
    std::optional<QString> identifier = co_await storage.read(identifierKey);
    if (!identifier) {
        identifier = QUuid::createUuid().toString(QUuid::WithoutBraces);
        co_await storage.write(identifierKey, *identifier);
    }
    std::optional<QString> publicKey = co_await storage.read(DeviceKeys::publicKeyEntry);
    const std::optional<QString> privateKey = co_await storage.read(DeviceKeys::privateKeyEntry);
    if (!publicKey || publicKey->isEmpty() || !privateKey || privateKey->isEmpty())
        publicKey = co_await DeviceKeys::storeKeyPair(DeviceKeys::generateKeyPair());
    co_return std::pair<QString, QString>{*identifier, *publicKey};
}

QCoro::Task<void> registerWorkstation(TestBackend *backend, quint16 printerPort, quint16 zvtPort)
{
    QTextStream out(stdout);
    try {
        const std::pair<QString, QString> identity = co_await workstationTillIdentity();
        const std::optional<Json> demoTss = backend->record(QStringLiteral("tss"), QStringLiteral("tss-mitte"));
        const Json tss = demoTss ? *demoTss : seedTillTss(*backend, QStringLiteral("tss-mitte"));
        backend->seed(QStringLiteral("cash-register-clients"),
                      {{"cash_register_id", "kasse-arbeitsplatz"},
                       {"tss_id", tss["tss_id"]},
                       {"tss", tss},
                       {"revoked_at", nullptr},
                       {"revoked_reason", nullptr},
                       {"printer_address", "127.0.0.1"},
                       {"printer_port", printerPort != 0 ? int(printerPort) : 9100},
                       {"zvt_address", zvtPort != 0 ? Json("127.0.0.1") : Json()},
                       {"zvt_port", zvtPort != 0 ? Json(zvtPort) : Json()},
                       {"name", "Kasse Arbeitsplatz"},
                       {"fiskaly_client_id", "fc-kasse-arbeitsplatz"},
                       {"device_identifier", identity.first.toStdString()},
                       {"serial_number", "SN-KASSE-ARBEITSPLATZ"},
                       {"device_public_key", identity.second.toStdString()},
                       {"created_at", QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString()}});
        out << "This workstation is the till \"Kasse Arbeitsplatz\" (printer and card terminal doubles)\n";
    } catch (const std::exception &error) {
        out << "This workstation could not be registered as a till (" << error.what()
            << "); register it in Einstellungen > Kassen\n";
    }
    out.flush();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("morvantis_test_backend"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Morvantis test backend with demo data on 127.0.0.1"));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port to listen on (default 8080)."),
                                        QStringLiteral("port"), QStringLiteral("8080"));
    const QCommandLineOption passwordOption(QStringLiteral("password"),
                                            QStringLiteral("Administrator password (default: a random one)."),
                                            QStringLiteral("password"));
    const QCommandLineOption zvtPortOption(QStringLiteral("zvt-port"),
                                           QStringLiteral("Port of the card terminal double (default 5577, 0: none)."),
                                           QStringLiteral("port"), QStringLiteral("5577"));
    const QCommandLineOption printerPortOption(
        QStringLiteral("printer-port"), QStringLiteral("Port of the receipt printer double (default 9100, 0: none)."),
        QStringLiteral("port"), QStringLiteral("9100"));
    parser.addOption(printerPortOption);
    const QCommandLineOption registerOption(
        QStringLiteral("register-workstation"),
        QStringLiteral("Register this workstation as a till of the demo shop, with the printer and terminal doubles."));
    parser.addOption(registerOption);
    const QCommandLineOption keyStoreOption(
        QStringLiteral("demo-key-store"),
        QStringLiteral("Stand in for the desktop key store on this D-Bus session, in memory, for the run."));
    parser.addOption(keyStoreOption);
    const QCommandLineOption largeShopOption(
        QStringLiteral("large-shop"),
        QStringLiteral("Add a real shop's size to the demo: 10,000 customers, jobs, parts, invoices, purchased "
                       "devices and loaners."));
    parser.addOption(largeShopOption);
    parser.addOption(portOption);
    parser.addOption(zvtPortOption);
    parser.addOption(passwordOption);
    parser.process(app);

    bool portOk = false;
    const uint port = parser.value(portOption).toUInt(&portOk);
    if (!portOk || port > 65535) {
        QTextStream(stderr) << "Invalid port: " << parser.value(portOption) << '\n';
        return 2;
    }

    // The wallet is on the bus before the backend answers, so the program never starts without it.
    DemoWallet wallet;
    if (parser.isSet(keyStoreOption)) {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected() ||
            !bus.registerObject(QStringLiteral("/modules/kwalletd5"), &wallet, QDBusConnection::ExportAllSlots) ||
            !bus.registerService(QStringLiteral("org.kde.kwalletd5"))) {
            QTextStream(stderr) << "Cannot offer the demo key store on the D-Bus session\n";
            return 1;
        }
        setSecureKeyStore(std::make_shared<DemoWalletKeyStore>(wallet));
    }

    TestBackend backend{quint16(port)};
    if (!backend.isListening()) {
        QTextStream(stderr) << "Cannot listen on 127.0.0.1:" << port << '\n';
        return 1;
    }
    const uint zvtPort = parser.value(zvtPortOption).toUInt(&portOk);
    if (!portOk || zvtPort > 65535) {
        QTextStream(stderr) << "Invalid port: " << parser.value(zvtPortOption) << '\n';
        return 2;
    }
    ZvtTestTerminal terminal;
    if (zvtPort != 0 && !terminal.listenOnLoopback(quint16(zvtPort))) {
        QTextStream(stderr) << "Cannot listen on 127.0.0.1:" << zvtPort << '\n';
        return 1;
    }
    const uint printerPort = parser.value(printerPortOption).toUInt(&portOk);
    if (!portOk || printerPort > 65535) {
        QTextStream(stderr) << "Invalid port: " << parser.value(printerPortOption) << '\n';
        return 2;
    }
    EscPosTestPrinter printer;
    printer.logJobs = true;
    if (printerPort != 0 && !printer.listenOnLoopback(quint16(printerPort))) {
        QTextStream(stderr) << "Cannot listen on 127.0.0.1:" << printerPort << '\n';
        return 1;
    }
    const QString password = parser.isSet(passwordOption) ? parser.value(passwordOption) : randomPassword();
    const DemoSignIn signIn = seedDemoData(backend, password);
    if (parser.isSet(largeShopOption))
        seedLargeShop(backend);

    QTextStream out(stdout);
    out << "Morvantis test backend on " << backend.baseUrl() << '\n'
        << "Demo sign-in:\n"
        << "  Shop number: " << signIn.shopNumber << '\n'
        << "  E-mail:      " << signIn.email << '\n'
        << "  Password:    " << signIn.password << '\n'
        << "Demo PINs:\n";
    for (const QString &line : demoPinLines(backend, signIn))
        out << line << '\n';
    if (terminal.isListening())
        out << "Card terminal double on 127.0.0.1:" << terminal.serverPort() << " (password 000000)\n";
    if (printer.isListening())
        out << "Receipt printer double on 127.0.0.1:" << printer.serverPort() << '\n';
    out.flush();
    if (parser.isSet(registerOption))
        QCoro::connect(registerWorkstation(&backend, printer.isListening() ? printer.serverPort() : 0,
                                           terminal.isListening() ? terminal.serverPort() : 0),
                       &app, [] {});
    return app.exec();
}

#include "main.moc"
