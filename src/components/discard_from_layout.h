#pragma once

class QLayout;
class QVBoxLayout;
class QWidget;

// Takes `widget` (the content a render replaces) out of `layout` and discards it as discardWidget
// does, leaving `widget` null. Does nothing for null.
void discardFromLayout(QLayout *layout, QWidget *&widget);

// Empties `layout` at once: every item goes and its widget is deleted now, so that a render that
// rebuilds rows finds none of the old ones. For rows no click of their own can be running in; clearLayout
// defers the deletion instead.
void deleteLayoutItems(QLayout *layout);

// Empties `layout` for rows that may be in the middle of reporting a click: each widget is hidden at
// once, so nothing of the old rows is drawn among the new ones, and deleted once control returns to
// the event loop.
void clearLayout(QLayout *layout);

// Empties `layout` for rows one of which may be sending the change that rebuilds them: each widget
// leaves at once, hidden and without parent, and is deleted once control returns to the event loop
// (discardWidget).
void discardLayoutItems(QLayout *layout);

// Discards `content` from `layout` as discardFromLayout does and puts a new empty widget in its place,
// whose column (no margins) it returns; the caller adds the new content to the layout.
QVBoxLayout *renewContent(QLayout *layout, QWidget *&content);
