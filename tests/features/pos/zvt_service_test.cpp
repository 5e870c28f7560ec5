/*
 * Runs the real TCP client against a test terminal on the loopback address and checks both ends:
 * the bytes the terminal received and the callbacks the till got. Before each test a new terminal
 * starts listening; the test sets its delays, faults or scripted frames, then connects a client
 * with short limits. A payment call returns once the payment is running, and its outcome arrives
 * later as text in a shared event list, so tests wait for that list rather than for the call. Some
 * tests need no connection and check the frame scanner, the field reader and the masked trace
 * directly.
 */
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include "features/pos/blocs/tcp_zvt_service.h"
#include "features/pos/blocs/zvt_frames.h"
#include "support/await.h"
#include "support/test_main.h"
#include "support/zvt_test_terminal.h"

using namespace pos;

using namespace std::chrono_literals;

namespace {

QByteArray zvtBytes(const char *text)
{
    return ZvtTestTerminal::hex(text);
}

// Used in both directions: as the terminal's answer in scripts, and as what the client sends back,
// which tests count among the received frames.
const QByteArray zvtAck = zvtBytes("80 00 00");

// The terminal's frames that the client must acknowledge: everything but 80 and 84 answers.
int zvtTerminalFrames(const QList<QByteArray> &frames)
{
    // Judged by the first byte alone, so frames must not be empty. An acknowledgement, an
    // intermediate status, an approval and a completion give 3.
    int count = 0;
    for (const QByteArray &frame : frames)
        if (quint8(frame.at(0)) != 0x80 && quint8(frame.at(0)) != 0x84)
            ++count;
    return count;
}

} // namespace

class ZvtServiceTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ZvtTestTerminal> m_terminal;
    // Null until a test connects, which cleanup relies on.
    std::shared_ptr<TcpZvtService> m_client;
    // What the callbacks reported, in order. Texts follow the name, as in "failed: ..." or
    // "unknown: ...", so one comparison checks kind, wording and order.
    QStringList m_events;
    // Read anew whenever the client asks for the password, so a test can change it before a
    // command.
    QString m_password = QStringLiteral("123456");

    // The limits are kept well apart, 150 ms between bytes, 300 ms for an answer and 1 s for a
    // completion, so that a test can tell by time which one ended a wait.
    ZvtClientOptions options(std::chrono::milliseconds completion = 1s)
    {
        ZvtClientOptions result;
        result.connectLimit = 2s;
        result.answerLimit = 300ms;
        result.completionLimit = completion;
        result.interByteLimit = 150ms;
        // A coroutine lambda reads its captures through the lambda object. This one never
        // suspends, so it is done with `this` before the call returns.
        result.password = [this]() -> QCoro::Task<QString> {
            co_return QString(m_password);
        };
        return result;
    }

    // `timed` false: limits no busy machine reaches, for scripts whose timing is not what is tested (a frame
    // cut in two parts must not be dropped because the machine was slow to send the second).
    void connectClient(std::chrono::milliseconds completion = 1s, bool timed = true)
    {
        ZvtCallbacks callbacks;
        callbacks.onPaymentSuccess = [this] {
            m_events.append(QStringLiteral("success"));
        };
        callbacks.onPaymentCancelled = [this] {
            m_events.append(QStringLiteral("cancelled"));
        };
        callbacks.onPaymentFailed = [this](const QString &text) {
            m_events.append(QStringLiteral("failed: ") + text);
        };
        callbacks.onConnectionLost = [this] {
            m_events.append(QStringLiteral("lost"));
        };
        // The message is dropped: tests look just for "approved".
        callbacks.onPaymentApprovedWithoutCompletion = [this](const QString &) {
            m_events.append(QStringLiteral("approved"));
        };
        callbacks.onPaymentUnknown = [this](const QString &text) {
            m_events.append(QStringLiteral("unknown: ") + text);
        };
        callbacks.onPaymentApprovedOtherAmount = [this](qint64 cents, std::optional<qint64> receipt,
                                                        const QString &text) {
            m_events.append(QStringLiteral("other %1 (receipt %2): ")
                                .arg(cents)
                                .arg(receipt ? QString::number(*receipt) : QStringLiteral("none")) +
                            text);
        };
        ZvtClientOptions limits = options(completion);
        // Replaces the `completion` argument too, so that value has no effect when `timed` is
        // false.
        if (!timed) {
            limits.answerLimit = 30s;
            limits.completionLimit = 30s;
            limits.interByteLimit = 30s;
        }
        // The port is the one the terminal got when init made it listen, so a terminal must be
        // running before this call.
        m_client = TcpZvtService::create(QStringLiteral("127.0.0.1"), m_terminal->serverPort(), callbacks, limits);
        await(m_client->connect());
    }

    // Plays the terminal's answer to `command` whole, merged into one read and cut at every byte; each
    // time the client acknowledges `terminalFrames` frames and reports `events`.
    void playInEveryDelivery(const QByteArray &command, const QList<QByteArray> &frames, int terminalFrames,
                             const QStringList &events)
    {
        // One connection serves all the deliveries. Bytes left over from one would disturb the
        // next, so the loop also checks that the client leaves its buffer in order.
        connectClient(1s, false);
        // Kept in a variable that outlives the loop, because the coroutine still uses the captured
        // references after it suspends. Commands other than 06 50 and 06 20 run as a payment of
        // 1234 cents.
        auto run = [&]() -> QCoro::Task<bool> {
            if (command == zvtBytes("06 50"))
                co_return (co_await m_client->closeDay()).completed;
            if (command == zvtBytes("06 20"))
                co_return co_await m_client->receiptCopy();
            co_return co_await m_client->payment(1234);
        };
        // For the plain paid script the frames take 3 + 4 + 12 + 3 = 22 bytes. That gives 21 cuts,
        // and with the whole and the merged delivery 23 runs.
        const int length = int(frames.join().size());
        QList<ZvtTerminalScript> deliveries{{.frames = frames}, {.frames = frames, .merged = true}};
        for (int cut = 1; cut < length; ++cut)
            deliveries.append({.frames = frames, .cuts = {cut}});
        // Grows over all the deliveries, because the terminal's record of received frames is not
        // cleared between them.
        int acknowledged = 0;
        for (const ZvtTerminalScript &delivery : std::as_const(deliveries)) {
            // Names the delivery in a failure message, since one data row covers many of them.
            const QString where = delivery.merged           ? QStringLiteral("merged")
                                  : delivery.cuts.isEmpty() ? QStringLiteral("whole")
                                                            : QStringLiteral("cut at %1").arg(delivery.cuts.first());
            m_events.clear();
            m_terminal->script(command, delivery);
            // For a payment, true means that it is running. How it ended is checked through the
            // events below.
            QVERIFY2(await(run()), qPrintable(where));
            acknowledged += terminalFrames;
            // Waits for the last acknowledgement as well, so the next delivery does not start
            // while the client is still answering this one.
            QTRY_COMPARE_WITH_TIMEOUT(m_terminal->count(zvtAck), acknowledged, 2000);
            QVERIFY2(m_events == events, qPrintable(where + QStringLiteral(": ") + m_events.join(u'|')));
        }
    }

    // Turns a caught failure into its message. No failure gives an empty string, so comparing with
    // a message also checks that the call failed at all.
    QString failureOf(std::exception_ptr failure)
    {
        try {
            if (failure)
                std::rethrow_exception(failure);
        } catch (const std::exception &error) {
            return QString::fromUtf8(error.what());
        }
        return {};
    }

private Q_SLOTS:
    // Qt Test calls this before each test function and each data row, so received frames, counts
    // and scripts start empty.
    void init()
    {
        m_events.clear();
        m_password = QStringLiteral("123456");
        m_terminal = std::make_unique<ZvtTestTerminal>();
        // The same six digits as m_password, packed two to a byte.
        m_terminal->password = zvtBytes("12 34 56");
        // Leaves a short time in which a payment is running but not decided.
        m_terminal->paymentDelayMs = 200;
        QVERIFY(m_terminal->listenOnLoopback());
    }

    void cleanup()
    {
        // Any fault the terminal noted fails the test, even if its own checks passed. A test that
        // provokes one on purpose has to clear it first.
        QVERIFY2(m_terminal->faults.isEmpty(), qPrintable(m_terminal->faults.join(u'|')));
        // Tests of the pure functions have no client. For the others, closing waits for what is
        // still running and logs off while the terminal is there to answer.
        if (m_client)
            await(m_client->close());
        // The client goes before the terminal, so it does not see its peer vanish.
        m_client.reset();
        m_terminal.reset();
    }

    void amountsAreWholeCentsInBcd_data()
    {
        QTest::addColumn<qint64>("cents");
        QTest::addColumn<QByteArray>("written");
        // Length 07 counts the tag 04 and six BCD bytes. Those hold twelve digits, so 123456 cents
        // in the next row become 00 00 00 12 34 56.
        QTest::newRow("0,01 €") << qint64(1) << zvtBytes("06 01 07 04 00 00 00 00 00 01");
        QTest::newRow("1 234,56 €") << qint64(123456) << zvtBytes("06 01 07 04 00 00 00 12 34 56");
        QTest::newRow("largest") << qint64(999999999999) << zvtBytes("06 01 07 04 99 99 99 99 99 99");
        // An empty `written` marks an amount that must be refused.
        QTest::newRow("zero") << qint64(0) << QByteArray();
        QTest::newRow("negative") << qint64(-500) << QByteArray();
        // One more than the largest amount above: its thirteenth digit has no room in six bytes.
        QTest::newRow("thirteen digits") << qint64(1000000000000) << QByteArray();
    }

    void amountsAreWholeCentsInBcd()
    {
        QFETCH(qint64, cents);
        QFETCH(QByteArray, written);
        connectClient();
        if (written.isEmpty()) {
            QVERIFY(awaitFailure(m_client->payment(cents)));
            // The refusal comes before anything is written, so the terminal hears of no payment.
            QVERIFY(m_terminal->received.isEmpty());
            return;
        }
        QVERIFY(await(m_client->payment(cents)));
        // value(0) gives an empty array when nothing was received, so that case fails the
        // comparison instead of reading past the list.
        QCOMPARE(m_terminal->received.value(0), written);
    }

    void registrationCarriesPasswordAndWaitsForCompletion()
    {
        // The 150 ms gap separates the status from the completion, which gives the checks below
        // time to look in between.
        m_terminal->script(zvtBytes("06 00"),
                           {.frames = {zvtAck, zvtBytes("04 0F 02 27 00"), zvtBytes("06 0F 00")}, .gapMs = 150});
        connectClient();
        // Stays unset until the call returns, which tells "not finished" from "refused".
        std::optional<bool> registered;
        auto run = [&]() -> QCoro::Task<void> {
            registered = co_await m_client->registerWithoutPassword();
        };
        // The task starts running here; it is awaited further down, after the look at the
        // half-finished registration.
        auto task = run();
        QTRY_COMPARE(m_terminal->count(zvtAck), 1); // the status is acknowledged ...
        QVERIFY(!registered);                       // ... but only the completion registers
        await(std::move(task));
        QCOMPARE(registered, true);
        // Length 04 covers the three password bytes and the byte 08 after them.
        QCOMPARE(m_terminal->received.value(0), zvtBytes("06 00 04 12 34 56 08"));
        QCOMPARE(m_terminal->count(zvtAck), 2);
    }

    void registrationCompletedInTheAcknowledgementsRead()
    {
        // All three frames arrive in one read. The client must go on with the rest of its buffer
        // after the acknowledgement, since no further bytes come to wake it.
        m_terminal->script(zvtBytes("06 00"),
                           {.frames = {zvtAck, zvtBytes("04 0F 02 27 00"), zvtBytes("06 0F 00")}, .merged = true});
        connectClient();
        QCOMPARE(await(m_client->registerWithoutPassword()), true);
        // The registration may return before its last acknowledgement has reached the terminal,
        // hence the waiting comparison.
        QTRY_COMPARE(m_terminal->count(zvtAck), 2);
    }

    void refusedRegistration_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::newRow("84 83 00") << zvtBytes("84 83 00");
        // Differs from the acknowledgement 80 00 00 in its first byte and carries 80 in the
        // second. Taking that 80 for a yes would report a refused registration as done.
        QTest::newRow("84 80 00 is no acceptance") << zvtBytes("84 80 00");
        QTest::newRow("84 9C 00") << zvtBytes("84 9C 00");
        QTest::newRow("abort instead of an answer") << zvtBytes("06 1E 01 83");
        // Joined into one frame entry, so the acknowledgement and the abort are sent together.
        QTest::newRow("completion aborted") << (zvtAck + zvtBytes("06 1E 01 83"));
    }

    void refusedRegistration()
    {
        QFETCH(QByteArray, answer);
        m_terminal->script(zvtBytes("06 00"), {.frames = {answer}});
        connectClient();
        // A refusal is an ordinary false. Exceptions are for calls that got no answer or could not
        // be sent.
        QCOMPARE(await(m_client->registerWithoutPassword()), false);
        // Still usable afterwards.
        m_terminal->clearScripts();
        QCOMPARE(await(m_client->registerWithoutPassword()), true);
    }

    void paymentOutcomes_data()
    {
        QTest::addColumn<QByteArray>("command");
        QTest::addColumn<QList<QByteArray>>("frames");
        QTest::addColumn<QStringList>("events");
        const QByteArray status = zvtBytes("04 FF 01 0A");
        // Nine data bytes: result 00, then tag 04 with 1234 cents in BCD. There is no receipt
        // number in it.
        const QByteArray paid = zvtBytes("04 0F 09 27 00 04 00 00 00 00 12 34");
        const QByteArray done = zvtBytes("06 0F 00");
        auto failed = [](const char *text) {
            return QStringList{QStringLiteral("failed: ") + QString::fromUtf8(text)};
        };

        QTest::newRow("paid") << zvtBytes("06 01") << QList<QByteArray>{zvtAck, status, paid, done}
                              << QStringList{QStringLiteral("success")};
        // The same contents as the row above, with the lengths written in the long form.
        QTest::newRow("paid, extended length")
            << zvtBytes("06 01")
            << QList<QByteArray>{zvtAck, status,
                                 ZvtTestTerminal::frame(0x04, 0x0F, zvtBytes("27 00 04 00 00 00 00 12 34"), true),
                                 ZvtTestTerminal::frame(0x06, 0x0F, {}, true)}
            << QStringList{QStringLiteral("success")};
        QTest::newRow("timeout or abort key")
            << zvtBytes("06 01") << QList<QByteArray>{zvtAck, status, zvtBytes("06 1E 01 6C")}
            << QStringList{QStringLiteral("cancelled")};
        QTest::newRow("invalid card") << zvtBytes("06 01") << QList<QByteArray>{zvtAck, status, zvtBytes("06 1E 01 0E")}
                                      << failed("Die Karte ist nicht gültig.");
        QTest::newRow("card not readable")
            << zvtBytes("06 01") << QList<QByteArray>{zvtAck, status, zvtBytes("06 1E 01 64")}
            << failed("Die Karte konnte nicht gelesen werden.");
        QTest::newRow("function not possible")
            << zvtBytes("06 01") << QList<QByteArray>{zvtAck, zvtBytes("06 1E 01 83")}
            << failed("Die Funktion ist am Terminal nicht möglich.");
        QTest::newRow("authorisation code 05")
            << zvtBytes("06 01") << QList<QByteArray>{zvtAck, status, zvtBytes("06 1E 01 05")}
            << failed("Die Karte wurde abgelehnt.");
        // A code without a text of its own falls back to the general message, but it is still a
        // failure because the terminal ended the payment itself.
        QTest::newRow("unknown code") << zvtBytes("06 01") << QList<QByteArray>{zvtAck, zvtBytes("06 1E 01 9C")}
                                      << failed("Unbekannter Fehler.");
        QTest::newRow("abort without code")
            << zvtBytes("06 01") << QList<QByteArray>{zvtAck, zvtBytes("06 1E 00")} << failed("Unbekannter Fehler.");
        QTest::newRow("acknowledged with 84 00 00")
            << zvtBytes("06 01") << QList<QByteArray>{zvtBytes("84 00 00"), status, paid, done}
            << QStringList{QStringLiteral("success")};
        // Variable-length fields (LL, LLL) and fixed ones before and after the result: read whole.
        const QByteArray rich = ZvtTestTerminal::approvalStatus(zvtBytes("00 00 00 00 12 34"), 42);
        QTest::newRow("status with many fields") << zvtBytes("06 01") << QList<QByteArray>{zvtAck, status, rich, done}
                                                 << QStringList{QStringLiteral("success")};
        // The length of field C7 is not known, so the amount behind it cannot be found. Result 00
        // alone is then not enough for a success.
        QTest::newRow("status with an unknown field")
            << zvtBytes("06 01")
            << QList<QByteArray>{zvtAck, zvtBytes("04 0F 0B 27 00 C7 01 04 00 00 00 00 12 34"), done}
            << QStringList{QStringLiteral("unknown: Unbekannter Fehler.")};
        // Here result and amount are both read before C7, and the outcome is still unknown: a
        // status counts only when it can be read to its end.
        QTest::newRow("unknown field after the result")
            << zvtBytes("06 01")
            << QList<QByteArray>{zvtAck, zvtBytes("04 0F 0B 04 00 00 00 00 12 34 27 00 C7 01"), done}
            << QStringList{QStringLiteral("unknown: Unbekannter Fehler.")};
        QTest::newRow("completion after result 05")
            << zvtBytes("06 01") << QList<QByteArray>{zvtAck, zvtBytes("04 0F 02 27 05"), done}
            << failed("Die Karte wurde abgelehnt.");
        // Approved, but not as asked, or not said at all: the card may be charged, so never "failed".
        QTest::newRow("completion for another amount")
            << zvtBytes("06 01") << QList<QByteArray>{zvtAck, zvtBytes("04 0F 09 27 00 04 00 00 00 00 00 01"), done}
            << QStringList{QStringLiteral("other 1 (receipt none): Das Terminal hat 0,01 € genehmigt statt 12,34 €.")};
        // No status carried a result, so the completion's own fields decide: 20 00 at the end is
        // 2000 cents against the 1234 asked for.
        QTest::newRow("completion for another amount in its own fields")
            << zvtBytes("06 01") << QList<QByteArray>{zvtAck, status, zvtBytes("06 0F 09 27 00 04 00 00 00 00 20 00")}
            << QStringList{
                   QStringLiteral("other 2000 (receipt none): Das Terminal hat 20,00 € genehmigt statt 12,34 €.")};
        // Its number is what a reversal of the charge names.
        QTest::newRow("another amount with the terminal's receipt number")
            << zvtBytes("06 01")
            << QList<QByteArray>{zvtAck, ZvtTestTerminal::approvalStatus(zvtBytes("00 00 00 00 00 50"), 42), done}
            << QStringList{QStringLiteral("other 50 (receipt 42): Das Terminal hat 0,50 € genehmigt statt 12,34 €.")};
        QTest::newRow("completion without a result")
            << zvtBytes("06 01") << QList<QByteArray>{zvtAck, status, done}
            << QStringList{QStringLiteral("unknown: Das Terminal hat die Zahlung ohne Ergebnis abgeschlossen.")};
        QTest::newRow("abort after the approval")
            << zvtBytes("06 01") << QList<QByteArray>{zvtAck, status, paid, zvtBytes("06 1E 01 6C")}
            << QStringList{QStringLiteral("unknown: Das Terminal hat die Zahlung über 12,34 € genehmigt. Danach hat es "
                                          "die Zahlung abgebrochen.")};
        // Both facts go into one message. The event is "unknown" and not "other", because the
        // terminal took its approval back in some way the client cannot judge.
        QTest::newRow("abort after approving another amount")
            << zvtBytes("06 01")
            << QList<QByteArray>{zvtAck, zvtBytes("04 0F 09 27 00 04 00 00 00 00 00 01"), zvtBytes("06 1E 01 05")}
            << QStringList{QStringLiteral("unknown: Das Terminal hat 0,01 € genehmigt statt 12,34 €. Danach hat es die "
                                          "Zahlung abgebrochen.")};
        // The acknowledgement lost on the line: the terminal's frames show it took the payment.
        QTest::newRow("acknowledgement lost")
            << zvtBytes("06 01") << QList<QByteArray>{status, paid, done} << QStringList{QStringLiteral("success")};
        // The frames are those of a paid payment, but the command is not one, so no payment event
        // may follow.
        QTest::newRow("completion of an end of day")
            << zvtBytes("06 50") << QList<QByteArray>{zvtAck, status, paid, done} << QStringList();
        QTest::newRow("completion of a repeated receipt")
            << zvtBytes("06 20") << QList<QByteArray>{zvtAck, paid, done} << QStringList();
    }

    // Each script is played whole, merged into one read, and cut at every byte.
    void paymentOutcomes()
    {
        QFETCH(QByteArray, command);
        QFETCH(QList<QByteArray>, frames);
        QFETCH(QStringList, events);
        playInEveryDelivery(command, frames, zvtTerminalFrames(frames), events);
    }

    // A byte that can start a frame, on the line before the approval, before the acknowledgement, or
    // inside the approval's amount (whose length then ends the frame a byte early): an approval read is
    // paid, one that could not be read is unknown, never a failure.
    void aStrayByteNeverTurnsAnApprovalIntoAFailure_data()
    {
        QTest::addColumn<QList<QByteArray>>("frames");
        QTest::addColumn<QStringList>("events");
        const QByteArray status = zvtBytes("04 FF 01 0A");
        const QByteArray paid = zvtBytes("04 0F 09 27 00 04 00 00 00 00 12 34");
        const QByteArray done = zvtBytes("06 0F 00");
        // These are the first bytes of the frames used here, so the scanner cannot drop them as
        // obvious noise and has to look at what follows.
        for (const char *stray : {"06", "04", "80", "84"}) {
            const QByteArray byte = zvtBytes(stray);
            QTest::addRow("%s before the approval", stray)
                << QList<QByteArray>{zvtAck, status, byte + paid, done} << QStringList{QStringLiteral("success")};
            QTest::addRow("%s before the acknowledgement", stray)
                << QList<QByteArray>{byte + zvtAck, status, paid, done} << QStringList{QStringLiteral("success")};
            // Length 09 now ends the frame at 12 and leaves 34 behind. With 06 inserted the amount
            // would read 00 06 00 00 00 12, far from 1234. The row expects the garbled outcome,
            // not a report of that amount.
            QTest::addRow("%s inside the approval", stray)
                << QList<QByteArray>{zvtAck, status,
                                     zvtBytes("04 0F 09 27 00 04 00") + byte + zvtBytes("00 00 00 12 34"), done}
                << QStringList{QStringLiteral("unknown: ") + TcpZvtService::garbledMessage};
        }
    }

    void aStrayByteNeverTurnsAnApprovalIntoAFailure()
    {
        QFETCH(QList<QByteArray>, frames);
        QFETCH(QStringList, events);
        // Three frames of the terminal each time: its intermediate status, the approval and the completion.
        playInEveryDelivery(zvtBytes("06 01"), frames, 3, events);
    }

    void otherCompletionsAreNoPayments()
    {
        connectClient();
        // No script is set, so the terminal answers these commands in its own default way.
        QVERIFY(await(m_client->closeDay()).completed);
        QVERIFY(await(m_client->receiptCopy()));
        QVERIFY(await(m_client->registerWithoutPassword())); // waits for both completions before it goes
        QCOMPARE(m_terminal->received.value(0), zvtBytes("06 50 03 12 34 56"));
        QVERIFY(m_terminal->received.contains(zvtBytes("06 20 03 12 34 56")));
        // The sum over the three commands, counted on one connection.
        QCOMPARE(m_terminal->count(zvtAck), 5);
        QCOMPARE(m_events, QStringList());
    }

    void invalidPasswordIsNotSent()
    {
        // Six characters, but the letter cannot be packed as a decimal digit. The call must fail
        // before a frame is written.
        m_password = QStringLiteral("12a456");
        connectClient();
        QVERIFY(awaitFailure(m_client->registerWithoutPassword()));
        QVERIFY(m_terminal->received.isEmpty());
    }

    void silentTerminalFailsInTime()
    {
        // A script without frames keeps the terminal silent, so not even an acknowledgement comes.
        m_terminal->script(zvtBytes("06 00"), {});
        connectClient(400ms);
        QCOMPARE(failureOf(awaitFailure(m_client->registerWithoutPassword(), 3s)), TcpZvtService::timeoutMessage);
    }

    void paymentWithoutOutcomeIsUnknown()
    {
        // The approval comes after the completion limit and the abort that follows it: the client has
        // given up the payment by then.
        m_terminal->acknowledgeLimitMs = 200;
        // The client gives up after 400 ms for the completion and 300 ms for the abort's answer,
        // 700 ms in all. The approval follows 1200 ms after the acknowledgement, clearly later.
        m_terminal->script(zvtBytes("06 01"),
                           {.frames = {zvtAck, zvtBytes("04 0F 09 27 00 04 00 00 00 00 01 00")}, .gapMs = 1200});
        connectClient(400ms);
        QVERIFY(await(m_client->payment(100)));
        // No approval seen: whether the card was charged is not known.
        QTRY_COMPARE(m_events, QStringList{QStringLiteral("unknown: ") + TcpZvtService::timeoutMessage});
        // The late frame belongs to nothing running: neither acknowledged nor acted on.
        QTRY_COMPARE(m_terminal->faults,
                     QStringList{QStringLiteral("no acknowledgement of 04 0F 09 27 00 04 00 00 00 00 01 00")});
        // The fault was expected. Left in place, it would fail the check in cleanup.
        m_terminal->faults.clear();
        // The late approval must not add a second ending to a payment that already has one.
        QCOMPARE(m_events.size(), 1);
    }

    void approvalSeenIsAPayment_data()
    {
        QTest::addColumn<int>("after");
        // The enumerators travel as int, the type of the column, and are cast back in the test.
        QTest::newRow("silence after approving") << int(ZvtTestTerminal::AfterApproval::silence);
        QTest::newRow("connection dropped after approving") << int(ZvtTestTerminal::AfterApproval::drop);
    }

    void approvalSeenIsAPayment()
    {
        QFETCH(int, after);
        m_terminal->afterApproval = ZvtTestTerminal::AfterApproval(after);
        connectClient(400ms);
        QVERIFY(await(m_client->payment(1234)));
        QTRY_VERIFY(m_events.contains(QStringLiteral("approved")));
        // A dropped connection may add "lost" to the events, so the approval is checked as the
        // first of them instead of by comparing the whole list.
        QCOMPARE(m_events.first(), QStringLiteral("approved"));
        QCOMPARE(m_terminal->approvedCents, QList<qint64>{1234});
        // The receipt number is available although no completion came, so the till can still name
        // the payment.
        QCOMPARE(m_client->lastApprovalReceipt(), std::optional<qint64>(17));
    }

    void lateAcknowledgementAbortsAndListens_data()
    {
        QTest::addColumn<bool>("abortRefused");
        QTest::addColumn<QStringList>("events");
        QTest::newRow("abort confirmed") << false << QStringList{QStringLiteral("cancelled")};
        QTest::newRow("approved all the same") << true << QStringList{QStringLiteral("success")};
    }

    void lateAcknowledgementAbortsAndListens()
    {
        QFETCH(bool, abortRefused);
        QFETCH(QStringList, events);
        // 450 ms is past the answer limit, so the client sends its abort before the payment is
        // acknowledged.
        m_terminal->acknowledgeDelayMs = 450; // the client waits 300 ms
        m_terminal->refuseAbort = abortRefused;
        m_terminal->paymentDelayMs = 50;
        connectClient();
        QVERIFY(await(m_client->payment(500))); // running, being aborted
        QTRY_COMPARE(m_terminal->count(zvtBytes("06 B0 00")), 1);
        QVERIFY(await(m_client->cancel())); // asked already: nothing more is sent
        QTRY_COMPARE(m_events, events);
        QCOMPARE(m_terminal->count(zvtBytes("06 B0 00")), 1);
        // When the terminal refuses the abort, the card is charged once, and the success reported
        // above agrees with it.
        QCOMPARE(m_terminal->approvedCents.size(), abortRefused ? 1 : 0);
        // Otherwise the end of day would run into the same late acknowledgement.
        m_terminal->acknowledgeDelayMs = 0;
        QVERIFY(await(m_client->closeDay()).completed); // the client is still usable
    }

    // The completion after an approval arrives garbled: its declared length never comes, or its first
    // byte is lost. The approved payment ends at the next inter-byte limit, not at the completion limit,
    // and the garbled completion is acknowledged.
    void aGarbledCompletionAfterTheApprovalEndsAtTheInterByteLimit_data()
    {
        QTest::addColumn<QByteArray>("garbled");
        // Declares three data bytes and brings one, so the reader waits for two that do not come.
        QTest::newRow("length never arrives") << zvtBytes("06 0F 03 00");
        QTest::newRow("first byte lost") << zvtBytes("0F 00");
        QTest::newRow("a byte of no frame in place of the class") << zvtBytes("07 0F 00");
        // A well-formed frame, but a status where only an ending can follow. It must shorten the
        // wait just as unreadable bytes do.
        QTest::newRow("reads as a status") << zvtBytes("04 0F 00");
    }
    void aGarbledCompletionAfterTheApprovalEndsAtTheInterByteLimit()
    {
        QFETCH(QByteArray, garbled);
        // Only the payment's completion: the day's end after it completes as the terminal sends it.
        m_terminal->onTheWire = [garbled, completions = 0](const QByteArray &frame) mutable {
            // The counter moves only when the frame is a completion, because && stops before it
            // otherwise. The first completion is swapped, and later ones pass unchanged.
            return frame == zvtBytes("06 0F 00") && completions++ == 0 ? garbled : frame;
        };
        QElapsedTimer sinceApproval;
        // The context of the connection below. It is declared after the timer and so destroyed
        // before it, which cuts the connection before the captured locals are gone.
        const QObject scope;
        // The timer starts at the third acknowledgement, that of the approval's status, so the
        // time taken covers the completion alone and not the payment before it.
        connect(m_terminal.get(), &ZvtTestTerminal::frameReceived, &scope, [&](const QByteArray &frame) {
            // The acknowledgement of the approval's status: the completion goes out next.
            if (frame == zvtAck && m_terminal->count(zvtAck) == 3)
                sinceApproval.start();
        });
        // A completion limit of 5 s is far above the 1 s allowed below, so a payment that ended by
        // that limit would fail the check.
        connectClient(5s);
        QVERIFY(await(m_client->payment(1234)));
        QTRY_COMPARE_WITH_TIMEOUT(m_events, QStringList{QStringLiteral("approved")}, 3000);
        QVERIFY(sinceApproval.isValid());
        QVERIFY2(sinceApproval.elapsed() < 1000, qPrintable(QString::number(sinceApproval.elapsed())));
        QCOMPARE(m_terminal->approvedCents, QList<qint64>{1234});
        QTRY_COMPARE(m_terminal->count(zvtAck), 4);     // the completion's too: the terminal waits for it
        QVERIFY(await(m_client->closeDay()).completed); // the terminal is free again
    }

    // A declined payment whose ending arrives garbled ends within an inter-byte limit of it, not at the
    // completion limit. Behind the declining status only the ending is to come; without any status the
    // garbled bytes may have been a status the terminal waits to have acknowledged, so the client
    // acknowledges them and aborts, and the answer limit later the payment is unknown.
    void aGarbledDeclineEndsAtTheInterByteLimit_data()
    {
        QTest::addColumn<QList<QByteArray>>("frames");
        QTest::addColumn<QByteArray>("garbled");
        QTest::addColumn<QString>("event");
        QTest::addColumn<int>("aborts");
        const QByteArray reading = zvtBytes("04 FF 01 0A");
        const QByteArray declined = zvtBytes("04 0F 02 27 05");
        const QByteArray ending = zvtBytes("06 1E 01 05");
        const QString unknownGarbled = QStringLiteral("unknown: ") + TcpZvtService::garbledMessage;
        // The same bytes lead to one abort here and to none in the last two rows: without a result
        // the client cannot know that the payment is over.
        QTest::newRow("no status, the ending's length never arrives")
            << QList<QByteArray>{zvtAck, reading, ending} << zvtBytes("06 1E 03 05")
            << QStringLiteral("unknown: ") + TcpZvtService::timeoutMessage << 1;
        QTest::newRow("no status, the ending's first byte lost")
            << QList<QByteArray>{zvtAck, reading, ending} << zvtBytes("1E 01 05")
            << QStringLiteral("unknown: ") + TcpZvtService::timeoutMessage << 1;
        QTest::newRow("declining status, the ending's first byte lost")
            << QList<QByteArray>{zvtAck, reading, declined, ending} << zvtBytes("1E 01 05") << unknownGarbled << 0;
        QTest::newRow("declining status, the ending's length never arrives")
            << QList<QByteArray>{zvtAck, reading, declined, ending} << zvtBytes("06 1E 03 05") << unknownGarbled << 0;
    }
    void aGarbledDeclineEndsAtTheInterByteLimit()
    {
        QFETCH(QList<QByteArray>, frames);
        QFETCH(QByteArray, garbled);
        QFETCH(QString, event);
        QFETCH(int, aborts);
        // The script sends the readable ending, and the hook below swaps it on the way out. That
        // keeps the list usable for counting the expected acknowledgements.
        const QByteArray ending = frames.last();
        m_terminal->script(zvtBytes("06 01"), {.frames = frames});
        // Shared, because the hook is stored in the terminal and outlives this function if a check
        // returns early.
        const auto sinceEnding = std::make_shared<QElapsedTimer>();
        m_terminal->onTheWire = [sinceEnding, ending, garbled](const QByteArray &frame) {
            if (frame != ending)
                return frame;
            sinceEnding->start();
            return garbled;
        };
        connectClient(5s);
        QVERIFY(await(m_client->payment(1234)));
        QTRY_COMPARE_WITH_TIMEOUT(m_events, QStringList{event}, 4000);
        QVERIFY(sinceEnding->isValid());
        // The longest way is 150 ms between bytes plus 300 ms for the abort's answer. 1500 ms
        // leaves room for a slow machine and stays far below the 5 s limit.
        QVERIFY2(sinceEnding->elapsed() < 1500, qPrintable(QString::number(sinceEnding->elapsed())));
        QCOMPARE(m_terminal->count(zvtBytes("06 B0 00")), aborts);
        // Every frame of the terminal, the garbled ending too, acknowledged once.
        QTRY_COMPARE(m_terminal->count(zvtAck), zvtTerminalFrames(frames));
        m_terminal->clearScripts();
        // Without this, an ending with the same bytes would be garbled again in the command that
        // follows.
        m_terminal->onTheWire = {};
        QVERIFY(await(m_client->closeDay()).completed); // the terminal is free again
    }

    // The payment's refusal arrives garbled, so the client aborts what it cannot know to run; the
    // terminal has nothing to abort. Refused, the wait ends at once; acknowledged, after the answer
    // limit, in which the abort of a running payment would have come.
    void aGarbledAnswerAndNothingToAbortIsUnknown_data()
    {
        QTest::addColumn<QByteArray>("nothingToAbort");
        QTest::addColumn<QString>("event");
        QTest::addColumn<int>("withinMs");
        // Must end in less time than the answer limit of 300 ms, which shows that the refusal
        // itself ended the wait.
        QTest::newRow("abort refused") << zvtBytes("84 83 00")
                                       << QStringLiteral("unknown: Das Terminal hat die Zahlung nicht bestätigt und "
                                                         "meldet keine laufende Zahlung.")
                                       << 150;
        // Here the 300 ms answer limit has to run out first, so more time is allowed.
        QTest::newRow("abort acknowledged")
            << zvtAck << QStringLiteral("unknown: ") + TcpZvtService::timeoutMessage << 1000;
    }
    void aGarbledAnswerAndNothingToAbortIsUnknown()
    {
        QFETCH(QByteArray, nothingToAbort);
        QFETCH(QString, event);
        QFETCH(int, withinMs);
        m_terminal->refusePaymentWith = zvtBytes("84 83 00");
        m_terminal->nothingToAbortWith = nothingToAbort;
        // Lets the hook garble one refusal only. In the first row the answer to the abort has the
        // same bytes 84 83 00 and must arrive whole.
        auto garbled = std::make_shared<bool>(false);
        m_terminal->onTheWire = [garbled](const QByteArray &frame) {
            if (*garbled || frame != zvtBytes("84 83 00"))
                return frame;
            *garbled = true;
            return frame.mid(1); // its first byte lost
        };
        QElapsedTimer sinceAbort;
        const QObject scope;
        connect(m_terminal.get(), &ZvtTestTerminal::frameReceived, &scope, [&](const QByteArray &frame) {
            if (frame == zvtBytes("06 B0 00"))
                sinceAbort.start();
        });
        connectClient(5s);
        // The answer was unreadable, so the call reports the payment as running instead of failing
        // it.
        QVERIFY(await(m_client->payment(1234))); // not known to be refused: it may run
        QTRY_COMPARE_WITH_TIMEOUT(m_events, QStringList{event}, 3000);
        QVERIFY(sinceAbort.isValid());
        QVERIFY2(sinceAbort.elapsed() < withinMs, qPrintable(QString::number(sinceAbort.elapsed())));
        QVERIFY(m_terminal->approvedCents.isEmpty());
        // Both settings must go before the next payment, which is to be taken and paid normally.
        m_terminal->refusePaymentWith.clear();
        m_terminal->onTheWire = {};
        QVERIFY(await(m_client->payment(1234))); // the terminal is free again
        QTRY_COMPARE(m_events.size(), 2);
        QCOMPARE(m_events.last(), QStringLiteral("success"));
    }

    void strayBytesAreSkipped()
    {
        // None of these four bytes is 04, 06, 80 or 84, so they can be dropped without looking at
        // what follows.
        m_terminal->strayBytes = zvtBytes("DE AD BE EF");
        connectClient();
        QVERIFY(await(m_client->payment(1234)));
        QTRY_COMPARE(m_events, QStringList{QStringLiteral("success")});
        // A second payment shows that the reader is still in step after skipping noise in the
        // first.
        QVERIFY(await(m_client->payment(99)));
        QTRY_COMPARE(m_events.size(), 2);
        QCOMPARE(m_events.last(), QStringLiteral("success"));
        QCOMPARE(m_terminal->approvedCents, (QList<qint64>{1234, 99}));
    }

    void frameCutShortIsDropped()
    {
        // "06 1E 05 6C" declares five bytes and brings one; what follows comes after the inter-byte limit.
        m_terminal->script(zvtBytes("06 01"), {.frames = {zvtAck, zvtBytes("06 1E 05 6C"), zvtBytes("04 FF 01 0A"),
                                                          zvtBytes("04 0F 02 27 00"), zvtBytes("06 0F 00")},
                                               .gapMs = 400});
        connectClient();
        QVERIFY(await(m_client->payment(100)));
        // Five frames with gaps of 400 ms take at least 1.6 s, hence the longer wait.
        QTRY_COMPARE_WITH_TIMEOUT(m_events, QStringList{QStringLiteral("success")}, 5000);
        m_terminal->clearScripts();
        QVERIFY(await(m_client->payment(100)));
        QTRY_COMPARE(m_events.size(), 2);
        QCOMPARE(m_events.last(), QStringLiteral("success"));
    }

    void readsTheFrameStart_data()
    {
        QTest::addColumn<QByteArray>("buffer");
        // How many bytes at the front are to be dropped before a frame can begin.
        QTest::addColumn<int>("skipped");
        // Length of the frame after the skipped bytes, or 0 when there is no complete one yet.
        QTest::addColumn<int>("size");
        QTest::newRow("acknowledgement") << zvtBytes("80 00 00") << 0 << 3;
        QTest::newRow("stray bytes first") << zvtBytes("DE AD BE EF 06 0F 00") << 4 << 3;
        QTest::newRow("only stray bytes") << zvtBytes("DE AD BE EF") << 4 << 0;
        // Five data bytes declared, two present. Nothing is skipped, because the rest may still
        // arrive.
        QTest::newRow("incomplete") << zvtBytes("04 0F 05 27 00") << 0 << 0;
        // FF announces a length of two bytes, low byte first: 01 00 is one data byte. The frame is
        // 2 + 3 + 1 = 6 bytes, and the last 84 is left for the next scan.
        QTest::newRow("extended length") << zvtBytes("06 0F FF 01 00 00 84") << 0 << 6;
        QTest::newRow("refusal") << zvtBytes("84 83 00 80") << 0 << 3;
        // A stray byte that can start a frame, followed by a real frame: read from the real frame on.
        QTest::newRow("06 before a status") << zvtBytes("06 04 0F 02 27 00") << 1 << 5;
        // Read from the 04, the third byte 0F would declare 15 data bytes and the reader would
        // wait for them. The complete frame one byte further on wins.
        QTest::newRow("04 before a completion") << zvtBytes("04 06 0F 00") << 1 << 3;
        QTest::newRow("80 before a status") << zvtBytes("80 04 FF 01 0A") << 1 << 4;
        QTest::newRow("84 before a completion") << zvtBytes("84 06 0F 00") << 1 << 3;
        // 84 80 00 would itself be a complete answer. The fourth byte 00 shows the acknowledgement
        // 80 00 00 behind a stray 84.
        QTest::newRow("84 before an acknowledgement") << zvtBytes("84 80 00 00") << 1 << 3;
        QTest::newRow("84 before a refusal") << zvtBytes("84 84 83 00") << 1 << 3;
        QTest::newRow("84 before an acknowledgement and a status") << zvtBytes("84 80 00 00 04 FF 01 0A") << 1 << 3;
        // A lone byte that can start a frame is kept, since the next read may complete it.
        QTest::newRow("06 alone") << zvtBytes("06") << 0 << 0;
    }

    void readsTheFrameStart()
    {
        QFETCH(QByteArray, buffer);
        QFETCH(int, skipped);
        QFETCH(int, size);
        const zvt::FrameScan scan = zvt::scanFrame(buffer);
        QCOMPARE(int(scan.skipped), skipped);
        QCOMPARE(int(scan.frameSize), size);
    }

    void anAnswerThatMayHideAStrayByteWaitsForTheNextBytes()
    {
        // 84 80 00 is a refusal, or a stray 84 before 80 00 00: the next bytes tell, and without any it
        // stands as a refusal.
        QCOMPARE(int(zvt::scanFrame(zvtBytes("84 80 00")).frameSize), 0);
        // With false, the caller says that no more bytes are to be expected, which settles the
        // doubt.
        QCOMPARE(int(zvt::scanFrame(zvtBytes("84 80 00"), false).frameSize), 3);
        // The 04 after it does not continue an acknowledgement, so 84 80 00 is read as the
        // refusal. Compare 84 80 00 00 above, where one byte is skipped.
        QCOMPARE(int(zvt::scanFrame(zvtBytes("84 80 00 04 FF 01 0A")).frameSize), 3);
        // No waiting here: 83 cannot start a frame, so there is just one reading.
        QCOMPARE(int(zvt::scanFrame(zvtBytes("84 83 00")).frameSize), 3);
    }

    void readsTheFieldTable_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<std::optional<quint8>>("result");
        QTest::addColumn<std::optional<qint64>>("amount");
        // The tag at which reading stopped, or empty when the data was read to its end.
        QTest::addColumn<std::optional<quint8>>("unreadable");
        using R = std::optional<quint8>;
        using A = std::optional<qint64>;
        QTest::newRow("result and amount") << zvtBytes("27 00 04 00 00 00 00 12 34") << R(0) << A(1234) << R();
        // LLL is a length in three bytes with one digit in each low half: F0 F0 F2 is 002, so AA
        // BB is skipped and 27 05 is found. A wrong length would lose the result.
        QTest::newRow("track 3 is LLL") << zvtBytes("24 F0 F0 F2 AA BB 27 05") << R(5) << A() << R();
        QTest::newRow("chip data 2E is LLL") << zvtBytes("2E F0 F0 F1 AA 27 00") << R(0) << A() << R();
        QTest::newRow("offline data 92 is LLL") << zvtBytes("92 F0 F0 F1 AA 27 00") << R(0) << A() << R();
        // LL has two such digits: F0 F2 is a length of 2.
        QTest::newRow("EF id A7 is LL") << zvtBytes("A7 F0 F2 AA BB 27 00") << R(0) << A() << R();
        QTest::newRow("EF info AF is LLL") << zvtBytes("AF F0 F0 F1 AA 27 00") << R(0) << A() << R();
        QTest::newRow("CVV 3A is 2 bytes") << zvtBytes("3A 12 34 27 00") << R(0) << A() << R();
        QTest::newRow("password 3D is 3 bytes") << zvtBytes("3D 00 00 00 27 00") << R(0) << A() << R();
        // The two bytes after 87 have to be stepped over as its value before the amount's tag 04
        // can be recognised.
        QTest::newRow("receipt number after the result")
            << zvtBytes("27 00 87 00 42 04 00 00 00 00 00 01") << R(0) << A(1) << R();
        // Fields before the unknown one keep their values; those behind it are not guessed, so the
        // amount stays empty.
        QTest::newRow("unknown field stops") << zvtBytes("27 00 C7 01 04 00 00 00 00 00 01") << R(0) << A() << R(0xC7);
        // F0 F0 F9 declares nine bytes and one is there. A known tag with missing data is reported
        // as unreadable too.
        QTest::newRow("length cut short") << zvtBytes("27 00 24 F0 F0 F9 AA") << R(0) << A() << R(0x24);
    }

    void readsTheFieldTable()
    {
        QFETCH(QByteArray, data);
        QFETCH(std::optional<quint8>, result);
        QFETCH(std::optional<qint64>, amount);
        QFETCH(std::optional<quint8>, unreadable);
        const zvt::ResultFields fields = zvt::readResultFields(data);
        QCOMPARE(fields.result, result);
        QCOMPARE(fields.amountCents, amount);
        QCOMPARE(fields.unreadable, unreadable);
    }

    void statusFramesRenewThePaymentLimit()
    {
        // Each gap of 200 ms is below the 350 ms limit, but the sum is not. The payment succeeds
        // only if the frames in between start the limit afresh.
        m_terminal->script(zvtBytes("06 01"),
                           {.frames = {zvtAck, zvtBytes("04 FF 01 0A"), zvtBytes("04 FF 01 0B"),
                                       zvtBytes("04 FF 01 0C"), zvtBytes("04 0F 02 27 00"), zvtBytes("06 0F 00")},
                            .gapMs = 200});
        connectClient(350ms); // the whole payment takes 1 s
        QVERIFY(await(m_client->payment(100)));
        QTRY_COMPARE(m_events, QStringList{QStringLiteral("success")});
    }

    void abortEndsThePaymentOnlyWhenTheTerminalSaysSo_data()
    {
        QTest::addColumn<QList<QByteArray>>("abortAnswer");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QStringList>("events");
        QTest::newRow("cancelled") << QList<QByteArray>{zvtAck, zvtBytes("06 1E 01 6C")} << true
                                   << QStringList{QStringLiteral("cancelled")};
        QTest::newRow("completion crossing the abort")
            << QList<QByteArray>{zvtAck, zvtBytes("04 0F 02 27 00"), zvtBytes("06 0F 00")} << true
            << QStringList{QStringLiteral("success")};
        // cancel returns false and the payment runs on to its own ending.
        QTest::newRow("abort refused, card paid")
            << QList<QByteArray>{zvtBytes("84 83 00"), zvtBytes("04 0F 02 27 00"), zvtBytes("06 0F 00")} << false
            << QStringList{QStringLiteral("success")};
    }

    void abortEndsThePaymentOnlyWhenTheTerminalSaysSo()
    {
        QFETCH(QList<QByteArray>, abortAnswer);
        QFETCH(bool, accepted);
        QFETCH(QStringList, events);
        // The payment's script stops after an intermediate status, so whatever ends it has to come
        // from the answer to the abort.
        m_terminal->script(zvtBytes("06 01"), {.frames = {zvtAck, zvtBytes("04 FF 01 0A")}});
        m_terminal->script(zvtBytes("06 B0"), {.frames = abortAnswer, .gapMs = 50});
        connectClient();
        QVERIFY(await(m_client->payment(100)));
        // The return value says whether the terminal accepted the abort, not how the payment
        // ended. The second row is accepted and still succeeds.
        QCOMPARE(await(m_client->cancel()), accepted);
        QTRY_COMPARE(m_events, events);
        QCOMPARE(m_terminal->count(zvtBytes("06 B0 00")), 1);
    }

    void abortWithTheDefaultTerminal()
    {
        // Long enough that the payment is still undecided when the abort arrives.
        m_terminal->paymentDelayMs = 5000;
        connectClient();
        QVERIFY(await(m_client->payment(1)));
        QVERIFY(await(m_client->cancel()));
        QTRY_COMPARE(m_events, QStringList{QStringLiteral("cancelled")});
    }

    void commandsWaitForTheRunningPayment()
    {
        connectClient();
        QVERIFY(await(m_client->payment(250)));
        // Called while the payment is running. The client has to hold the command back until the
        // payment has ended.
        QVERIFY(await(m_client->closeDay()).completed);
        const QList<QByteArray> got = m_terminal->received;
        const qsizetype endOfDay = got.indexOf(zvtBytes("06 50 03 12 34 56"));
        // Rules out -1 for a missing command, and 0, which would put it ahead of the payment.
        QVERIFY(endOfDay > 0);
        // Written only after the payment's completion was acknowledged.
        QCOMPARE(got.mid(0, endOfDay).count(zvtAck), 4);
        QCOMPARE(m_events, QStringList{QStringLiteral("success")});
    }

    void closeWaitsForTheRunningCommand()
    {
        // The payment would take far longer than the test, so closing has to end it by an abort.
        m_terminal->paymentDelayMs = 5000;
        connectClient();
        QVERIFY(await(m_client->payment(100)));
        // A payment is aborted first, and the log-off goes only once the terminal ended it.
        await(m_client->close());
        QTRY_COMPARE(m_terminal->disconnections, 1);
        const QList<QByteArray> got = m_terminal->received;
        QCOMPARE(got.count(zvtBytes("06 B0 00")), 1);
        // The log-off is the last frame, after the acknowledgement of the terminal's abort.
        QCOMPARE(got.last(), zvtBytes("06 02 00"));
        QCOMPARE(m_events, QStringList{QStringLiteral("cancelled")});
    }

    void closeLogsOffOnce()
    {
        connectClient();
        await(m_client->close());
        QTRY_COMPARE(m_terminal->disconnections, 1);
        QCOMPARE(m_terminal->received, QList<QByteArray>{zvtBytes("06 02 00")});
        // The second close must find nothing left to do, so the number of received frames stays at
        // one.
        await(m_client->close());
        QCOMPARE(m_terminal->received.size(), 1);
        // The till shows this text as it is.
        QCOMPARE(failureOf(awaitFailure(m_client->payment(100))),
                 QStringLiteral("Keine Verbindung zum Kartenterminal."));
        QCOMPARE(m_events, QStringList()); // closing is no lost connection
    }

    void lostConnectionIsReported()
    {
        connectClient();
        QVERIFY(await(m_client->payment(100)));
        m_terminal->dropConnections();
        // The order matters: the till first learns what became of its payment and then that the
        // connection is gone.
        QTRY_COMPARE(
            m_events,
            (QStringList{QStringLiteral("unknown: Die Verbindung zum Terminal ist während der Zahlung abgebrochen."),
                         QStringLiteral("lost")}));
        QCOMPARE(failureOf(awaitFailure(m_client->closeDay())), TcpZvtService::notConnectedMessage);
    }

    void unreachableTerminalFailsToConnect()
    {
        // Read while the terminal still listens, so the client then tries a port where nobody
        // answers.
        const quint16 port = m_terminal->serverPort();
        m_terminal->close();
        m_client = TcpZvtService::create(QStringLiteral("127.0.0.1"), port, {}, options());
        // The text comes from the system and differs between platforms, so the test asks only that
        // there is one.
        QVERIFY(!failureOf(awaitFailure(m_client->connect())).isEmpty());
        // A client that did not connect gives the same message as one that lost its connection.
        QCOMPARE(failureOf(awaitFailure(m_client->payment(1))), TcpZvtService::notConnectedMessage);
    }

    void traceMasksThePassword()
    {
        // Just the three password bytes are masked. The length before them and the 08 behind them
        // stay readable in the trace.
        QCOMPARE(zvt::traceText(zvtBytes("06 00 04 12 34 56 08")), QStringLiteral("06 00 04 ** ** ** 08"));
        QCOMPARE(zvt::traceText(zvtBytes("06 50 03 12 34 56")), QStringLiteral("06 50 03 ** ** **"));
        // A payment carries no password, so its amount is written out in full.
        QCOMPARE(zvt::traceText(zvtBytes("06 01 07 04 00 00 00 00 00 01")),
                 QStringLiteral("06 01 07 04 00 00 00 00 00 01"));
    }
};

MORVANTIS_GUILESS_TEST(ZvtServiceTest)
#include "zvt_service_test.moc"
