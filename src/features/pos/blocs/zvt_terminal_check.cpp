#include "features/pos/blocs/zvt_terminal_check.h"

#include <QCoroTimer>

namespace pos {

QCoro::Task<bool> testZvtTerminal(QString host, int port, std::function<void(const QString &)> progress,
                                  ZvtTerminalCheckOptions options)
{
    auto report = [&progress](const QString &text) {
        if (progress)
            progress(text);
    };
    std::shared_ptr<TcpZvtService> client;
    QString failure;
    try {
        report(QStringLiteral("Verbinde mit Terminal ") + host + u':' + QString::number(port) + QStringLiteral("..."));
        client = TcpZvtService::create(host, port, {}, options.client);
        co_await client->connect();
        report(QStringLiteral("Verbunden. Registriere Terminal..."));
        if (!co_await client->registerWithoutPassword()) {
            report(QStringLiteral("Registrierung fehlgeschlagen."));
            co_await client->close();
            co_return false;
        }
        report(QStringLiteral("Registriert. Starte Testzahlung (0,01 €)..."));
        if (!co_await client->payment(1)) {
            report(QStringLiteral("Testzahlung konnte nicht gestartet werden."));
            co_await client->close();
            co_return false;
        }
        report(QStringLiteral("Testzahlung aktiv – wird in 2 Sekunden abgebrochen..."));
        if (options.wait)
            co_await options.wait(options.abortAfter);
        else
            co_await QCoro::sleepFor(options.abortAfter);
        // A terminal that keeps the test payment running has not passed: someone could still pay it.
        if (!co_await client->cancel())
            throw std::runtime_error("Die Testzahlung konnte nicht abgebrochen werden.");
        report(QStringLiteral("Test erfolgreich! Terminal reagiert korrekt."));
        co_await client->close();
        co_return true;
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    report(QStringLiteral("Fehler: ") + failure);
    if (client) {
        try {
            co_await client->close();
        } catch (const std::exception &) {
            // The failure above is what the user needs to know.
        }
    }
    co_return false;
}

} // namespace pos
