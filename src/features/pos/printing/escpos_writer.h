#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

class QImage;

namespace pos {

// Builds the ESC/POS bytes of one printed document (80 mm paper, 576 dots) in memory; nothing here
// touches the printer. The writer remembers the style the printer is in, so it sends only changes.
namespace escpos {

inline constexpr int paperDots = 576;
inline constexpr int standardCodePage1252 = 16;

enum class Align { left, centre, right };
enum class Font { unchanged, a, b };

struct TextStyle {
    bool bold = false;
    Align align = Align::left;
    int height = 1;
    int width = 1;
    Font font = Font::unchanged;
    bool operator==(const TextStyle &) const = default;
};

inline constexpr TextStyle plain{};
inline constexpr TextStyle plainCentred{.align = Align::centre};
inline constexpr TextStyle plainRight{.align = Align::right};
inline constexpr TextStyle boldLeft{.bold = true};
inline constexpr TextStyle boldCentred{.bold = true, .align = Align::centre};
inline constexpr TextStyle boldRight{.bold = true, .align = Align::right};
inline constexpr TextStyle headline{.bold = true, .align = Align::centre, .height = 2, .width = 2};
inline constexpr TextStyle headlineLeft{.bold = true, .height = 2, .width = 2};
inline constexpr TextStyle small{.font = Font::b};

// One cell of a 12-column table row; the widths of a row add up to 12.
struct Cell {
    int width = 12;
    QString text;
    TextStyle style;
};

// Code page 1252 bytes of `text`. Never fails: a few look-alikes are replaced first, characters the
// code page lacks and control characters (which would reach the printer as commands) print as "?".
QByteArray encode1252(const QString &text);

// An amount of money on paper: whole cents, two decimals, a decimal point, "-" when negative.
QString amountText(double euros);
// The same followed by the euro sign (code page 1252 prints byte 0x80 as €).
QString euroText(double euros);

class Writer {
public:
    explicit Writer(int codePage = standardCodePage1252);

    void selectCodePage();
    // A whole line; its alignment is sent before anything else of the line, where the printer heeds it.
    void line(const QString &text, const TextStyle &style);
    // Sets the alignment of the line about to start (for commands that print on their own).
    void alignLine(Align align);
    void feed(int lines);
    // Cells are placed by absolute position; a text longer than its cell continues on further rows.
    void row(const QList<Cell> &cells);
    // A centred raster image; a pixel whose grey value is below 128 prints as a dot.
    void image(const QImage &image);
    void cut();
    void kickDrawer();
    void raw(const QByteArray &bytes);

    // The document as it goes to the printer in one write, cancel-Kanji first.
    QByteArray document() const;

private:
    void startLine(Align align);
    void applyStyle(const TextStyle &style);
    int charWidth(const TextStyle &style) const;

    int m_codePage;
    QByteArray m_bytes;
    Align m_align = Align::left;
    bool m_bold = false;
    Font m_font = Font::unchanged;
    int m_height = 1;
    int m_width = 1;
};

} // namespace escpos

} // namespace pos
