#pragma once

#include <QString>

class QToolButton;
class QVBoxLayout;
class QWidget;

// The title row of the picture dialogs: the title in the heading style and a cancel icon at the right
// (object name "closeDialogButton") that the caller connects.
QWidget *dialogHeader(const QString &title, QToolButton **closeButton, QWidget *parent = nullptr);

// The column of a picture dialog's body: margins of 20, `spacing` between its rows, the title row
// (see dialogHeader) first.
QVBoxLayout *headedDialogColumn(QWidget *body, const QString &title, QToolButton **closeButton, int spacing = 0);
