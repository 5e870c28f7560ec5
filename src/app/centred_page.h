#pragma once

#include <QString>

class QLabel;
class QVBoxLayout;
class QWidget;

// The frame of the whole-window notices (start-up error, unknown page): a column with margins of 20
// whose content sits below a stretch, centred from top to bottom once the caller closes it with one.
QVBoxLayout *centredPageColumn(QWidget *page);

// The notice's bold, centred headline, `times` the size of the page's text (counted as 14 px at least).
QLabel *centredPageHeadline(const QString &text, const QString &name, int times, QWidget *parent);
