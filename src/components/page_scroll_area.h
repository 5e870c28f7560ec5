#pragma once

#include <Qt>

class CustomAppBar;
class QScrollArea;
class QString;
class QWidget;

// A scroll area `objectName` in `parent` without a frame, whose content takes the area's width.
QScrollArea *framelessScrollArea(QWidget *parent, const QString &objectName);

// Fills `owner` edge to edge with a frameless scroll area `objectName` that scrolls only vertically;
// the caller gives it its content.
QScrollArea *addPageScrollArea(QWidget *owner, const QString &objectName);

// A strip that scrolls only along `scrolled`: a frameless scroll area `objectName` in `parent` that shows
// its parent's background. Its content widget "scrollContents" is set and waits for its layout.
QScrollArea *stripScrollArea(QWidget *parent, const QString &objectName, Qt::Orientation scrolled);

// A pushed page's column: the app bar `title` at the top of `owner` and below it, taking the rest, a
// frameless scroll area (named `scrollName` when one is given). The caller connects the bar's back
// arrow and gives the scroll area its content.
struct AppBarPage {
    CustomAppBar *bar = nullptr;
    QScrollArea *scroll = nullptr;
};
AppBarPage addAppBarPage(QWidget *owner, const QString &title, const QString &scrollName);
