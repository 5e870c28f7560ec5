#pragma once

// A ZVT card terminal on 127.0.0.1 for tests and the standalone backend. It reads the cash register's
// frames with a parser of its own (class, instruction, length byte or FF and two length bytes, low
// byte first), records every frame it got, and behaves like a terminal:
//
// - Each of its own frames (04 .., 06 ..) waits for the cash register's acknowledgement before the
//   next goes out; one missing for `acknowledgeLimitMs` is recorded in `faults` and ends what the
//   terminal was doing. Its answers (80 .., 84 ..) need none.
// - A command it acknowledged holds master rights until its completion is acknowledged; any command
//   but the Abort of a running payment in that time is a fault.
// - Registration: 80 00 00 and the completion 06 0F. Authorisation: 80 00 00, the intermediate status
//   04 FF "insert card", a card-reading phase of `paymentDelayMs` during which an Abort 06 B0 ends it
//   with 06 1E 01 6C; then 04 FF "please wait", the status 04 0F (fields before and after the result
//   27 00, the amount and the receipt number 87, fixed and variable lengths) and 06 0F. An Abort after
//   the card was read is refused with 84 83 00. Repeat Receipt: a print line and 06 0F. End-of-Day:
//   04 0F and 06 0F. Reversal 06 30 of an approved receipt number: 04 0F and 06 0F. Log-Off: 80 00 00.
// - With a script for a command (matched by its first two bytes): exactly the script's bytes.

#include <functional>
#include <memory>
#include <optional>

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QStringList>
#include <QTcpServer>
#include <QTimer>

class QTcpSocket;

// What the double writes after a command. The frames go out one after another, each in a write of its
// own, `gapMs` apart, each of its own frames after the acknowledgement of the one before; `chunks`
// instead cuts the bytes of all frames, taken together, at the given offsets (a chunk may end inside
// a frame or hold several), and `merged` writes them at once: both without waiting for
// acknowledgements (which are still expected). An empty `frames` answers nothing.
struct ZvtTerminalScript {
    QList<QByteArray> frames = {};
    QList<int> cuts = {}; // offsets into the concatenated frames; empty: one write per frame
    bool merged = false;  // all frames in one write
    int delayMs = 0;      // before the first byte
    int gapMs = 0;        // between writes
};

class ZvtTestTerminal : public QTcpServer {
    Q_OBJECT

public:
    explicit ZvtTestTerminal(QObject *parent = nullptr);
    ~ZvtTestTerminal() override;

    // Listens on 127.0.0.1; `port` 0 picks a free one.
    bool listenOnLoopback(quint16 port = 0);

    // A frame in ZVT form: class, instruction, length (FF and two bytes, low first, when `extended`
    // or longer than 254 bytes) and data.
    static QByteArray frame(quint8 cls, quint8 instruction, const QByteArray &data = {}, bool extended = false);
    // "06 1E 01 6C" → bytes; blanks are ignored.
    static QByteArray hex(const char *text);
    // The status 04 0F of an approved payment of `amount` (six BCD bytes) with `receipt`.
    static QByteArray approvalStatus(const QByteArray &amount, int receipt);

    // Replaces the reaction to commands that begin with `command` (two bytes, as 06 01).
    void script(const QByteArray &command, ZvtTerminalScript script);
    void clearScripts();

    // The card-reading phase of a payment.
    int paymentDelayMs = 4000;
    // Before a command is acknowledged (a slow terminal).
    int acknowledgeDelayMs = 0;
    // Acknowledges with 84 00 00 instead of 80 00 00, as some terminals do.
    bool acknowledgeWith84 = false;
    // How long each of its frames waits for the cash register's acknowledgement.
    int acknowledgeLimitMs = 3000;
    // After the approval's status was acknowledged: the completion, nothing at all, the connection
    // dropped, or the abort `abortAfterApproval` instead of the completion.
    enum class AfterApproval { complete, silence, drop, abort };
    AfterApproval afterApproval = AfterApproval::complete;
    QByteArray abortAfterApproval = hex("06 1E 01 6C");
    // Approves this many cents instead of the amount asked (its status and `approvedCents` say so).
    std::optional<qint64> approveCents;
    // Sends no status information with the approval: the card is charged, the completion 06 0F 00 alone
    // tells the cash register.
    bool approveWithoutStatus = false;
    // Sent instead of the approval once the card was read (e.g. 06 1E 00 or 06 1E 01 05).
    QByteArray declineWith;
    // Refuses every Abort with 84 83 00, as after the card was read.
    bool refuseAbort = false;
    // Answers a payment with this refusal instead of taking it (e.g. 84 83 00 of a busy terminal).
    QByteArray refusePaymentWith;
    // The answer to an Abort while no payment runs ("nothing to abort"); empty: its acknowledgement.
    QByteArray nothingToAbortWith;
    // Written as a write of its own before each of its frames.
    QByteArray strayBytes;
    // What goes on the line for each frame it sends, answers included: a test may put a stray byte
    // before a frame or inside it. The double itself goes on as if the frame had been sent as is.
    std::function<QByteArray(const QByteArray &frame)> onTheWire;
    // The password the default terminal expects with Registration, Repeat Receipt, End-of-Day and
    // Reversal; a command with another one is refused with 84 83 00 (function not possible).
    QByteArray password = QByteArray::fromHex("000000");

    // Every complete frame received, in order, acknowledgements included.
    QList<QByteArray> received;
    // Bytes that did not form a frame (a broken length) before the connection ended.
    QByteArray garbage;
    int connections = 0;
    int disconnections = 0;
    // Payments approved (cents), and those reversed since.
    QList<qint64> approvedCents;
    QList<qint64> reversedCents;
    // Where the cash register broke the protocol: missing acknowledgements, commands while the
    // terminal held master rights.
    QStringList faults;

    // How many received frames equal `frame`.
    int count(const QByteArray &frame) const;
    // Drops the connection from the terminal's side.
    void dropConnections();

Q_SIGNALS:
    void frameReceived(const QByteArray &frame);

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    struct Link;
    struct Outgoing;
    void handleFrame(const std::shared_ptr<Link> &link, const QByteArray &frame);
    void play(const std::shared_ptr<Link> &link, const ZvtTerminalScript &script);
    void answerByDefault(const std::shared_ptr<Link> &link, const QByteArray &frame);
    void enqueue(const std::shared_ptr<Link> &link, Outgoing item);
    void pump(const std::shared_ptr<Link> &link);
    void acknowledged(const std::shared_ptr<Link> &link);
    void cardRead(const std::shared_ptr<Link> &link);

    QMap<QByteArray, ZvtTerminalScript> m_scripts;
    QList<std::shared_ptr<Link>> m_links;
};
