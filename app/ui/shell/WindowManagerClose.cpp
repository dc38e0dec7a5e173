/*
 * Looks at raw X11 events ahead of Qt and picks out the close request for one window while a modal
 * window is up. The atoms from x11Atoms() tell that request from other client messages. Everything
 * else is passed on by returning false.
 */
#include "app/ui/shell/WindowManagerClose.h"

#include <cstdlib>
#include <memory>
#include <string_view>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

namespace qm {

std::optional<WindowManagerClose::Atoms> WindowManagerClose::x11Atoms() {
    const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection) return std::nullopt;
    const auto atom = [connection](std::string_view name) -> std::uint32_t {
        // The 1 asks for existing atoms only, so an unknown name yields XCB_ATOM_NONE instead of a
        // new atom.
        const xcb_intern_atom_cookie_t cookie =
            xcb_intern_atom(connection, 1, static_cast<std::uint16_t>(name.size()), name.data());
        // xcb allocates the reply with malloc, so it is released with free.
        const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
            xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
        return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    };
    const Atoms atoms{.protocols = atom("WM_PROTOCOLS"), .deleteWindow = atom("WM_DELETE_WINDOW")};
    if (atoms.protocols == XCB_ATOM_NONE || atoms.deleteWindow == XCB_ATOM_NONE) return std::nullopt;
    return atoms;
}

WindowManagerClose::WindowManagerClose(const QWidget& window, Atoms atoms, std::function<void()> closed)
    : window_(window), atoms_(atoms), closed_(std::move(closed)) {
    QCoreApplication::instance()->installNativeEventFilter(this);
}

WindowManagerClose::~WindowManagerClose() {
    // The application may already be gone when this object is destroyed.
    if (QCoreApplication::instance()) QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool WindowManagerClose::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks an event another client sent, as the window manager sends this one.
    if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE) return false;
    const auto* request = static_cast<const xcb_client_message_event_t*>(message);
    // Format 32 is checked first, as data32 is meaningful only then.
    if (request->format != 32 || request->type != atoms_.protocols || request->data.data32[0] != atoms_.deleteWindow) {
        return false;
    }
    // Unlike winId(), this does not create a native window; 0 means there is none yet.
    const WId window = window_.internalWinId();
    if (window == 0 || request->window != window || !QGuiApplication::modalWindow()) return false;
    closed_();
    // True keeps the event from Qt, since `closed_` has dealt with it.
    return true;
}

}  // namespace qm
