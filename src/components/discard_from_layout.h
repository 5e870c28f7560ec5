#pragma once

class QLayout;
class QWidget;

// Takes `widget` (the content a render replaces) out of `layout` and discards it as discardWidget
// does, leaving `widget` null. Does nothing for null.
void discardFromLayout(QLayout *layout, QWidget *&widget);
