#pragma once

class QWidget;

// Lays `page` over the whole window of `parent`, keeps it that size and raises it. The page stays
// until it is deleted; whatever lies below stays as it was.
void showAsFullPage(QWidget *page, QWidget *parent);
