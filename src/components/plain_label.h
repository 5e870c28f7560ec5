#pragma once

#include <QString>

class QLabel;
class QWidget;

// A label that shows `text` as it is, never as rich text, in the bold of its font when `bold`.
QLabel *plainLabel(const QString &text, QWidget *parent, bool bold = false);
