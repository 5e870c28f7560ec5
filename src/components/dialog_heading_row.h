#pragma once

class QFont;
class QString;
class QToolButton;
class QVBoxLayout;
class QWidget;

// The top row of a dialog body, added to `column`: the word-wrapped heading ("headingLabel", in the
// heading style of `base`) and the cancel icon ("cancelIconButton") at the right. The body connects
// the icon and gives it its colour.
// The cancel icon at the top right of a dialog, without its icon, which the caller gives in its colour.
QToolButton *dialogCloseButton(QWidget *parent, const QString &objectName);

QToolButton *addDialogHeadingRow(QVBoxLayout *column, QWidget *box, const QString &heading, const QFont &base);
