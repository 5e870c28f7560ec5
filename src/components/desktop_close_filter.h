#pragma once

#include <optional>

#include <QAbstractNativeEventFilter>
#include <QPointer>
#include <QWidget>

// The desktop's request to close a window (WM_DELETE_WINDOW on X11) never reaches a window that a modal
// dialog blocks: Qt drops it before any event exists. For the program's main window that request is the
// worker ending the program, dialogs and all, so this filter takes it while the window is blocked and
// closes the window as the desktop would have. Every other event passes on untouched.
class DesktopCloseFilter : public QAbstractNativeEventFilter {
public:
    // The X server's numbers for the close request's names.
    struct Atoms {
        quint32 protocols = 0;    // "WM_PROTOCOLS"
        quint32 deleteWindow = 0; // "WM_DELETE_WINDOW"
    };
    // Interned on the program's connection to the X server; none off X11.
    static std::optional<Atoms> serverAtoms();

    DesktopCloseFilter(QWidget *window, Atoms atoms);

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    QPointer<QWidget> m_window;
    Atoms m_atoms;
};
