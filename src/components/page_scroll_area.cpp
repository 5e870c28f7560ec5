/*
 * Builds the scroll areas that pages and strips are made of. Each starts as a
 * framelessScrollArea(), and the other functions add scroll bar rules, a content widget or an app
 * bar above it. Those taking an `owner` install a layout on it, so it must not have one yet.
 */
#include "components/page_scroll_area.h"

#include <QScrollArea>
#include <QVBoxLayout>

#include "components/custom_app_bar.h"

QScrollArea *framelessScrollArea(QWidget *parent, const QString &objectName)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setObjectName(objectName);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    return scroll;
}

QScrollArea *addPageScrollArea(QWidget *owner, const QString &objectName)
{
    auto *outer = new QVBoxLayout(owner);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = framelessScrollArea(owner, objectName);
    // Content whose minimum width exceeds the page is cut off at the side instead of gaining a
    // scroll bar.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);
    return scroll;
}

QScrollArea *stripScrollArea(QWidget *parent, const QString &objectName, Qt::Orientation scrolled)
{
    auto *scroll = framelessScrollArea(parent, objectName);
    if (scrolled == Qt::Horizontal)
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    else
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    // Needs no parent here, because setWidget() makes the scroll area its owner.
    auto *contents = new QWidget;
    contents->setObjectName(QStringLiteral("scrollContents"));
    scroll->setWidget(contents);
    return scroll;
}

AppBarPage addAppBarPage(QWidget *owner, const QString &title, const QString &scrollName)
{
    auto *column = new QVBoxLayout(owner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    AppBarPage page;
    page.bar = new CustomAppBar(title, owner);
    column->addWidget(page.bar);
    page.scroll = framelessScrollArea(owner, scrollName);
    // The stretch of 1 gives the scroll area all height the bar does not need.
    column->addWidget(page.scroll, 1);
    return page;
}
