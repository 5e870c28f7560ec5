#pragma once

#include <QApplication>
#include <QString>
#include <QWidget>

// The visible top-level window of that objectName (a dialog the code under test opened), or none.
inline QWidget *shownTopLevel(const QString &name)
{
    const QWidgetList widgets = QApplication::topLevelWidgets();
    for (QWidget *widget : widgets) {
        if (widget->objectName() == name && widget->isVisible())
            return widget;
    }
    return nullptr;
}
