#pragma once

#include <QString>

class QWidget;
class QToolButton;

// The title row of the picture dialogs: the title in the heading style and a cancel icon at the right
// (object name "closeDialogButton") that the caller connects.
QWidget *dialogHeader(const QString &title, QToolButton **closeButton, QWidget *parent = nullptr);
