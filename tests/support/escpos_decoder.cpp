#include "support/escpos_decoder.h"

namespace {

constexpr int escposPaperDots = 576;

// Code page 1252 where it differs from Latin-1.
QChar escposCp1252(unsigned char byte)
{
    static const char16_t upper[32] = {0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                       0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
                                       0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                       0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};
    if (byte >= 0x80 && byte <= 0x9F)
        return QChar(upper[byte - 0x80]);
    return QChar(char16_t(byte));
}

class EscPosReader {
public:
    explicit EscPosReader(const QByteArray &bytes)
        : m_bytes(bytes)
    {
    }

    EscPosDocument read();

private:
    bool has(qsizetype count) const { return m_at + count <= m_bytes.size(); }
    unsigned char at(qsizetype offset) const { return static_cast<unsigned char>(m_bytes.at(m_at + offset)); }
    int charWidth() const { return (m_style.font == QLatin1Char('B') ? 9 : 12) * m_style.width; }
    bool lineStarted() const { return !m_line.segments.isEmpty() || m_line.positioned; }
    void printText(QChar c);
    void endLine();
    void finishImage();
    void reset();

    QByteArray m_bytes;
    qsizetype m_at = 0;
    EscPosDocument m_doc;
    EscPosTextStyle m_style;
    QString m_alignment = QStringLiteral("left");
    EscPosLine m_line;
    int m_x = 0;
    bool m_stripePending = false;
    bool m_imageOpen = false;
};

void EscPosReader::reset()
{
    m_style = {};
    m_alignment = QStringLiteral("left");
}

void EscPosReader::printText(QChar c)
{
    if (m_line.segments.isEmpty() || m_line.segments.last().style != m_style ||
        m_line.segments.last().dot + m_line.segments.last().text.size() * charWidth() != m_x)
        m_line.segments.append({m_x, QString(), m_style});
    m_line.segments.last().text.append(c);
    m_x += charWidth();
}

void EscPosReader::endLine()
{
    m_line.alignment = m_alignment;
    if (!m_line.positioned && !m_line.segments.isEmpty() && m_alignment != QLatin1String("left")) {
        const int used = m_x;
        const int shift = m_alignment == QLatin1String("right") ? escposPaperDots - used : (escposPaperDots - used) / 2;
        for (EscPosSegment &segment : m_line.segments)
            segment.dot += shift;
    }
    if (m_line.positioned && m_alignment != QLatin1String("left"))
        m_doc.problems.append(QStringLiteral("ESC $ in a line justified ") + m_alignment);
    m_doc.lines.append(m_line);
    m_doc.events.append(QStringLiteral("line"));
    m_line = {};
    m_x = 0;
}

void EscPosReader::finishImage()
{
    if (m_imageOpen)
        m_imageOpen = false;
}

EscPosDocument EscPosReader::read()
{
    while (m_at < m_bytes.size()) {
        const unsigned char byte = at(0);
        if (byte == 0x0A) {
            ++m_at;
            if (m_stripePending) {
                m_stripePending = false;
                continue;
            }
            endLine();
        } else if (byte == 0x1B && has(2)) {
            const unsigned char command = at(1);
            switch (command) {
            case '@':
                m_at += 2;
                finishImage();
                reset();
                m_doc.events.append(QStringLiteral("reset"));
                break;
            case 't':
                m_doc.codePages.append(at(2));
                m_at += 3;
                break;
            case 'a': {
                const int n = at(2) >= '0' ? at(2) - '0' : at(2);
                const QString alignment = n == 1   ? QStringLiteral("centre")
                                          : n == 2 ? QStringLiteral("right")
                                                   : QStringLiteral("left");
                // Heeded only at the start of a line.
                if (lineStarted())
                    m_doc.problems.append(QStringLiteral("ESC a in the middle of a line"));
                else
                    m_alignment = alignment;
                m_at += 3;
                break;
            }
            case 'E':
                m_style.bold = (at(2) & 1) != 0;
                m_at += 3;
                break;
            case 'M':
                m_style.font = (at(2) & 1) ? QLatin1Char('B') : QLatin1Char('A');
                m_at += 3;
                break;
            case '$':
                m_x = at(2) + 256 * at(3);
                m_line.positioned = true;
                m_at += 4;
                break;
            case 'd':
                if (!m_line.segments.isEmpty())
                    endLine();
                m_doc.events.append(QStringLiteral("feed %1").arg(at(2)));
                m_at += 3;
                break;
            case '3':
                m_at += 3;
                break;
            case '2':
                finishImage();
                m_at += 2;
                break;
            case 'p': {
                const int t1 = at(3);
                const int t2 = at(4);
                if (t2 < t1)
                    m_doc.problems.append(QStringLiteral("drawer kick off time shorter than on time"));
                m_doc.events.append(QStringLiteral("kick pin %1 %2 %3").arg(at(2) & 1 ? 5 : 2).arg(t1 * 2).arg(t2 * 2));
                m_at += 5;
                break;
            }
            case '*': {
                const int mode = at(2);
                const int width = at(3) + 256 * at(4);
                const int bytesPerColumn = mode >= 32 ? 3 : 1;
                m_at += 5;
                if (!m_imageOpen) {
                    m_imageOpen = true;
                    m_doc.images.append({width, 0, m_alignment, {}});
                    m_doc.events.append(QStringLiteral("image"));
                }
                EscPosImage &image = m_doc.images.last();
                const int rows = bytesPerColumn * 8;
                for (int r = 0; r < rows; ++r)
                    image.rows.append(QByteArray(width, 0));
                for (int x = 0; x < width && has(bytesPerColumn); ++x) {
                    for (int b = 0; b < bytesPerColumn; ++b) {
                        const unsigned char bits = at(b);
                        for (int bit = 0; bit < 8; ++bit)
                            if (bits & (0x80 >> bit))
                                image.rows[image.height + b * 8 + bit][x] = 1;
                    }
                    m_at += bytesPerColumn;
                }
                image.height += rows;
                m_stripePending = true;
                break;
            }
            default:
                m_doc.problems.append(QStringLiteral("unknown ESC %1").arg(command, 2, 16, QLatin1Char('0')));
                m_at += 2;
                break;
            }
        } else if (byte == 0x1C && has(2) && at(1) == '.') {
            m_at += 2;
        } else if (byte == 0x1D && has(2)) {
            const unsigned char command = at(1);
            if (command == '!') {
                m_style.height = (at(2) & 0x0F) + 1;
                m_style.width = (at(2) >> 4) + 1;
                m_at += 3;
            } else if (command == 'V') {
                m_doc.events.append(QStringLiteral("cut"));
                m_at += 3;
            } else if (command == '(' && has(5) && at(2) == 'k') {
                const int length = at(3) + 256 * at(4);
                const QByteArray body = m_bytes.mid(m_at + 5, length);
                if (body.size() >= 2 && body.at(0) == '1') {
                    const char function = body.at(1);
                    if (function == 'P')
                        m_doc.qrData = body.mid(3);
                    m_doc.events.append(QStringLiteral("qr %1").arg(QLatin1Char(function)));
                }
                m_at += 5 + length;
            } else {
                m_doc.problems.append(QStringLiteral("unknown GS %1").arg(command, 2, 16, QLatin1Char('0')));
                m_at += 2;
            }
        } else if (byte < 0x20) {
            m_doc.problems.append(QStringLiteral("unknown byte %1").arg(byte, 2, 16, QLatin1Char('0')));
            ++m_at;
        } else {
            printText(escposCp1252(byte));
            ++m_at;
        }
    }
    if (!m_line.segments.isEmpty())
        endLine();
    return m_doc;
}

} // namespace

QString EscPosLine::text() const
{
    QStringList parts;
    for (const EscPosSegment &segment : segments)
        parts.append(segment.text);
    return parts.join(QLatin1Char(' '));
}

int EscPosLine::dot() const
{
    return segments.isEmpty() ? -1 : segments.first().dot;
}

const EscPosSegment *EscPosLine::segment(const QString &text) const
{
    for (const EscPosSegment &segment : segments)
        if (segment.text == text)
            return &segment;
    return nullptr;
}

QStringList EscPosDocument::texts() const
{
    QStringList result;
    for (const EscPosLine &line : lines)
        if (!line.segments.isEmpty())
            result.append(line.text());
    return result;
}

const EscPosLine *EscPosDocument::line(const QString &prefix) const
{
    for (const EscPosLine &candidate : lines)
        if (candidate.text().startsWith(prefix))
            return &candidate;
    return nullptr;
}

QStringList EscPosDocument::transcript() const
{
    QStringList result;
    qsizetype line = 0;
    qsizetype image = 0;
    for (const QString &event : events) {
        if (event == QLatin1String("line") && line < lines.size()) {
            const EscPosLine &entry = lines.at(line++);
            QStringList cells;
            for (const EscPosSegment &segment : entry.segments)
                cells.append(
                    QStringLiteral("@%1%2%3 %4")
                        .arg(segment.dot)
                        .arg(segment.style.bold ? QStringLiteral(" bold") : QString())
                        .arg(segment.style.width > 1 || segment.style.height > 1
                                 ? QStringLiteral(" %1x%2").arg(segment.style.width).arg(segment.style.height)
                                 : (segment.style.font == QLatin1Char('B') ? QStringLiteral(" small") : QString()),
                             segment.text));
            result.append(QStringLiteral("%1 | %2").arg(entry.alignment, -6).arg(cells.join(QStringLiteral(" | "))));
        } else if (event == QLatin1String("image") && image < images.size()) {
            const EscPosImage &entry = images.at(image++);
            result.append(QStringLiteral("[image %1x%2 %3]").arg(entry.width).arg(entry.height).arg(entry.alignment));
        } else {
            result.append(QLatin1Char('[') + event + QLatin1Char(']'));
        }
    }
    for (const QString &problem : problems)
        result.append(QStringLiteral("!! ") + problem);
    return result;
}

EscPosDocument decodeEscPos(const QByteArray &bytes)
{
    return EscPosReader(bytes).read();
}
