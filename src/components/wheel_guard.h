#pragma once

class QObject;

// Combo boxes, spin boxes and sliders take the mouse wheel only while they have the keyboard focus:
// scrolling a form never changes a value that happens to pass under the pointer, and the wheel
// scrolls the page instead. They no longer take the focus from the wheel either. Scroll bars are not
// guarded: they are how every scroll area scrolls. One filter on the application serves every window;
// it lives as long as `owner`.
void installWheelGuard(QObject *owner);
