// How a payment of 12,34 € at the terminal ends, decided without a socket: each row is a sequence of
// what the client reads or does, and what each step makes it do and tell the till.

#include <QTest>

#include "features/pos/blocs/zvt_frames.h"
#include "features/pos/blocs/zvt_payment_ending.h"
#include "support/test_main.h"

using namespace pos;

namespace {

using Kind = ZvtPaymentEnding::Event::Kind;

// Spaces are for reading only: "27 05" gives two bytes. Empty text gives an empty array, which is
// how a bare "done" or "abort" becomes a frame without data.
QByteArray endingHex(const QString &text)
{
    return QByteArray::fromHex(text.toLatin1().replace(' ', QByteArray()));
}

// One step written as the client meets it: "taken", "heard", "status <data>", "frame", "done <data>",
// "abort <data>", "garbled", "garbled waited", "abort sent", "abort acknowledged", "abort refused",
// "timeout", "timeout offline", "lost".
ZvtPaymentEnding::Event endingEvent(const QString &step)
{
    const QString word = step.section(u' ', 0, 0);
    // Decoded for each step, but used by "status", "done" and an "abort" with a code. For steps
    // such as "garbled waited" the result means nothing and no branch reads it.
    const QByteArray data = endingHex(step.section(u' ', 1));
    if (word == u"taken")
        return {.kind = Kind::taken};
    if (word == u"heard")
        return {.kind = Kind::heard};
    if (word == u"status")
        return {.kind = Kind::status, .data = zvt::frame(0x04, 0x0F, data)};
    if (word == u"frame")
        return {.kind = Kind::otherFrame, .data = zvt::frame(0x04, 0xFF, endingHex(QStringLiteral("0A")))};
    if (word == u"done")
        return {.kind = Kind::completion, .data = zvt::frame(0x06, 0x0F, data)};
    // The three worded abort steps are compared whole and must stand before the plain "abort"
    // below, which would otherwise take them for an abort by the terminal.
    if (step == u"abort sent")
        return {.kind = Kind::abortSent};
    if (step == u"abort acknowledged")
        return {.kind = Kind::abortAnswered, .data = zvt::frame(0x80, 0x00), .acknowledged = true};
    if (step == u"abort refused")
        return {.kind = Kind::abortAnswered, .data = zvt::frame(0x84, 0x83), .acknowledged = false};
    if (word == u"abort")
        return {.kind = Kind::abort, .data = zvt::frame(0x06, 0x1E, data)};
    if (word == u"garbled")
        return {.kind = Kind::garbled, .waited = step.endsWith(u"waited")};
    if (word == u"timeout")
        return {.kind = Kind::timeout, .connected = !step.endsWith(u"offline")};
    if (word == u"lost")
        return {.kind = Kind::connectionLost};
    // Ends the test program, so a misspelt step in a row cannot pass as something else. It also
    // means that no return is needed here.
    qFatal("unknown step %s", qPrintable(step));
}

// What a step made the client do and tell, in the order it does it: "ack" (the garbled frame), "abort",
// the limit ("limit", "inter-byte", "answer", "now"), "approved", then the till's ending.
QString endingEffects(const ZvtPaymentEnding &state, const ZvtPaymentEnding::Effects &effects)
{
    using Timer = ZvtPaymentEnding::Timer;
    using Outcome = ZvtPaymentEnding::Outcome;
    // The order of the words is fixed by this function, not by the effects, which are a set of
    // flags and values. Expected texts must follow it, as in "ack abort answer".
    QStringList done;
    if (effects.acknowledgeGarbled)
        done << QStringLiteral("ack");
    if (effects.sendAbort)
        done << QStringLiteral("abort");
    switch (effects.timer) {
    // Leaves no word. A step that keeps the timer and has no other effect therefore reads as an
    // empty string.
    case Timer::keep:
        break;
    case Timer::completionLimit:
        done << QStringLiteral("limit");
        break;
    case Timer::interByteLimit:
        done << QStringLiteral("inter-byte");
        break;
    case Timer::answerLimit:
        done << QStringLiteral("answer");
        break;
    case Timer::now:
        done << QStringLiteral("now");
        break;
    }
    if (effects.approved)
        done << QStringLiteral("approved");
    switch (effects.outcome) {
    case Outcome::running:
        break;
    case Outcome::success:
        done << QStringLiteral("success");
        break;
    case Outcome::failed:
        done << QStringLiteral("failed: ") + effects.message;
        break;
    case Outcome::cancelled:
        done << QStringLiteral("cancelled");
        break;
    case Outcome::unknown:
        done << QStringLiteral("unknown: ") + effects.message;
        break;
    // Amount and receipt come from the state, because the effects supply just the message here.
    // The state passed in must be the one after the step.
    case Outcome::otherAmount:
        done << QStringLiteral("other %1 (receipt %2): ")
                        .arg(state.amountCents.value_or(0))
                        .arg(state.receiptNumber ? QString::number(*state.receiptNumber) : QStringLiteral("none")) +
                    effects.message;
        break;
    case Outcome::approvedWithoutCompletion:
        done << QStringLiteral("approved without completion");
        break;
    }
    return done.join(u' ');
}

// Statuses of the payment: result 00 for 12,34 € with receipt number 7, result 00 for 15,00 € with
// receipt number 8, result 05 (declined).
const QString approvedStatus = QStringLiteral("status 27 00 04 00 00 00 00 12 34 87 00 07");
// Tag 04 is followed by six BCD bytes: 00 00 00 00 15 00 reads as 1500 cents. Tag 87 is followed
// by two, so 00 08 is receipt 8.
const QString otherAmountStatus = QStringLiteral("status 27 00 04 00 00 00 00 15 00 87 00 08");
const QString declinedStatus = QStringLiteral("status 27 05");

// Views let a row mix plain literals with QString constants. They are copied into owned strings
// here, since the test data outlives the call that lists them.
QStringList endingTexts(std::initializer_list<QAnyStringView> texts)
{
    QStringList list;
    for (QAnyStringView text : texts)
        list << text.toString();
    return list;
}

} // namespace

// Tests the decisions alone: each row feeds its events one by one through
// ZvtPaymentEnding::reduce, carrying the state forward, and compares the text of the effects after
// each step. Timers, too, are just events here, so no row has to wait.
class ZvtPaymentEndingTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void everyEndingOfAPayment_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("effects"); // one a step
        // The receipt number in the state after the last step. It is empty unless the payment was
        // approved for the asked amount with a number.
        QTest::addColumn<std::optional<qint64>>("approvalReceipt");

        // Taken from the class's own constants, so rewording them does not break the rows.
        // Messages spelt out in the rows are checked word for word.
        const QString garbled = QStringLiteral("unknown: ") + ZvtPaymentEnding::garbledMessage;
        const QString timedOut = QStringLiteral("unknown: ") + ZvtPaymentEnding::timeoutMessage;
        const QString declined = QStringLiteral("failed: Die Karte wurde abgelehnt.");
        const std::optional<qint64> none;
        const QString ackGarbled = QStringLiteral("ack ") + garbled;
        const QString connectionLost = QStringLiteral("unknown: ") + ZvtPaymentEnding::connectionLostMessage;
        // `effects` needs one entry per step, with "" for a step without effect. A row with too
        // few or too many fails on the length.
        const auto rows = [](const char *name, std::initializer_list<QAnyStringView> steps,
                             std::initializer_list<QAnyStringView> effects, std::optional<qint64> receipt) {
            QTest::newRow(name) << endingTexts(steps) << endingTexts(effects) << receipt;
        };

        // Approved.
        rows("approved", {"taken", "frame", approvedStatus, "done"}, {"", "limit", "limit approved", "success"}, 7);
        // The result may come in the completion itself. No status went before, so there is no
        // "approved" effect, yet receipt 9 is kept.
        rows("approved in the completion alone", {"taken", "done 27 00 04 00 00 00 00 12 34 87 00 09"}, {"", "success"},
             9);
        // After an approval the limit ends the payment at once: no "abort" appears, unlike a
        // timeout without any result.
        rows("approved, completion lost at the limit", {"taken", approvedStatus, "timeout"},
             {"", "limit approved", "approved without completion"}, 7);
        rows("approved, connection lost", {"taken", approvedStatus, "lost"},
             {"", "limit approved", "approved without completion"}, 7);
        // The two messages contradict each other, so the ending is unknown rather than cancelled.
        // The approval's receipt number stays in the state.
        rows("approved, then aborted by the terminal", {"taken", approvedStatus, "abort 6C"},
             {"", "limit approved",
              "unknown: Das Terminal hat die Zahlung über 12,34 € genehmigt. Danach hat es die Zahlung abgebrochen."},
             7);

        // Declined or cancelled.
        rows("declined in the status", {"taken", declinedStatus, "done"}, {"", "limit", declined}, none);
        rows("declined by an abort with its code", {"taken", "abort 05"}, {"", declined}, none);
        rows("invalid card", {"taken", "abort 0E"}, {"", "failed: Die Karte ist nicht gültig."}, none);
        rows("cancelled at the terminal", {"taken", "abort 6C"}, {"", "cancelled"}, none);
        // An abort without a code still says that the payment ended, so it counts as failed. A
        // completion without a result, in the next row, is unknown.
        rows("aborted without a code", {"taken", "abort"}, {"", "failed: Unbekannter Fehler."}, none);
        rows("completed without a result", {"taken", "done"},
             {"", "unknown: Das Terminal hat die Zahlung ohne Ergebnis abgeschlossen."}, none);
        // FE cannot be read, so the status may have held anything. The later result 00 in the
        // completion does not make up for it.
        rows("a status with an unknown field", {"taken", "status FE 01", "done 27 00"},
             {"", "limit", "unknown: Unbekannter Fehler."}, none);

        // Another amount.
        rows("another amount approved", {"taken", otherAmountStatus, "done"},
             {"", "limit", "other 1500 (receipt 8): Das Terminal hat 15,00 € genehmigt statt 12,34 €."}, none);
        // Without the completion, the other amount is reported as unknown. The receipt column is
        // empty in both rows, although the status carried number 8.
        rows("another amount, connection lost", {"taken", otherAmountStatus, "lost"},
             {"", "limit", "unknown: Das Terminal hat 15,00 € genehmigt statt 12,34 €."}, none);

        // Garbled before the result.
        rows("garbled, then no result", {"taken", "garbled", "done"}, {"", "inter-byte", garbled}, none);
        // An approval read after garbled bytes stands. A decline read after them, in the next row,
        // does not: that payment ends as unknown.
        rows("garbled, then approved", {"taken", "garbled", approvedStatus, "done"},
             {"", "inter-byte", "limit approved", "success"}, 7);
        rows("garbled, then declined", {"taken", "garbled", declinedStatus, "done"},
             {"", "inter-byte", "limit", garbled}, none);
        rows("garbled, then an abort with its code stands", {"taken", "garbled", "abort 05"},
             {"", "inter-byte", declined}, none);
        // When the inter-byte limit runs out without a result, one step acknowledges the garbled
        // bytes, sends the abort and starts the answer limit.
        rows("garbled, then silence: acknowledged and aborted", {"taken", "garbled", "timeout", "abort 6C"},
             {"", "inter-byte", "ack abort answer", "cancelled"}, none);
        // The second garbled read leaves the running limit alone, so repeated noise cannot prolong
        // the wait.
        rows("garbled twice waits one limit", {"taken", "garbled", "garbled"}, {"", "inter-byte", ""}, none);
        rows("garbled after waiting ends at once", {"taken", "garbled waited"}, {"", "now"}, none);
        // Before the payment is taken, garbled bytes start no limit, but they are remembered: the
        // later completion without a result ends with the garbled message.
        rows("garbled before it was taken", {"garbled", "taken", "done"}, {"", "", garbled}, none);

        // Garbled after the result: the ending came, garbled.
        rows("declined, ending garbled", {"taken", declinedStatus, "garbled", "timeout"},
             {"", "limit", "inter-byte", ackGarbled}, none);
        rows("approved, ending garbled", {"taken", approvedStatus, "garbled", "timeout"},
             {"", "limit approved", "inter-byte", "ack approved without completion"}, 7);

        // A status after the result.
        rows("approved, a status after it", {"taken", approvedStatus, "status 27 00", "timeout"},
             {"", "limit approved", "inter-byte", "approved without completion"}, 7);
        // The abort's code stands although the status after the result made the payment garbled.
        rows("declined, a status after it, then aborted",
             {"taken", declinedStatus, "status 27 00", "timeout", "abort 05"},
             {"", "limit", "inter-byte", "abort answer", declined}, none);

        // Timeouts.
        rows("silent past the limit: aborted, then silent", {"taken", "timeout", "timeout"},
             {"", "abort answer", timedOut}, none);
        // No abort is tried without a connection, so the payment ends at this first timeout
        // instead of the second.
        rows("silent, the connection gone", {"taken", "timeout offline"}, {"", timedOut}, none);
        // The abort is a request, not an ending: an approval that still arrives is taken as usual.
        rows("silent, aborted, approved after all", {"taken", "timeout", approvedStatus, "done"},
             {"", "abort answer", "limit approved", "success"}, 7);
        rows("connection lost before any result", {"taken", "lost"}, {"", connectionLost}, none);

        // The acknowledgement came late: the client aborted the payment at once.
        rows("late acknowledgement, then cancelled", {"abort sent", "abort acknowledged", "abort 6C"},
             {"", "", "cancelled"}, none);
        rows("late acknowledgement, then approved", {"abort sent", "abort acknowledged", approvedStatus, "done"},
             {"", "", "limit approved", "success"}, 7);
        // Nothing was heard from the payment and the terminal has nothing to abort, so waiting
        // longer would bring nothing and the payment ends here.
        rows("nothing to abort", {"abort sent", "abort refused"},
             {"", "unknown: Das Terminal hat die Zahlung nicht bestätigt und meldet keine laufende Zahlung."}, none);
        // "heard" shows that the terminal did take the payment. The refused abort then ends
        // nothing, and the terminal's own ending decides.
        rows("the payment's own answer came first", {"abort sent", "heard", "abort refused", "abort 6C"},
             {"", "", "", "cancelled"}, none);
        // The garbled bytes may have been the payment's answer, so the acknowledged abort starts
        // the answer limit. Without them, two rows above, it starts none.
        rows("acknowledgement garbled: the abort's answer", {"garbled", "abort sent", "abort acknowledged", "timeout"},
             {"", "", "answer", timedOut}, none);

        // Nothing after the ending counts.
        rows("after the ending", {"taken", "done 27 00", "garbled", otherAmountStatus, "timeout"},
             {"", "success", "", "", ""}, none);
    }
    void everyEndingOfAPayment()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, effects);
        QFETCH(std::optional<qint64>, approvalReceipt);
        // The rows' texts depend on this amount: 1234 cents is the 12,34 € that approvedStatus
        // confirms.
        ZvtPaymentEnding state = ZvtPaymentEnding::forPayment(1234);
        QStringList happened;
        for (const QString &step : std::as_const(steps)) {
            const ZvtPaymentEnding::Step next = ZvtPaymentEnding::reduce(state, endingEvent(step));
            // The state moves on before the effects are written, so that an "other" ending shows
            // the amount and receipt read by now.
            state = next.state;
            happened << endingEffects(state, next.effects);
        }
        // Compared as a whole list, so a failure names the first step that differs.
        QCOMPARE(happened, effects);
        QCOMPARE(state.approvalReceipt, approvalReceipt);
    }

    // A command that is no payment only gathers what its statuses said: nothing approves, and its limits
    // and ending are the client's.
    void aCommandThatIsNoPaymentOnlyReadsItsStatuses()
    {
        ZvtPaymentEnding state = ZvtPaymentEnding::forCommand();
        // The same kinds of steps would give a payment an approval, a shortened limit and an
        // ending. Here they must leave the outcome running throughout.
        for (const QString &step :
             {QStringLiteral("taken"), QStringLiteral("status 27 00 04 00 00 00 00 12 34"), QStringLiteral("garbled"),
              QStringLiteral("status 27 00"), QStringLiteral("timeout")}) {
            const ZvtPaymentEnding::Step next = ZvtPaymentEnding::reduce(state, endingEvent(step));
            state = next.state;
            QVERIFY(!next.effects.approved);
            QCOMPARE(next.effects.outcome, ZvtPaymentEnding::Outcome::running);
            QVERIFY(!next.effects.sendAbort);
        }
        QCOMPARE(state.result, std::optional<quint8>(0x00));
        // The second status carried no amount, and the one read from the first is kept.
        QCOMPARE(state.amountCents, std::optional<qint64>(1234));
        QVERIFY(!state.garbled);
    }
};

MORVANTIS_GUILESS_TEST(ZvtPaymentEndingTest)
#include "zvt_payment_ending_test.moc"
