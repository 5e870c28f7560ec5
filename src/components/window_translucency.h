#pragma once

#include <optional>

// Whether the window system composes translucent windows, so that a frameless window's transparent
// pixels show what lies behind it. On X11 without a compositing manager (plain window managers, many
// remote desktop sessions, Xvfb) they come out black; frames that draw rounded corners and a shadow
// draw an opaque rectangle there instead. Asked once per process.
bool translucentWindowsAvailable();

// Pins the answer (tests draw both forms); none asks the window system again.
void overrideTranslucentWindows(std::optional<bool> available);
