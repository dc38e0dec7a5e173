#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include <QAbstractNativeEventFilter>

class QWidget;

namespace qm {

// The window manager's request to close a window (its title bar's close button, `wmctrl -c`)
// while a modal sheet is up. Qt drops such a request to a window a modal sheet blocks, so it is
// taken here, from X11's own message, before Qt sees it; a window nothing blocks gets its close
// event from Qt as usual. Installed on the application; GUI thread only.
class WindowManagerClose final : public QAbstractNativeEventFilter {
public:
    // The X11 atoms that name the request: a WM_PROTOCOLS client message saying WM_DELETE_WINDOW.
    struct Atoms {
        std::uint32_t protocols = 0;
        std::uint32_t deleteWindow = 0;
    };
    // The atoms of the application's X11 connection; none on any other platform.
    static std::optional<Atoms> x11Atoms();

    // `closed` runs for every such request to `window` that a modal sheet blocks.
    WindowManagerClose(const QWidget& window, Atoms atoms, std::function<void()> closed);
    ~WindowManagerClose() override;
    WindowManagerClose(const WindowManagerClose&) = delete;
    WindowManagerClose& operator=(const WindowManagerClose&) = delete;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    const QWidget& window_;
    Atoms atoms_;
    std::function<void()> closed_;
};

}  // namespace qm
