#pragma once

#include <optional>

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace pos {

// How a command at the card terminal ends, above all a payment: what its frames said, and what the till
// is told once it ended. A plain value with pure transitions (Qt Core only); the TCP client feeds it
// the frames of the running command, the bytes it had to skip, its own abort and its limits running
// out, and writes, times and reports what the step says.
//
// The rules, which every transition keeps:
// - A status with result 00 for the amount asked approves the payment at once: it stays paid, whatever
//   comes after (an abort, a lost completion, a lost connection).
// - A status, or a completion, that approved another amount is charged, but not what the receipt says:
//   the till hears the amount charged and the status's receipt number.
// - Bytes of the payment that were skipped or dropped make every ending without an approval unknown,
//   since the approval or the result may have been among them; only an abort with its code stands.
// - After the payment's result only its ending is to come: a second status or garbled bytes are taken
//   as that ending garbled, waited for no longer than an inter-byte limit.
// - A payment the terminal keeps silent about past its limit is aborted by the client, which gives the
//   terminal one answer limit to say how it ended; an approved one, or one whose ending came garbled
//   after its result, is not aborted but ends there.
struct ZvtPaymentEnding {
    // What the till is told; `running` while the payment goes on.
    enum class Outcome { running, success, failed, cancelled, unknown, otherAmount, approvedWithoutCompletion };
    // What becomes of the limit the client waits for the ending with.
    enum class Timer { keep, completionLimit, interByteLimit, answerLimit, now };

    struct Event {
        enum class Kind {
            // The terminal took the payment: its ending is to come.
            taken,
            // A frame or an answer of the terminal was read since the payment went.
            heard,
            // While the ending is awaited: a status (04 0F) with its data, or any other frame of the
            // terminal that is no ending (print lines, intermediate status 04 FF).
            status,
            otherFrame,
            // The ending: completion (06 0F) or the terminal's abort (06 1E), with its data.
            completion,
            abort,
            // Bytes were skipped or a frame dropped; `waited`: only after an inter-byte limit.
            garbled,
            // The client told the terminal to abort the payment (its acknowledgement came late, or the
            // client is closing).
            abortSent,
            // The answer (80 or 84) to that abort while no command waits for one; `acknowledged`: 80 00.
            abortAnswered,
            // The limit for the ending ran out; `connected`: the client can still write.
            timeout,
            connectionLost,
        };
        Kind kind = Kind::heard;
        QByteArray data{};
        bool waited = false;
        bool acknowledged = false;
        bool connected = true;

        bool operator==(const Event &) const = default;
    };

    struct Effects {
        Outcome outcome = Outcome::running;
        // The till's text of a failed, unknown or other-amount ending, or of an approval without completion.
        QString message{};
        // A status just approved the payment (the till may hold the charge already).
        bool approved = false;
        Timer timer = Timer::keep;
        // Acknowledge the garbled frame (80 00 00), then send the abort (06 B0).
        bool acknowledgeGarbled = false;
        bool sendAbort = false;
        // Warnings for the log, in order.
        QStringList logLines{};

        bool operator==(const Effects &) const = default;
    };

    struct Step;

    static inline const QString timeoutMessage = QStringLiteral("Das Terminal hat nicht rechtzeitig geantwortet.");
    static inline const QString garbledMessage = QStringLiteral("Die Antwort des Terminals kam gestört an.");
    static inline const QString unknownFailure = QStringLiteral("Unbekannter Fehler.");
    static inline const QString connectionLostMessage =
        QStringLiteral("Die Verbindung zum Terminal ist während der Zahlung abgebrochen.");

    // A command that is no payment only gathers what its statuses said.
    bool payment = false;
    qint64 askedCents = 0;
    bool awaitingEnding = false;
    bool ended = false;
    // What the statuses (and the completion) said: the last of each field read.
    std::optional<quint8> result{};
    std::optional<qint64> amountCents{};
    std::optional<qint64> receiptNumber{};
    bool approved = false; // a status said result 00 for the amount asked
    std::optional<qint64> approvalReceipt{};
    bool statusUnreadable = false; // a status of the command could not be read
    bool garbled = false;          // bytes were skipped or a frame dropped during the payment
    bool endingGarbled = false;    // ... while its ending was to come, not yet acknowledged
    bool heard = false;            // a frame or answer of the terminal was read since the payment went
    bool abortSent = false;        // the client itself asked the terminal to abort the payment

    bool operator==(const ZvtPaymentEnding &) const = default;

    static ZvtPaymentEnding forPayment(qint64 cents);
    static ZvtPaymentEnding forCommand();

    static Step reduce(ZvtPaymentEnding state, const Event &event);

    // What the cashier is told of a status that approved the payment (result 00), naming the amount
    // approved and, when it differs, the one asked; none without such a status.
    std::optional<QString> approvalSeenText() const;

private:
    void readStatus(Effects &effects, const QByteArray &data);
    void endWith(Effects &effects, bool aborted, const QByteArray &data);
    void lost(Effects &effects, const QString &unknownMessage);
};

struct ZvtPaymentEnding::Step {
    ZvtPaymentEnding state;
    Effects effects;
};

// Two upper-case hexadecimal digits, as the terminal's codes are written in its manual.
QString zvtCodeText(quint8 code);
// A frame's class, instruction and length for the log, never its data (a status may carry card data).
QString zvtHeaderText(const QByteArray &frame);

} // namespace pos
