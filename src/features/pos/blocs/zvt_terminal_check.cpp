/*
 * Checks a card terminal with a real payment of one cent: it connects, registers, starts the
 * payment, waits, aborts it and then looks at how it ended. The client's callbacks only store that
 * ending in a shared slot, which the coroutine reads once the client is idle. A payment that was
 * charged in spite of the abort is reversed with the terminal's receipt number. The result is true
 * only when the card was not charged or the reversal went through.
 */
#include "features/pos/blocs/zvt_terminal_check.h"

#include <QCoroTimer>

#include "core/logging/logger.h"
#include "core/utils/shown_error.h"

namespace pos {

namespace {

// `unknown` is an ending the client reported; an empty optional means no callback has come yet.
// Both fail the check.
enum class ZvtCheckOutcome { charged, notCharged, unknown };

} // namespace

QCoro::Task<bool> testZvtTerminal(QString host, int port, std::function<void(const QString &)> progress,
                                  ZvtTerminalCheckOptions options)
{
    // The reference to `progress` holds across every suspension, since the by-value parameter
    // lives in the coroutine frame.
    auto report = [&progress](const QString &text) {
        if (progress)
            progress(text);
    };
    // The test payment's outcome, from the terminal: it may be approved before the abort takes
    // effect, and then the card is charged 0,01 € until it is reversed.
    auto outcome = std::make_shared<std::optional<ZvtCheckOutcome>>();
    ZvtCallbacks callbacks;
    // Each callback holds its own share of the slot, so a late call writes to live memory even
    // after the coroutine has ended.
    callbacks.onPaymentSuccess = [outcome] {
        *outcome = ZvtCheckOutcome::charged;
    };
    callbacks.onPaymentApprovedWithoutCompletion = [outcome](const QString &) {
        *outcome = ZvtCheckOutcome::charged;
    };
    callbacks.onPaymentCancelled = [outcome] {
        *outcome = ZvtCheckOutcome::notCharged;
    };
    callbacks.onPaymentFailed = [outcome](const QString &) {
        *outcome = ZvtCheckOutcome::notCharged;
    };
    // Also takes an approval of another amount: `onPaymentApprovedOtherAmount` stays empty, and
    // the client then calls this one.
    callbacks.onPaymentUnknown = [outcome](const QString &) {
        *outcome = ZvtCheckOutcome::unknown;
    };
    const QString charged =
        QStringLiteral("Fehler: Die Testzahlung über 0,01 € wurde belastet und konnte nicht storniert werden.");

    std::shared_ptr<TcpZvtService> client;
    QString failure;
    try {
        report(QStringLiteral("Verbinde mit Terminal ") + host + u':' + QString::number(port) + QStringLiteral("..."));
        client = TcpZvtService::create(host, port, callbacks, options.client);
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
        // With an ending already stored, nothing is left to abort.
        if (!*outcome) {
            // A refused abort is no failure yet: the payment's own outcome decides.
            try {
                co_await client->cancel();
            } catch (const std::exception &error) {
                logger().warning(QStringLiteral("ZVT check: abort failed: ") + QString::fromUtf8(error.what()));
            }
        }
        co_await client->idle();
        if (*outcome == ZvtCheckOutcome::charged) {
            report(QStringLiteral("Testzahlung wurde belastet – wird storniert..."));
            bool reversed = false;
            // Without a receipt number there is nothing to name in a reversal, so `reversed` stays
            // false, just as after a refusal or an exception.
            const std::optional<qint64> receipt = client->lastApprovalReceipt();
            if (receipt) {
                try {
                    reversed = co_await client->reversal(*receipt);
                } catch (const std::exception &error) {
                    logger().warning(QStringLiteral("ZVT check: reversal failed: ") + QString::fromUtf8(error.what()));
                }
            }
            if (!reversed) {
                report(charged);
                co_await client->close();
                co_return false;
            }
            report(QStringLiteral("Testzahlung storniert."));
        } else if (*outcome != ZvtCheckOutcome::notCharged) {
            // An empty optional compares unequal to `notCharged`, so a missing outcome lands here
            // too. The catch below reports the text and the client is closed after it.
            throw std::runtime_error("Das Ergebnis der Testzahlung über 0,01 € ist unbekannt. Bitte prüfen Sie den "
                                     "Beleg des Terminals.");
        }
        report(QStringLiteral("Test erfolgreich! Terminal reagiert korrekt."));
        co_await client->close();
        co_return true;
    } catch (const std::exception &error) {
        // Only the text is kept here, because C++ allows no `co_await` inside a catch handler;
        // closing has to wait until after it.
        failure = shownErrorText(error);
    }
    report(QStringLiteral("Fehler: ") + failure);
    // Null when `create` itself threw.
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
