#pragma once

#include <QSize>

class QWidget;

// Lays `page` over the whole window of `parent`, keeps it that size and raises it; without a window it
// shows as a window of its own of `ownSize`. The page stays until it is deleted; whatever lies below
// stays as it was.
void showAsFullPage(QWidget *page, QWidget *parent, QSize ownSize = QSize(1024, 768));
