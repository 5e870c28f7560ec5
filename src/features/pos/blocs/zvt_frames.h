#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

namespace pos {

// The bytes of the ZVT protocol that the till's terminal client writes and reads.
namespace zvt {

// A frame: class, instruction, length byte (or FF and two length bytes, low byte first) and data.
QByteArray frame(quint8 cls, quint8 instruction, const QByteArray &data = {});

// The size of the frame at the start of `buffer`, or 0 while it is still incomplete.
qsizetype completeFrameSize(const QByteArray &buffer);
QByteArray frameData(const QByteArray &frame);
// Only these classes begin a frame of the terminal or an answer: 80 and 84 answers, 04 and 06 the
// terminal's own frames.
bool canStartFrame(quint8 cls);
// Where the next frame of `buffer` starts: `skipped` leading bytes start no frame (they cannot, or the
// bytes after them are no frame's class, instruction and length as a terminal sends them), then a
// complete frame of `frameSize` bytes, or 0 while it is incomplete. An answer 84 xx 00 whose code is a
// class byte may be a stray 84 before a frame; while `moreMayCome`, one that ends the buffer is held
// back (size 0) until the next bytes tell.
struct FrameScan {
    qsizetype skipped = 0;
    qsizetype frameSize = 0;
};
FrameScan scanFrame(const QByteArray &buffer, bool moreMayCome = true);
// 80 00 and 84 00 acknowledge a command; 84 with any other code refuses it.
bool acknowledges(const QByteArray &answer);

// Twelve BCD digits, the first digit of each pair in the high half. Throws std::invalid_argument for
// amounts that are not positive or need more than twelve digits.
QByteArray amountField(qint64 cents);
// Six decimal digits as three BCD bytes. Throws std::invalid_argument for anything else.
QByteArray passwordField(const QString &password);
bool isValidPassword(const QString &password);

// The fields of a status information or completion that tell how an operation went.
struct ResultFields {
    std::optional<quint8> result;        // BMP 27
    std::optional<qint64> amountCents;   // BMP 04
    std::optional<qint64> receiptNumber; // BMP 87
    // The first field that could not be read (unknown, or its length broken); nothing after it is.
    std::optional<quint8> unreadable;
};
// Reads the fields of `data` (a sequence of BMPs). A field it does not know ends the reading: its
// length cannot be known, so nothing after it is trusted.
ResultFields readResultFields(const QByteArray &data);

// How the terminal's result code ends a payment: none when it cancels (time-out or abort key),
// otherwise the German text for the till.
std::optional<QString> failureText(quint8 code);

// Two hexadecimal digits a byte, separated by blanks; the password bytes of the commands that carry
// one are shown as "**".
QString traceText(const QByteArray &frame);

} // namespace zvt

} // namespace pos
