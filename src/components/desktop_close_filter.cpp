#include "components/desktop_close_filter.h"

#include <cstdint>

#include <QGuiApplication>
#include <QWindow>

#if defined(MORVANTIS_HAVE_XCB)
#include <cstdlib>
#include <xcb/xcb.h>

#include <QtGui/qguiapplication_platform.h>
#endif

namespace {

// The wire layout of an X11 client message as the xcb platform hands it over; only what the close
// request needs is read.
struct X11ClientMessage {
    std::uint8_t responseType;
    std::uint8_t format;
    std::uint16_t sequence;
    std::uint32_t window;
    std::uint32_t type;
    std::uint32_t data32[5];
};

constexpr std::uint8_t x11ClientMessage = 33;
// The highest bit marks an event that another client sent.
constexpr std::uint8_t x11SentBit = 0x80;

} // namespace

std::optional<DesktopCloseFilter::Atoms> DesktopCloseFilter::serverAtoms()
{
#if defined(MORVANTIS_HAVE_XCB) && QT_CONFIG(xcb)
    const auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return std::nullopt;
    const auto intern = [connection](const QByteArray &name) -> quint32 {
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, quint16(name.size()), name.constData()), nullptr);
        if (!reply)
            return 0;
        const quint32 atom = reply->atom;
        std::free(reply);
        return atom;
    };
    const Atoms atoms{.protocols = intern("WM_PROTOCOLS"), .deleteWindow = intern("WM_DELETE_WINDOW")};
    if (atoms.protocols == 0 || atoms.deleteWindow == 0)
        return std::nullopt;
    return atoms;
#else
    return std::nullopt;
#endif
}

DesktopCloseFilter::DesktopCloseFilter(QWidget *window, Atoms atoms)
    : m_window(window)
    , m_atoms(atoms)
{
}

bool DesktopCloseFilter::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t" || !message || !m_window)
        return false;
    const auto *event = static_cast<const X11ClientMessage *>(message);
    if ((event->responseType & ~x11SentBit) != x11ClientMessage || event->format != 32 ||
        event->type != m_atoms.protocols || event->data32[0] != m_atoms.deleteWindow)
        return false;
    QWindow *window = m_window->windowHandle();
    if (!window || event->window != window->winId())
        return false;
    // Unblocked, the request reaches the window as a close event of its own.
    QWindow *modal = QGuiApplication::modalWindow();
    if (!modal || modal == window)
        return false;
    // After the dispatcher is done with the event: the close runs the window's whole ending.
    QMetaObject::invokeMethod(
        m_window, [target = m_window] { target->close(); }, Qt::QueuedConnection);
    return true;
}
