#include "features/pos/printing/escpos_writer.h"

#include <algorithm>
#include <cmath>

#include <QImage>

#include "core/utils/german_number.h"

namespace pos {

namespace escpos {

namespace {

constexpr char esc = '\x1b';
constexpr char gs = '\x1d';
constexpr int gridColumnDots = 48;
constexpr int cellGap = 5;

// The characters code page 1252 places at 0x80 to 0x9F, where Latin-1 has control codes.
char cp1252Extra(char32_t c)
{
    switch (c) {
    case 0x20AC:
        return char(0x80); // €
    case 0x201A:
        return char(0x82);
    case 0x0192:
        return char(0x83);
    case 0x201E:
        return char(0x84); // „
    case 0x2026:
        return char(0x85);
    case 0x2020:
        return char(0x86);
    case 0x2021:
        return char(0x87);
    case 0x02C6:
        return char(0x88);
    case 0x2030:
        return char(0x89);
    case 0x0160:
        return char(0x8A);
    case 0x2039:
        return char(0x8B);
    case 0x0152:
        return char(0x8C);
    case 0x017D:
        return char(0x8E);
    case 0x2018:
        return char(0x91);
    case 0x201C:
        return char(0x93);
    case 0x201D:
        return char(0x94);
    case 0x2013:
        return char(0x96); // –
    case 0x2014:
        return char(0x97);
    case 0x02DC:
        return char(0x98);
    case 0x2122:
        return char(0x99);
    case 0x0161:
        return char(0x9A);
    case 0x203A:
        return char(0x9B);
    case 0x0153:
        return char(0x9C);
    case 0x017E:
        return char(0x9E);
    case 0x0178:
        return char(0x9F);
    default:
        return '?';
    }
}

int gridDot(int column)
{
    return column == 0 ? 0 : column * gridColumnDots - 1;
}

void appendPosition(QByteArray &bytes, int dot)
{
    bytes.append(esc).append('$').append(char(dot & 0xFF)).append(char((dot >> 8) & 0xFF));
}

} // namespace

QByteArray encode1252(const QString &text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const char32_t c : text.toUcs4()) {
        switch (c) {
        case 0x2019: // ’
        case 0x00B4: // ´
            bytes.append('\'');
            continue;
        case 0x00BB: // »
            bytes.append('"');
            continue;
        case 0x00A0:
            bytes.append(' ');
            continue;
        case 0x2022: // •
            bytes.append('.');
            continue;
        default:
            break;
        }
        if ((c >= 0x20 && c < 0x7F) || (c >= 0xA0 && c <= 0xFF))
            bytes.append(char(c));
        else if (c < 0xA0)
            bytes.append('?'); // control characters would be commands to the printer
        else
            bytes.append(cp1252Extra(c));
    }
    return bytes;
}

QString amountText(double euros)
{
    const qint64 cents = std::llround(roundToCents(euros) * 100);
    const qint64 whole = std::llabs(cents);
    QString text = QString::number(whole / 100) + QLatin1Char('.') +
                   QStringLiteral("%1").arg(whole % 100, 2, 10, QLatin1Char('0'));
    return cents < 0 ? QLatin1Char('-') + text : text;
}

QString euroText(double euros)
{
    return amountText(euros) + QChar(0x20AC);
}

Writer::Writer(int codePage)
    : m_codePage(codePage)
{
}

void Writer::selectCodePage()
{
    m_bytes.append(esc).append('t').append(char(m_codePage));
}

void Writer::startLine(Align align)
{
    // ESC a acts only at the start of a line, so it is sent there or not at all.
    if (align == m_align)
        return;
    m_bytes.append(esc).append('a').append(char('0' + int(align)));
    m_align = align;
}

void Writer::applyStyle(const TextStyle &style)
{
    if (style.bold != m_bold) {
        m_bytes.append(esc).append('E').append(char(style.bold ? 1 : 0));
        m_bold = style.bold;
    }
    if (style.font != Font::unchanged && style.font != m_font) {
        m_bytes.append(esc).append('M').append(char(style.font == Font::b ? 1 : 0));
        m_font = style.font;
    }
    if (style.height != m_height || style.width != m_width) {
        m_bytes.append(gs).append('!').append(char((style.height - 1) + 16 * (style.width - 1)));
        m_height = style.height;
        m_width = style.width;
    }
    m_bytes.append('\x1c').append('.');
    selectCodePage();
}

int Writer::charWidth(const TextStyle &style) const
{
    const Font font = style.font != Font::unchanged ? style.font : m_font;
    const int perLine = font == Font::b ? 64 : 48;
    return paperDots / perLine * style.width;
}

void Writer::line(const QString &text, const TextStyle &style)
{
    startLine(style.align);
    applyStyle(style);
    m_bytes.append(encode1252(text)).append('\n');
}

void Writer::alignLine(Align align)
{
    startLine(align);
}

void Writer::feed(int lines)
{
    m_bytes.append(esc).append('d').append(char(qBound(0, lines, 255)));
}

void Writer::row(const QList<Cell> &cells)
{
    // Cells are placed by ESC $ from the left edge, which needs the line left-justified.
    startLine(Align::left);
    QList<QString> rest;
    for (const Cell &cell : cells)
        rest.append(cell.text);
    bool first = true;
    while (first || std::any_of(rest.cbegin(), rest.cend(), [](const QString &text) { return !text.isEmpty(); })) {
        int column = 0;
        for (qsizetype i = 0; i < cells.size(); ++i) {
            const Cell &cell = cells.at(i);
            const int from = gridDot(column);
            const int to = gridDot(column + cell.width);
            column += cell.width;
            const int width = charWidth(cell.style);
            const int capacity = qMax(1, (to - cellGap - from) / width);
            const QString text = rest.at(i).left(capacity);
            rest[i] = rest.at(i).mid(text.size());
            if (text.isEmpty())
                continue;
            const double used = double(text.size()) * width;
            double start = from;
            if (cell.style.align == Align::right)
                start = to - cellGap - used;
            else if (cell.style.align == Align::centre)
                start = from + (to - cellGap - from) / 2.0 - used / 2.0;
            appendPosition(m_bytes, qMax(0, int(std::lround(start))));
            applyStyle(cell.style);
            m_bytes.append(encode1252(text));
        }
        m_bytes.append('\n');
        first = false;
    }
}

void Writer::image(const QImage &source)
{
    const QImage grey = source.convertToFormat(QImage::Format_Grayscale8);
    startLine(Align::centre);
    m_bytes.append(esc).append('3').append(char(0));
    const int width = grey.width();
    // Padded with blank rows beyond the image's height, one blank stripe when it is a multiple of 24.
    const int stripes = grey.height() / 24 + 1;
    for (int stripe = 0; stripe < stripes; ++stripe) {
        m_bytes.append(esc).append('*').append(char(33)).append(char(width & 0xFF)).append(char((width >> 8) & 0xFF));
        for (int x = 0; x < width; ++x) {
            for (int part = 0; part < 3; ++part) {
                unsigned char byte = 0;
                for (int bit = 0; bit < 8; ++bit) {
                    const int y = stripe * 24 + part * 8 + bit;
                    if (y < grey.height() && qGray(grey.pixel(x, y)) < 128)
                        byte |= (0x80 >> bit);
                }
                m_bytes.append(char(byte));
            }
        }
        m_bytes.append('\n');
    }
    m_bytes.append(esc).append('2');
}

void Writer::cut()
{
    m_bytes.append(QByteArray(5, '\n'));
    m_bytes.append(gs).append('V').append('0');
}

void Writer::kickDrawer()
{
    // Pin 2, 51 × 2 ms on, 250 × 2 ms off: the off time must not be shorter than the on time.
    m_bytes.append(esc).append('p').append('0').append('3').append(char(0xFA));
}

void Writer::raw(const QByteArray &bytes)
{
    m_bytes.append(bytes);
}

QByteArray Writer::document() const
{
    return QByteArrayLiteral("\x1c.") + m_bytes;
}

} // namespace escpos

} // namespace pos
