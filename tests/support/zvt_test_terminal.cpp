#include "support/zvt_test_terminal.h"

#include <memory>
#include <optional>

#include <QHostAddress>
#include <QTcpSocket>

namespace zvt_double {

// The size of the frame at the start of `buffer`, or 0 while it is incomplete.
qsizetype frameSize(const QByteArray &buffer)
{
    if (buffer.size() < 3)
        return 0;
    const auto length = quint8(buffer.at(2));
    if (length != 0xFF)
        return buffer.size() >= 3 + length ? 3 + length : 0;
    if (buffer.size() < 5)
        return 0;
    const int extended = quint8(buffer.at(3)) | (quint8(buffer.at(4)) << 8);
    return buffer.size() >= 5 + extended ? 5 + extended : 0;
}

QByteArray frameData(const QByteArray &frame)
{
    return quint8(frame.at(2)) == 0xFF ? frame.mid(5) : frame.mid(3);
}

QByteArray statusWithResult(std::optional<QByteArray> amount)
{
    QByteArray data = QByteArray::fromHex("2700");
    if (amount)
        data += '\x04' + *amount;
    return ZvtTestTerminal::frame(0x04, 0x0F, data);
}

} // namespace zvt_double

ZvtTestTerminal::ZvtTestTerminal(QObject *parent)
    : QTcpServer(parent)
{
}

bool ZvtTestTerminal::listenOnLoopback(quint16 port)
{
    return listen(QHostAddress::LocalHost, port);
}

QByteArray ZvtTestTerminal::frame(quint8 cls, quint8 instruction, const QByteArray &data, bool extended)
{
    QByteArray bytes;
    bytes.append(char(cls));
    bytes.append(char(instruction));
    if (extended || data.size() > 254) {
        bytes.append(char(0xFF));
        bytes.append(char(data.size() & 0xFF));
        bytes.append(char((data.size() >> 8) & 0xFF));
    } else {
        bytes.append(char(data.size()));
    }
    return bytes + data;
}

QByteArray ZvtTestTerminal::hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

void ZvtTestTerminal::script(const QByteArray &command, ZvtTerminalScript script)
{
    m_scripts.insert(command.left(2), std::move(script));
}

void ZvtTestTerminal::clearScripts()
{
    m_scripts.clear();
}

int ZvtTestTerminal::count(const QByteArray &frame) const
{
    return int(received.count(frame));
}

void ZvtTestTerminal::dropConnections()
{
    for (const QPointer<QTcpSocket> &socket : std::as_const(m_sockets))
        if (socket)
            socket->abort();
}

void ZvtTestTerminal::incomingConnection(qintptr descriptor)
{
    auto *socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        socket->deleteLater();
        return;
    }
    ++connections;
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    m_sockets.append(socket);
    auto buffer = std::make_shared<QByteArray>();
    connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
        buffer->append(socket->readAll());
        while (const qsizetype size = zvt_double::frameSize(*buffer)) {
            const QByteArray frame = buffer->left(size);
            buffer->remove(0, size);
            received.append(frame);
            Q_EMIT frameReceived(frame);
            handleFrame(socket, frame);
        }
    });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket, buffer] {
        ++disconnections;
        garbage += *buffer;
        socket->deleteLater();
    });
}

void ZvtTestTerminal::handleFrame(QTcpSocket *socket, const QByteArray &frame)
{
    const auto cls = quint8(frame.at(0));
    if (cls == 0x80 || cls == 0x84)
        return; // the cash register acknowledging one of ours
    const auto scripted = m_scripts.constFind(frame.left(2));
    if (scripted != m_scripts.constEnd()) {
        play(socket, *scripted);
        return;
    }
    answerByDefault(socket, frame);
}

void ZvtTestTerminal::play(QTcpSocket *target, const ZvtTerminalScript &script)
{
    QList<QByteArray> writes;
    if (script.merged) {
        writes.append(script.frames.join());
    } else if (!script.cuts.isEmpty()) {
        const QByteArray all = script.frames.join();
        int start = 0;
        for (const int cut : script.cuts) {
            if (cut <= start || cut >= all.size())
                continue;
            writes.append(all.mid(start, cut - start));
            start = cut;
        }
        writes.append(all.mid(start));
    } else {
        writes = script.frames;
    }
    // Cut pieces need a moment between them to reach the reader as reads of their own.
    const int gap = script.gapMs > 0 ? script.gapMs : (script.cuts.isEmpty() ? 0 : 15);
    QPointer<QTcpSocket> socket = target;
    int at = script.delayMs;
    for (const QByteArray &bytes : std::as_const(writes)) {
        QTimer::singleShot(at, this, [socket, bytes] {
            if (socket && socket->state() == QAbstractSocket::ConnectedState) {
                socket->write(bytes);
                socket->flush();
            }
        });
        at += gap;
    }
}

void ZvtTestTerminal::answerByDefault(QTcpSocket *socket, const QByteArray &frame)
{
    const QByteArray command = frame.left(2);
    const QByteArray data = zvt_double::frameData(frame);
    const QByteArray ack = hex("80 00 00");
    const QByteArray completion = hex("06 0F 00");
    auto refuse = [this, socket] {
        play(socket, {.frames = {hex("84 83 00")}});
    };

    if (command == hex("06 00") || command == hex("06 20") || command == hex("06 50")) {
        if (data.left(3) != password) {
            refuse();
            return;
        }
        play(socket, {.frames = {ack, zvt_double::statusWithResult(std::nullopt), completion}});
    } else if (command == hex("06 01")) {
        if (m_pendingPayment || data.size() < 7 || data.at(0) != '\x04') {
            refuse();
            return;
        }
        const QByteArray amount = data.mid(1, 6);
        play(socket, {.frames = {ack, hex("04 FF 01 0A")}});
        auto *timer = new QTimer(this);
        timer->setSingleShot(true);
        m_pendingPayment = timer;
        QPointer<QTcpSocket> target = socket;
        connect(timer, &QTimer::timeout, this, [this, target, amount, completion, timer] {
            timer->deleteLater();
            if (target)
                play(target, {.frames = {zvt_double::statusWithResult(amount), completion}});
        });
        timer->start(paymentDelayMs);
    } else if (command == hex("06 B0")) {
        QList<QByteArray> frames{ack};
        if (m_pendingPayment) {
            m_pendingPayment->stop();
            m_pendingPayment->deleteLater();
            frames.append(hex("06 1E 01 6C"));
        }
        play(socket, {.frames = frames});
    } else if (command == hex("06 02")) {
        play(socket, {.frames = {ack}});
    } else {
        refuse();
    }
}
