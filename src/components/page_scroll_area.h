#pragma once

class QScrollArea;
class QString;
class QWidget;

// Fills `owner` edge to edge with a frameless scroll area `objectName` that scrolls only vertically;
// the caller gives it its content.
QScrollArea *addPageScrollArea(QWidget *owner, const QString &objectName);
