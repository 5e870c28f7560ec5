#pragma once

class QMouseEvent;
class QWidget;

// Whether `event` ends a click on `widget`: the left button let go while still over it. A press that
// is dragged off before the release is no click.
bool isClickRelease(const QWidget *widget, const QMouseEvent *event);
