/*
 * Asks the X server where a top-level window stands, and moves the Qt window there when Qt's
 * position differs. The X11 query is compiled only when GRIDVANE_HAVE_XCB is defined and Qt's
 * platform header exists. Otherwise windowSystemPosition always returns nullopt and
 * settleWindowPosition does nothing.
 */
#include "shell/window_position.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#if defined(GRIDVANE_HAVE_XCB) && __has_include(<QtGui/qguiapplication_platform.h>)
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>
#include <cstdlib>
#define GRIDVANE_ASK_X11 1
#endif

namespace gridvane {

std::optional<QPoint> windowSystemPosition(QWidget *window) {
#ifdef GRIDVANE_ASK_X11
    if (!window || !window->isWindow() || !window->windowHandle() || !window->isVisible())
        return std::nullopt;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return std::nullopt;
    xcb_connection_t *c = x11->connection();
    const auto id = static_cast<xcb_window_t>(window->winId());
    xcb_get_geometry_reply_t *geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr);
    if (!geometry)
        return std::nullopt;
    const xcb_window_t root = geometry->root;
    std::free(geometry);
    // Translating the window's (0, 0) into the root window gives its screen position, even when a
    // frame window is its parent.
    xcb_translate_coordinates_reply_t *at = xcb_translate_coordinates_reply(
        c, xcb_translate_coordinates(c, id, root, 0, 0), nullptr);
    if (!at)
        return std::nullopt;
    const qreal ratio = window->devicePixelRatioF();
    // X reports device pixels, and dividing by the ratio gives Qt's logical pixels: dst_x 300 at
    // ratio 1.5 gives 200.
    const QPoint position(qRound(at->dst_x / ratio), qRound(at->dst_y / ratio));
    std::free(at);
    return position;
#else
    (void)window;
    return std::nullopt;
#endif
}

void settleWindowPosition(QWidget *widget) {
    if (!widget)
        return;
    QWidget *window = widget->window();
    const auto real = windowSystemPosition(window);
    if (real && *real != window->pos())
        window->move(*real);
}

} // namespace gridvane
