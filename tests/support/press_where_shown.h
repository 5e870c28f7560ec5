#pragma once

// A press of the mouse as the window system hands it to the program: to what the window shows at the
// point, not to the widget a test holds. Header-only: the test support library does not link the
// widgets.
//
// QTest::mouseClick(widget, ...) delivers to the one widget it is given, whatever lies over it: a busy
// cover over the page, a dialog shown in the page or over the window. A user's press reaches what lies
// on top at that point, and a window under a modal dialog takes none.

#include <optional>

#include <QApplication>
#include <QPoint>
#include <QTest>
#include <QWidget>

// What a press at `widget`'s point `local` reaches: the window's child shown at that point, the
// window itself where no child lies, or null while a popup or a modal dialog that is not the widget's
// window (nor one below it) takes every press.
inline QWidget *widgetShownAt(QWidget *widget, QPoint local)
{
    QWidget *window = widget->window();
    const auto inside = [window](QWidget *over) {
        for (QWidget *at = window; at; at = at->parentWidget())
            if (at == over)
                return true;
        return false;
    };
    if (QWidget *popup = QApplication::activePopupWidget(); popup && !inside(popup))
        return nullptr;
    if (QWidget *modal = QApplication::activeModalWidget(); modal && !inside(modal))
        return nullptr;
    QWidget *shown = window->childAt(window->mapFromGlobal(widget->mapToGlobal(local)));
    return shown ? shown : window;
}

// Clicks `widget` at `local` (its middle when not given) where the window shows it: the press goes to
// what is shown there, which is the widget or one of its children. True when it went; false, with no
// press at all, when something else lies on top there (a cover, a dialog) or the widget is not shown.
inline bool pressWhereShown(QWidget *widget, std::optional<QPoint> local = std::nullopt)
{
    if (!widget || !widget->isVisible())
        return false;
    const QPoint at = local.value_or(widget->rect().center());
    QWidget *shown = widgetShownAt(widget, at);
    if (!shown || (shown != widget && !widget->isAncestorOf(shown)))
        return false;
    QTest::mouseClick(shown, Qt::LeftButton, {}, shown->mapFromGlobal(widget->mapToGlobal(at)));
    return true;
}
