#include "components/window_translucency.h"

#include <cstdlib>

#include <QByteArray>
#include <QGuiApplication>

#if defined(MORVANTIS_HAVE_XCB)
#include <xcb/xcb.h>

#include <QtGui/qguiapplication_platform.h>
#endif

namespace {

std::optional<bool> &pinnedTranslucency()
{
    static std::optional<bool> pinned;
    return pinned;
}

#if defined(MORVANTIS_HAVE_XCB) && QT_CONFIG(xcb)
// A compositing manager owns the selection "_NET_WM_CM_S<n>" of the screen it composes.
bool x11CompositorRunning()
{
    const auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return false;
    const int screens = xcb_setup_roots_length(xcb_get_setup(connection));
    for (int screen = 0; screen < screens; ++screen) {
        const QByteArray name = QByteArrayLiteral("_NET_WM_CM_S") + QByteArray::number(screen);
        xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 1, quint16(name.size()), name.constData()), nullptr);
        if (!atom)
            continue;
        const xcb_atom_t selection = atom->atom;
        std::free(atom);
        if (selection == XCB_ATOM_NONE)
            continue;
        xcb_get_selection_owner_reply_t *owner =
            xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr);
        if (!owner)
            continue;
        const bool owned = owner->owner != XCB_NONE;
        std::free(owner);
        if (owned)
            return true;
    }
    return false;
}
#endif

bool askWindowSystem()
{
    // Wayland, Windows and macOS always compose; the offscreen platform paints into images.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return true;
#if defined(MORVANTIS_HAVE_XCB) && QT_CONFIG(xcb)
    return x11CompositorRunning();
#else
    return false;
#endif
}

} // namespace

bool translucentWindowsAvailable()
{
    std::optional<bool> &pinned = pinnedTranslucency();
    if (!pinned)
        pinned = askWindowSystem();
    return *pinned;
}

void overrideTranslucentWindows(std::optional<bool> available)
{
    pinnedTranslucency() = available;
}
