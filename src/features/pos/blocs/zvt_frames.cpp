#include "features/pos/blocs/zvt_frames.h"

#include <array>
#include <stdexcept>
#include <utility>

namespace pos {

namespace zvt {

namespace {

// Fixed field lengths of the BMPs a status information carries; 0xFE marks LLVAR (two length
// digits F1 F2), 0xFD LLLVAR (three), 0xFC a TLV container with a BER length.
constexpr quint8 zvtLlvar = 0xFE;
constexpr quint8 zvtLllvar = 0xFD;
constexpr quint8 zvtTlv = 0xFC;

std::optional<quint8> zvtBmpLength(quint8 bmp)
{
    switch (bmp) {
    case 0x01: // time-out
    case 0x02: // maximum number of status informations
    case 0x03: // service byte
    case 0x05: // pump number
    case 0x19: // status byte / payment type
    case 0x27: // result code
    case 0x8A: // card type
    case 0x8C: // card type id of the network operator
    case 0xA0: // result code of the authorisation system
        return 1;
    case 0x0D: // date MMDD
    case 0x0E: // expiry date YYMM
    case 0x17: // card sequence number
    case 0x3A: // card verification value
    case 0x49: // currency code
    case 0x87: // receipt number
        return 2;
    case 0x0B: // trace number
    case 0x0C: // time HHMMSS
    case 0x37: // trace number of the original transaction
    case 0x3D: // password
    case 0x88: // turnover record number
    case 0xAA: // date YYMMDD
        return 3;
    case 0x29: // terminal id
        return 4;
    case 0xBA: // AID parameter
        return 5;
    case 0x04: // amount
        return 6;
    case 0x3B: // AID
        return 8;
    case 0x2A: // contract number
        return 15;
    case 0x22: // PAN / EF_ID
    case 0x23: // track 2
    case 0x2D: // track 1
    case 0x8B: // card name
    case 0xA7: // chip data EF_ID
        return zvtLlvar;
    case 0x24: // track 3
    case 0x2E: // synchronous chip data
    case 0x3C: // additional text
    case 0x60: // individual totals
    case 0x92: // additional data of offline chip payments
    case 0x9A: // payment record of a chip card
    case 0xAF: // EF_Info
        return zvtLllvar;
    case 0x06: // TLV container
        return zvtTlv;
    default:
        return std::nullopt;
    }
}

std::optional<qint64> zvtBcdNumber(const QByteArray &bytes)
{
    qint64 value = 0;
    for (const char byte : bytes) {
        const int high = (quint8(byte) >> 4) & 0x0F;
        const int low = quint8(byte) & 0x0F;
        if (high > 9 || low > 9)
            return std::nullopt;
        value = value * 100 + high * 10 + low;
    }
    return value;
}

} // namespace

QByteArray frame(quint8 cls, quint8 instruction, const QByteArray &data)
{
    QByteArray bytes;
    bytes.append(char(cls));
    bytes.append(char(instruction));
    if (data.size() > 254) {
        bytes.append(char(0xFF));
        bytes.append(char(data.size() & 0xFF));
        bytes.append(char((data.size() >> 8) & 0xFF));
    } else {
        bytes.append(char(data.size()));
    }
    return bytes + data;
}

qsizetype completeFrameSize(const QByteArray &buffer)
{
    if (buffer.size() < 3)
        return 0;
    const auto length = quint8(buffer.at(2));
    if (length != 0xFF)
        return buffer.size() >= 3 + length ? 3 + length : 0;
    if (buffer.size() < 5)
        return 0;
    const qsizetype extended = quint8(buffer.at(3)) | (qsizetype(quint8(buffer.at(4))) << 8);
    return buffer.size() >= 5 + extended ? 5 + extended : 0;
}

bool canStartFrame(quint8 cls)
{
    return cls == 0x80 || cls == 0x84 || cls == 0x04 || cls == 0x06;
}

namespace {

enum class ZvtStart { no, yes, undecided };

// Whether a frame of the terminal can start at `at`, judged by its class, instruction and length byte
// as a terminal sends them: 80 00 00 and 84 xx 00 answers, 04 0F and 04 FF status, and 06 frames whose
// instruction is no class byte. A stray byte that can start a frame, followed by a real frame's start,
// thus reads as no frame: 06 04, 04 06, 80 04, 84 06 0F.
ZvtStart zvtStartAt(const QByteArray &buffer, qsizetype at)
{
    const auto cls = quint8(buffer.at(at));
    if (!canStartFrame(cls))
        return ZvtStart::no;
    if (buffer.size() - at < 2)
        return ZvtStart::undecided;
    const auto instruction = quint8(buffer.at(at + 1));
    if ((cls == 0x80 && instruction != 0x00) || (cls == 0x04 && instruction != 0x0F && instruction != 0xFF) ||
        (cls == 0x06 && canStartFrame(instruction)))
        return ZvtStart::no;
    if (buffer.size() - at < 3)
        return ZvtStart::undecided;
    if ((cls == 0x80 || cls == 0x84) && buffer.at(at + 2) != '\0')
        return ZvtStart::no;
    return ZvtStart::yes;
}

// An answer 84 xx 00 whose code xx is itself a class byte may be a stray 84 before the answer or
// frame xx ..: it is, when the three bytes leave a byte behind that cannot start a frame, while the frame
// one byte later ends where the bytes end or a frame starts.
bool zvtAmbiguous(const QByteArray &buffer, qsizetype at)
{
    return quint8(buffer.at(at)) == 0x84 && canStartFrame(quint8(buffer.at(at + 1)));
}

bool zvtStrayByteBefore(const QByteArray &buffer, qsizetype at, qsizetype size)
{
    const qsizetype next = at + size;
    if (canStartFrame(quint8(buffer.at(next))) || zvtStartAt(buffer, at + 1) != ZvtStart::yes)
        return false;
    const qsizetype shifted = completeFrameSize(buffer.mid(at + 1));
    const qsizetype end = at + 1 + shifted;
    return shifted > 0 && (end == buffer.size() || zvtStartAt(buffer, end) != ZvtStart::no);
}

} // namespace

FrameScan scanFrame(const QByteArray &buffer, bool moreMayCome)
{
    FrameScan scan;
    while (scan.skipped < buffer.size()) {
        const ZvtStart start = zvtStartAt(buffer, scan.skipped);
        if (start == ZvtStart::undecided)
            break;
        if (start == ZvtStart::yes) {
            const qsizetype size = completeFrameSize(buffer.mid(scan.skipped));
            if (size == 0 || !zvtAmbiguous(buffer, scan.skipped))
                scan.frameSize = size;
            else if (scan.skipped + size == buffer.size())
                scan.frameSize = moreMayCome ? 0 : size; // the next bytes tell
            else if (!zvtStrayByteBefore(buffer, scan.skipped, size))
                scan.frameSize = size;
            else {
                ++scan.skipped;
                continue;
            }
            break;
        }
        ++scan.skipped;
    }
    return scan;
}

bool acknowledges(const QByteArray &answer)
{
    // Some terminals acknowledge with 84 00 00: result 00 is no error either.
    return answer.size() >= 2 && (quint8(answer.at(0)) == 0x80 || quint8(answer.at(0)) == 0x84) &&
           quint8(answer.at(1)) == 0x00;
}

QByteArray frameData(const QByteArray &frame)
{
    if (frame.size() < 3)
        return {};
    return quint8(frame.at(2)) == 0xFF ? frame.mid(5) : frame.mid(3);
}

QByteArray amountField(qint64 cents)
{
    if (cents <= 0)
        throw std::invalid_argument("Der Betrag muss größer als 0 sein.");
    if (cents > 999'999'999'999LL)
        throw std::invalid_argument("Der Betrag ist zu groß für das Terminal.");
    const QByteArray digits = QByteArray::number(cents).rightJustified(12, '0');
    return QByteArray::fromHex(digits);
}

bool isValidPassword(const QString &password)
{
    if (password.size() != 6)
        return false;
    for (const QChar c : password)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

QByteArray passwordField(const QString &password)
{
    if (!isValidPassword(password))
        throw std::invalid_argument("Das Terminal-Passwort muss aus sechs Ziffern bestehen.");
    return QByteArray::fromHex(password.toLatin1());
}

ResultFields readResultFields(const QByteArray &data)
{
    ResultFields fields;
    qsizetype at = 0;
    while (at < data.size()) {
        const auto bmp = quint8(data.at(at++));
        const std::optional<quint8> length = zvtBmpLength(bmp);
        if (!length) {
            fields.unreadable = bmp;
            return fields;
        }
        qsizetype size = *length;
        bool broken = false;
        if (*length == zvtLlvar || *length == zvtLllvar) {
            const int digits = *length == zvtLlvar ? 2 : 3;
            broken = at + digits > data.size();
            size = 0;
            for (int i = 0; !broken && i < digits; ++i) {
                const auto digit = quint8(data.at(at + i));
                broken = (digit & 0xF0) != 0xF0 || (digit & 0x0F) > 9;
                size = size * 10 + (digit & 0x0F);
            }
            at += digits;
        } else if (*length == zvtTlv) {
            broken = at >= data.size();
            const auto first = broken ? 0 : quint8(data.at(at++));
            if (!broken && first < 0x80) {
                size = first;
            } else if (!broken) {
                const int count = first & 0x7F;
                broken = count > 2 || at + count > data.size();
                size = 0;
                for (int i = 0; !broken && i < count; ++i)
                    size = (size << 8) | quint8(data.at(at + i));
                at += count;
            }
        }
        if (broken || at + size > data.size()) {
            fields.unreadable = bmp;
            return fields;
        }
        const QByteArray value = data.mid(at, size);
        at += size;
        if (bmp == 0x27)
            fields.result = quint8(value.at(0));
        else if (bmp == 0x04)
            fields.amountCents = zvtBcdNumber(value);
        else if (bmp == 0x87)
            fields.receiptNumber = zvtBcdNumber(value);
    }
    return fields;
}

std::optional<QString> failureText(quint8 code)
{
    // 0x6C is no failure at all.
    static constexpr std::array<std::pair<quint8, const char *>, 4> texts{{
        {0x6C, nullptr},
        {0x0E, "Die Karte ist nicht gültig."},
        {0x64, "Die Karte konnte nicht gelesen werden."},
        {0x83, "Die Funktion ist am Terminal nicht möglich."},
    }};
    for (const auto &[known, text] : texts) {
        if (code == known)
            return text ? std::optional<QString>(QString::fromUtf8(text)) : std::nullopt;
    }
    if (code >= 0x01 && code <= 0x63)
        return QStringLiteral("Die Karte wurde abgelehnt.");
    return QStringLiteral("Unbekannter Fehler.");
}

QString traceText(const QByteArray &frame)
{
    const bool carriesPassword = frame.size() >= 6 && frame.at(0) == '\x06' &&
                                 (frame.at(1) == '\x00' || frame.at(1) == '\x20' || frame.at(1) == '\x50');
    QStringList bytes;
    for (qsizetype i = 0; i < frame.size(); ++i) {
        if (carriesPassword && i >= 3 && i < 6)
            bytes.append(QStringLiteral("**"));
        else
            bytes.append(QStringLiteral("%1").arg(quint8(frame.at(i)), 2, 16, QLatin1Char('0')).toUpper());
    }
    return bytes.join(u' ');
}

} // namespace zvt

} // namespace pos
