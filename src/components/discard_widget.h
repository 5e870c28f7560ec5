#pragma once

class QWidget;

// Takes `widget` (a row, a chip, a page's content) out of its window at once and deletes it only once
// control is back in the event loop: it may hold the button whose click is being handled. Does nothing
// for null.
void discardWidget(QWidget *widget);
