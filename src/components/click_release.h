#pragma once

#include <functional>

class QMouseEvent;
class QWidget;

// Whether `event` ends a click on `widget`: the left button let go while still over it. A press that
// is dragged off before the release is no click.
bool isClickRelease(const QWidget *widget, const QMouseEvent *event);

// Runs `onClick` at every click on `widget`, also one on a child that leaves mouse events to it (a
// label). The widget keeps every release of a mouse button to itself, clicks or not, as a widget that
// acts on clicks does: none goes on to its parent. The watcher lives as long as the widget.
void reportClicks(QWidget *widget, std::function<void()> onClick);
