#pragma once

// A ZVT card terminal on 127.0.0.1 for tests and the standalone backend. It reads the cash register's
// frames with a parser of its own (class, instruction, length byte or FF and two length bytes, low
// byte first), records every frame it got, and answers:
//
// - by default as a well-behaved terminal: every command is acknowledged with 80 00 00; Registration,
//   Repeat Receipt and End-of-Day then send a status 04 0F (result 00) and the completion 06 0F;
//   an Authorisation sends the intermediate status 04 FF and, after `paymentDelay`, the status 04 0F
//   (result 00 and the amount asked for) and 06 0F, unless an Abort 06 B0 came first, which ends it
//   with 06 1E 01 6C; Log-Off is only acknowledged.
// - with a script for a command (matched by its first two bytes): exactly the script's bytes, split
//   into chunks where asked, or nothing at all.
//
// Its own frames are never repeated when the cash register does not acknowledge them.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QTcpServer>
#include <QTimer>

class QTcpSocket;

// What the double writes after a command. The frames go out one after another, each in a write of its
// own, `gapMs` apart; `chunks` instead cuts the bytes of all frames, taken together, at the given
// offsets (a chunk may end inside a frame or hold several). An empty `frames` answers nothing.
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

    // Listens on 127.0.0.1; `port` 0 picks a free one.
    bool listenOnLoopback(quint16 port = 0);

    // A frame in ZVT form: class, instruction, length (FF and two bytes, low first, when `extended`
    // or longer than 254 bytes) and data.
    static QByteArray frame(quint8 cls, quint8 instruction, const QByteArray &data = {}, bool extended = false);
    // "06 1E 01 6C" → bytes; blanks are ignored.
    static QByteArray hex(const char *text);

    // Replaces the reaction to commands that begin with `command` (two bytes, as 06 01).
    void script(const QByteArray &command, ZvtTerminalScript script);
    void clearScripts();

    int paymentDelayMs = 4000;
    // The password the default terminal expects with Registration, Repeat Receipt and End-of-Day; a
    // command with another one is refused with 84 83 00 (function not possible).
    QByteArray password = QByteArray::fromHex("000000");

    // Every complete frame received, in order, acknowledgements included.
    QList<QByteArray> received;
    // Bytes that did not form a frame (a broken length) before the connection ended.
    QByteArray garbage;
    int connections = 0;
    int disconnections = 0;

    // How many received frames equal `frame`.
    int count(const QByteArray &frame) const;
    // Drops the connection from the terminal's side.
    void dropConnections();

Q_SIGNALS:
    void frameReceived(const QByteArray &frame);

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    void handleFrame(QTcpSocket *socket, const QByteArray &frame);
    void play(QTcpSocket *socket, const ZvtTerminalScript &script);
    void answerByDefault(QTcpSocket *socket, const QByteArray &frame);

    QMap<QByteArray, ZvtTerminalScript> m_scripts;
    QList<QPointer<QTcpSocket>> m_sockets;
    QPointer<QTimer> m_pendingPayment; // the default Authorisation waiting for its card
};
