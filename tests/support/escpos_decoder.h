#pragma once

// Reads ESC/POS bytes as an 80 mm printer (576 dots, font A 12 dots, font B 9 dots a character) would,
// independently of the program's generator, so tests compare what would come out of the printer:
// text lines with their dot positions, alignment and styles, raster images, and the other commands.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

struct EscPosTextStyle {
    bool bold = false;
    int height = 1;
    int width = 1;
    QChar font = QLatin1Char('A');
    bool operator==(const EscPosTextStyle &) const = default;
};

// A run of text printed from `dot` on in one style.
struct EscPosSegment {
    int dot = 0;
    QString text;
    EscPosTextStyle style;
};

struct EscPosLine {
    QString alignment = QStringLiteral("left"); // as the printer applied it: "left", "centre", "right"
    bool positioned = false;                    // placed by ESC $
    QList<EscPosSegment> segments;

    // The segments' texts in order, separated by one blank.
    QString text() const;
    // Where the line's first character is printed; -1 for an empty line.
    int dot() const;
    // The segment holding `text` exactly, or null.
    const EscPosSegment *segment(const QString &text) const;
};

struct EscPosImage {
    int width = 0;
    int height = 0;
    QString alignment;
    QList<QByteArray> rows; // one byte per dot: 1 printed, 0 blank
    bool dot(int x, int y) const { return rows.at(y).at(x) != 0; }
};

// One thing the printer did, in order: "line", "image", "feed N", "cut", "kick pin P ON OFF" (ms),
// "reset", "qr F" (the QR function letter) and so on.
struct EscPosDocument {
    QList<EscPosLine> lines;
    QList<EscPosImage> images;
    QStringList events;
    // What a real printer would ignore or do differently than meant: ESC a in the middle of a line,
    // ESC $ in a line that is not left-justified, a drawer kick whose off time is shorter than its on
    // time, unknown bytes.
    QStringList problems;
    QByteArray qrData;
    QList<int> codePages; // every ESC t, in order // the last data stored for the printer's own QR code

    // The text of every line that printed something, in order.
    QStringList texts() const;
    // The first line whose text() starts with `prefix`, or null.
    const EscPosLine *line(const QString &prefix) const;
    // A readable transcript: one entry per event, lines with alignment, dot and text.
    QStringList transcript() const;
};

EscPosDocument decodeEscPos(const QByteArray &bytes);
