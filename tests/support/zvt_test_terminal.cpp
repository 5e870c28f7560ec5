/*
 * Plays the card terminal's end of a TCP connection, so that tests can drive a cash register
 * against it. Bytes read from a socket gather in that connection's Link until a whole frame is
 * there; the frame is recorded and then taken as an acknowledgement, answered from a script, or
 * answered by built-in behaviour. Answers pass through the link's queue, which writes one item at
 * a time and holds the next back until the register has acknowledged a frame that needs it. Master
 * rights and payment state change in callbacks attached to queued items, so they follow what was
 * really sent and acknowledged.
 */
#include "support/zvt_test_terminal.h"

#include <functional>
#include <optional>

#include <QHostAddress>
#include <QTcpSocket>

namespace zvt_double {

// The size of the frame at the start of `buffer`, or 0 while it is incomplete.
qsizetype frameSize(const QByteArray &buffer)
{
    if (buffer.size() < 3)
        return 0;
    // The third byte counts the data behind the three-byte header: 06 0F 00 is complete at three
    // bytes, while 06 00 03 needs six.
    const auto length = quint8(buffer.at(2));
    if (length != 0xFF)
        return buffer.size() >= 3 + length ? 3 + length : 0;
    if (buffer.size() < 5)
        return 0;
    // The marker FF is followed by two length bytes, low byte first: FF 2C 01 means 300 bytes of
    // data, so the frame ends after 305.
    const int extended = quint8(buffer.at(3)) | (quint8(buffer.at(4)) << 8);
    return buffer.size() >= 5 + extended ? 5 + extended : 0;
}

// Expects a whole frame, as frameSize cuts it: the length marker is read without a check of the
// size.
QByteArray frameData(const QByteArray &frame)
{
    return quint8(frame.at(2)) == 0xFF ? frame.mid(5) : frame.mid(3);
}

// The terminal's own frames wait for an acknowledgement; its answers do not, nor do broken frames
// (a test's line noise).
bool needsAcknowledgement(const QByteArray &bytes)
{
    // The size must match exactly, so a cut frame, or two frames joined into one write, does not
    // count as a frame of the terminal's own.
    return !bytes.isEmpty() && (bytes.at(0) == '\x04' || bytes.at(0) == '\x06') && frameSize(bytes) == bytes.size();
}

QString hexText(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

// Each half byte is one decimal digit: 00 00 00 00 12 50 reads as 1250. A digit above 9 makes the
// conversion fail, which gives 0.
qint64 bcdValue(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex()).toLongLong();
}

// A variable-length field: BMP, length digits F0 .. F9 (two or three), value.
QByteArray variableField(quint8 bmp, int digits, const QByteArray &value)
{
    QByteArray field(1, char(bmp));
    // Eight bytes with two digits give "08", sent as F0 F8. A length with more digits than
    // `digits` is not shortened, so the caller picks a count that fits.
    const QByteArray length = QByteArray::number(value.size()).rightJustified(digits, '0');
    for (const char digit : length)
        field.append(char(0xF0 | (digit - '0')));
    return field + value;
}

} // namespace zvt_double

// One step in a link's queue; pump takes it out and decides from these fields when it is written
// and what has to happen before the next one.
struct ZvtTestTerminal::Outgoing {
    QByteArray bytes;
    int delayMs = 0;
    bool raw = false;                // written as is, no acknowledgement awaited (chunks, stray bytes)
    bool drop = false;               // the connection is dropped instead
    std::function<void()> then = {}; // once written and, for its own frames, acknowledged
};

// The state of one connection. m_links holds the lasting reference; callbacks keep weak ones, so a
// late timer or answer finds nothing once the connection is gone.
struct ZvtTestTerminal::Link {
    QPointer<QTcpSocket> socket;
    QByteArray buffer;
    QList<Outgoing> queue;
    bool busy = false; // an item waits for its delay or its acknowledgement
    // The frame last written that the register still has to acknowledge; kept whole because its
    // `then` runs only at that point.
    std::optional<Outgoing> awaiting;
    QTimer acknowledgeTimer;
    QTimer cardTimer;
    enum class Master { none, payment, other } master = Master::none;
    // A payment moves from left to right through these and back to none; an abort is honoured only
    // in the two middle states before authorising.
    enum class Payment { none, pendingAcknowledgement, reading, authorising } payment = Payment::none;
    bool abortRequested = false;
    QByteArray amount;
    QMap<int, qint64> approvals; // receipt number → cents, not reversed yet
    // Counts per connection, like the approvals: a payment can be reversed only over the
    // connection that made it.
    int nextReceipt = 17;
};

ZvtTestTerminal::ZvtTestTerminal(QObject *parent)
    : QTcpServer(parent)
{
}

ZvtTestTerminal::~ZvtTestTerminal()
{
    // The sockets are children of this object and are deleted after its members. Cutting their
    // signals first keeps the disconnected handler from running on members that no longer exist.
    for (const std::shared_ptr<Link> &link : std::as_const(m_links)) {
        link->acknowledgeTimer.stop();
        link->cardTimer.stop();
        if (link->socket)
            link->socket->disconnect(this);
    }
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
    // 255 as a short length would read as the marker of the long form, so that form starts there.
    // `extended` forces it for shorter data too, to test a reader on both.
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

QByteArray ZvtTestTerminal::approvalStatus(const QByteArray &amount, int receipt)
{
    using zvt_double::variableField;
    QByteArray data;
    // Before the result: trace number, time, date, masked PAN (LL), track 3 (LLL), chip data (LLL).
    data += hex("0B 00 01 23") + hex("0C 12 30 45") + hex("0D 12 15");
    data += variableField(0x22, 2, hex("67 99 99 FF FF FF 12 34"));
    data += variableField(0x24, 3, hex("00 00 00"));
    data += variableField(0x2E, 3, hex("11 22 33 44"));
    data += hex("27 00");
    data += '\x04' + amount;
    // Receipt 17 becomes "0017" and so the two bytes 00 17, the form in which a reversal names it
    // again.
    data += hex("87") + QByteArray::fromHex(QByteArray::number(receipt).rightJustified(4, '0'));
    // After it: card type, terminal id, contract number, AID, offline chip data (LLL), chip EF id
    // (LL), EF info (LLL), card name (LL), currency.
    data += hex("8A 05") + hex("29 52 50 00 01") + "\x2A" + QByteArray("000000012345678");
    data += hex("3B 41 30 30 30 30 30 30 30");
    data += variableField(0x92, 3, hex("01 02 03"));
    data += variableField(0xA7, 2, hex("A0 00"));
    data += variableField(0xAF, 3, hex("DF 01 02"));
    data += variableField(0x8B, 2, QByteArray("Girocard"));
    data += hex("49 09 78");
    return frame(0x04, 0x0F, data);
}

void ZvtTestTerminal::script(const QByteArray &command, ZvtTerminalScript script)
{
    // Keyed by the two command bytes alone, whatever data follows. A script answers each such
    // command until it is replaced or clearScripts is called.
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
    for (const std::shared_ptr<Link> &link : std::as_const(m_links))
        if (link->socket)
            link->socket->abort();
}

void ZvtTestTerminal::incomingConnection(qintptr descriptor)
{
    auto *socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        socket->deleteLater();
        return;
    }
    ++connections;
    // Without this, small writes could be held back and joined, and pieces meant to arrive
    // separately would reach the reader as one.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    auto link = std::make_shared<Link>();
    link->socket = socket;
    link->acknowledgeTimer.setSingleShot(true);
    link->cardTimer.setSingleShot(true);
    m_links.append(link);
    // The timers belong to the Link: a handler holding a shared pointer would keep its own link
    // alive for good.
    const std::weak_ptr<Link> weak = link;
    connect(&link->acknowledgeTimer, &QTimer::timeout, this, [this, weak] {
        const std::shared_ptr<Link> link = weak.lock();
        if (!link || !link->awaiting)
            return;
        // A terminal gives up what it was doing when the cash register does not acknowledge.
        faults << QStringLiteral("no acknowledgement of ") + zvt_double::hexText(link->awaiting->bytes);
        // The unacknowledged frame's `then` will never run, so the rights and payment state it
        // would have given back are reset here; otherwise later commands would all count as
        // faults.
        link->awaiting.reset();
        link->queue.clear();
        link->busy = false;
        link->cardTimer.stop();
        link->master = Link::Master::none;
        link->payment = Link::Payment::none;
    });
    connect(&link->cardTimer, &QTimer::timeout, this, [this, weak] {
        if (const std::shared_ptr<Link> link = weak.lock())
            cardRead(link);
    });
    connect(socket, &QTcpSocket::readyRead, this, [this, weak] {
        const std::shared_ptr<Link> link = weak.lock();
        if (!link || !link->socket)
            return;
        link->buffer.append(link->socket->readAll());
        // One read may bring several frames or part of one. Whole frames are handled in order, and
        // a remainder stays in the buffer for the next read.
        while (const qsizetype size = zvt_double::frameSize(link->buffer)) {
            const QByteArray frame = link->buffer.left(size);
            link->buffer.remove(0, size);
            received.append(frame);
            Q_EMIT frameReceived(frame);
            handleFrame(link, frame);
        }
    });
    connect(socket, &QTcpSocket::disconnected, this, [this, weak, socket] {
        ++disconnections;
        if (const std::shared_ptr<Link> link = weak.lock()) {
            // What is left never became a whole frame; tests can look at it here.
            garbage += link->buffer;
            link->acknowledgeTimer.stop();
            link->cardTimer.stop();
            link->queue.clear();
            m_links.removeAll(link);
        }
        socket->deleteLater();
    });
}

// With an idle link and no delay the item is written before this returns, and its `then` may
// already have run.
void ZvtTestTerminal::enqueue(const std::shared_ptr<Link> &link, Outgoing item)
{
    link->queue.append(std::move(item));
    pump(link);
}

void ZvtTestTerminal::pump(const std::shared_ptr<Link> &link)
{
    if (link->busy || link->queue.isEmpty())
        return;
    link->busy = true;
    const Outgoing item = link->queue.takeFirst();
    const std::weak_ptr<Link> weak = link;
    auto send = [this, weak, item] {
        const std::shared_ptr<Link> link = weak.lock();
        if (!link || !link->socket || link->socket->state() != QAbstractSocket::ConnectedState)
            return;
        if (item.drop) {
            link->queue.clear();
            link->socket->abort();
            return;
        }
        // Judged on the bytes before onTheWire changes them, so a frame altered on its way out
        // still waits for an acknowledgement.
        const bool own = !item.raw && zvt_double::needsAcknowledgement(item.bytes);
        if (own && !strayBytes.isEmpty()) {
            link->socket->write(strayBytes);
            link->socket->flush();
        }
        link->socket->write(onTheWire && !item.raw ? onTheWire(item.bytes) : item.bytes);
        link->socket->flush();
        // The link stays busy here, which holds the rest of the queue until acknowledged() or the
        // acknowledge timer frees it.
        if (own) {
            link->awaiting = item;
            link->acknowledgeTimer.start(acknowledgeLimitMs);
            return;
        }
        // Freed before `then` runs, so that what the callback queues can go out at once.
        link->busy = false;
        if (item.then)
            item.then();
        pump(link);
    };
    if (item.delayMs > 0 || (!strayBytes.isEmpty() && !item.raw))
        QTimer::singleShot(item.delayMs, this, send); // stray bytes need reads of their own
    else
        send();
}

void ZvtTestTerminal::acknowledged(const std::shared_ptr<Link> &link)
{
    if (!link->awaiting)
        return; // acknowledges a chunked delivery; the tests count those
    link->acknowledgeTimer.stop();
    // Copied out first, because `then` may send another frame and so fill `awaiting` again.
    const Outgoing done = *link->awaiting;
    link->awaiting.reset();
    link->busy = false;
    if (done.then)
        done.then();
    pump(link);
}

void ZvtTestTerminal::handleFrame(const std::shared_ptr<Link> &link, const QByteArray &frame)
{
    const auto cls = quint8(frame.at(0));
    // Only the class byte counts: an 84 with an error code moves the queue on just as 80 00 00
    // does.
    if (cls == 0x80 || cls == 0x84) {
        acknowledged(link);
        return;
    }
    const QByteArray command = frame.left(2);
    const bool abort = command == hex("06 B0");
    // While the terminal holds the rights, only an abort during a payment gets through; another
    // command is noted as a fault and gets no answer.
    if (link->master != Link::Master::none && !(abort && link->master == Link::Master::payment)) {
        faults << QStringLiteral("command while the terminal holds master rights: ") +
                      zvt_double::hexText(frame.left(3));
        return;
    }
    const auto scripted = m_scripts.constFind(command);
    // A script replaces the built-in answer entirely, including its changes to rights, payment and
    // approvals.
    if (scripted != m_scripts.constEnd()) {
        play(link, *scripted);
        return;
    }
    answerByDefault(link, frame);
}

void ZvtTestTerminal::play(const std::shared_ptr<Link> &link, const ZvtTerminalScript &script)
{
    QList<QByteArray> writes;
    const bool raw = script.merged || !script.cuts.isEmpty();
    if (script.merged) {
        writes.append(script.frames.join());
    } else if (!script.cuts.isEmpty()) {
        const QByteArray all = script.frames.join();
        int start = 0;
        for (const int cut : script.cuts) {
            // Cuts are positions in the joined bytes and must ascend; others are skipped. Ten
            // bytes cut at 3, 3, 7 and 12 give pieces of 3, 4 and 3 bytes.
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
    bool first = true;
    for (const QByteArray &bytes : std::as_const(writes)) {
        // A delay starts when the item's turn comes, so for uncut frames the gap follows the
        // register's acknowledgement of the one before.
        enqueue(link, {.bytes = bytes, .delayMs = first ? script.delayMs : gap, .raw = raw});
        first = false;
    }
}

void ZvtTestTerminal::cardRead(const std::shared_ptr<Link> &link)
{
    if (link->payment != Link::Payment::reading)
        return;
    // From here on an abort is refused, since the outcome is already on its way.
    link->payment = Link::Payment::authorising;
    const std::weak_ptr<Link> weak = link;
    auto end = [weak] {
        if (const std::shared_ptr<Link> link = weak.lock()) {
            link->master = Link::Master::none;
            link->payment = Link::Payment::none;
        }
    };
    enqueue(link, {.bytes = hex("04 FF 01 0E")}); // please wait
    if (!declineWith.isEmpty()) {
        enqueue(link, {.bytes = declineWith, .then = end});
        return;
    }
    const int receipt = link->nextReceipt++;
    // approveCents, when set, stands in for the requested amount, so a test can have a different
    // sum approved.
    const qint64 cents = approveCents.value_or(zvt_double::bcdValue(link->amount));
    if (approveWithoutStatus) {
        approvedCents << cents;
        link->approvals.insert(receipt, cents);
        enqueue(link, {.bytes = hex("06 0F 00"), .then = end});
        return;
    }
    const QByteArray amount = QByteArray::fromHex(QByteArray::number(cents).rightJustified(12, '0'));
    // The approval counts only once the register has acknowledged the status; if that never comes,
    // nothing is there to reverse.
    enqueue(link, {.bytes = approvalStatus(amount, receipt), .then = [this, weak, receipt, cents, end] {
                       const std::shared_ptr<Link> link = weak.lock();
                       if (!link)
                           return;
                       approvedCents << cents;
                       link->approvals.insert(receipt, cents);
                       switch (afterApproval) {
                       case AfterApproval::complete:
                           enqueue(link, {.bytes = hex("06 0F 00"), .then = end});
                           break;
                       // The rights are given back although no completion is sent, so the register
                       // can send its next command.
                       case AfterApproval::silence:
                           end();
                           break;
                       case AfterApproval::drop:
                           end();
                           enqueue(link, {.bytes = {}, .drop = true});
                           break;
                       case AfterApproval::abort:
                           enqueue(link, {.bytes = abortAfterApproval, .then = end});
                           break;
                       }
                   }});
}

void ZvtTestTerminal::answerByDefault(const std::shared_ptr<Link> &link, const QByteArray &frame)
{
    const QByteArray command = frame.left(2);
    const QByteArray data = zvt_double::frameData(frame);
    const QByteArray ack = acknowledgeWith84 ? hex("84 00 00") : hex("80 00 00");
    const std::weak_ptr<Link> weak = link;
    auto master = [weak](Link::Master rights) {
        return [weak, rights] {
            if (const std::shared_ptr<Link> link = weak.lock())
                link->master = rights;
        };
    };
    auto paymentEnded = [weak] {
        if (const std::shared_ptr<Link> link = weak.lock()) {
            link->master = Link::Master::none;
            link->payment = Link::Payment::none;
        }
    };
    auto refuse = [this, link] {
        enqueue(link, {.bytes = hex("84 83 00")});
    };
    // An acknowledgement awaits none itself, so `then` runs as soon as it is written, after
    // acknowledgeDelayMs.
    auto acknowledge = [&](std::function<void()> then) {
        enqueue(link, {.bytes = ack, .delayMs = acknowledgeDelayMs, .then = std::move(then)});
    };

    if (command == hex("06 00") || command == hex("06 20") || command == hex("06 50")) {
        if (data.left(3) != password) {
            refuse();
            return;
        }
        acknowledge(master(Link::Master::other));
        if (command == hex("06 20"))
            enqueue(link, {.bytes = ZvtTestTerminal::frame(0x06, 0xD1, '\xFF' + QByteArray("Kundenbeleg Kopie"))});
        if (command == hex("06 50"))
            enqueue(link, {.bytes = hex("04 0F 02 27 00")});
        enqueue(link, {.bytes = hex("06 0F 00"), .then = master(Link::Master::none)});
    } else if (command == hex("06 01")) {
        if (!refusePaymentWith.isEmpty()) {
            enqueue(link, {.bytes = refusePaymentWith});
            return;
        }
        // The data must start with 04 and six amount bytes. A second payment can arrive while the
        // first one's acknowledgement is still delayed, as no rights are held yet; it is refused
        // here.
        if (link->payment != Link::Payment::none || data.size() < 7 || data.at(0) != '\x04') {
            refuse();
            return;
        }
        link->amount = data.mid(1, 6);
        link->payment = Link::Payment::pendingAcknowledgement;
        link->abortRequested = false;
        acknowledge([this, weak] {
            const std::shared_ptr<Link> link = weak.lock();
            if (!link)
                return;
            link->master = Link::Master::payment;
            // An abort that came during the acknowledgement's delay: no card is asked for, and the
            // queued 06 1E ends the payment.
            if (link->abortRequested)
                return; // the abort's answer is queued behind
            link->payment = Link::Payment::reading;
            enqueue(link, {.bytes = hex("04 FF 01 0A")}); // insert card
            link->cardTimer.start(paymentDelayMs);
        });
    } else if (command == hex("06 B0")) {
        const bool readingCard =
            link->payment == Link::Payment::pendingAcknowledgement || link->payment == Link::Payment::reading;
        if (refuseAbort || link->payment == Link::Payment::authorising) {
            refuse();
        } else if (readingCard) {
            link->abortRequested = true;
            link->cardTimer.stop();
            link->payment = Link::Payment::reading; // nothing further of the card
            enqueue(link, {.bytes = ack});
            enqueue(link, {.bytes = hex("06 1E 01 6C"), .then = paymentEnded});
        } else {
            enqueue(link, {.bytes = nothingToAbortWith.isEmpty() ? ack : nothingToAbortWith});
        }
    } else if (command == hex("06 30")) {
        // The password takes three bytes, then come 87 and the receipt number in two.
        if (data.left(3) != password || data.size() < 6 || quint8(data.at(3)) != 0x87) {
            refuse();
            return;
        }
        const int receipt = int(zvt_double::bcdValue(data.mid(4, 2)));
        // Unknown here also means already reversed: an approval is removed once its reversal
        // status is acknowledged.
        if (!link->approvals.contains(receipt)) {
            refuse();
            return;
        }
        const qint64 cents = link->approvals.value(receipt);
        const QByteArray amount = QByteArray::fromHex(QByteArray::number(cents).rightJustified(12, '0'));
        acknowledge(master(Link::Master::other));
        enqueue(link, {.bytes = ZvtTestTerminal::frame(0x04, 0x0F, hex("27 00") + '\x04' + amount + data.mid(3, 3)),
                       .then = [this, weak, receipt, cents] {
                           if (const std::shared_ptr<Link> link = weak.lock())
                               link->approvals.remove(receipt);
                           reversedCents << cents;
                       }});
        enqueue(link, {.bytes = hex("06 0F 00"), .then = master(Link::Master::none)});
    } else if (command == hex("06 02")) {
        enqueue(link, {.bytes = ack});
    } else {
        refuse();
    }
}
