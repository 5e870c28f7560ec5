#pragma once

#include <QString>

class QLabel;
class QWidget;

// A label that shows `text` as it is, never as rich text, in the bold of its font when `bold`.
QLabel *plainLabel(const QString &text, QWidget *parent, bool bold = false);

// A label in the bold of its font. Unlike plainLabel it leaves the text format to Qt.
QLabel *boldLabel(const QString &text, QWidget *parent);

// A word-wrapped note in the theme's muted colour, set by the label's own style sheet (formExplanation
// sets the palette instead).
QLabel *greyNote(const QString &text, QWidget *parent = nullptr);

// A page's or dialog's title: bold, 25 pixels high.
QLabel *pageTitleLabel(const QString &text, QWidget *parent = nullptr);

// Makes `widget`'s own font bold, keeping its size and family.
void makeBold(QWidget *widget);
