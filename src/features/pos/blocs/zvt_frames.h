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

// Twelve BCD digits, the first digit of each pair in the high half. Throws std::invalid_argument for
// amounts that are not positive or need more than twelve digits.
QByteArray amountField(qint64 cents);
// Six decimal digits as three BCD bytes. Throws std::invalid_argument for anything else.
QByteArray passwordField(const QString &password);
bool isValidPassword(const QString &password);

// The fields of a status information or completion that tell how an operation went.
struct ResultFields {
    std::optional<quint8> result;      // BMP 27
    std::optional<qint64> amountCents; // BMP 04
};
// Reads the fields of `data` (a sequence of BMPs) up to the first one it does not know.
ResultFields readResultFields(const QByteArray &data);

// How the terminal's result code ends a payment: none when it cancels (time-out or abort key),
// otherwise the German text for the till.
std::optional<QString> failureText(quint8 code);

// Two hexadecimal digits a byte, separated by blanks; the password bytes of the commands that carry
// one are shown as "**".
QString traceText(const QByteArray &frame);

} // namespace zvt

} // namespace pos
