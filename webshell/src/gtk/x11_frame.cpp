// Kept apart from the rest of the backend: Xlib's macros (Status, None, ...) collide with our names.
#include "x11_frame.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gdk/gdkx.h>

namespace webshell::gtk {

// The frame a window manager will put around a window that is not mapped yet, asked for with
// _NET_REQUEST_FRAME_EXTENTS. None without an X11 window manager that answers.
std::optional<GtkBorder> requested_frame_extents(GtkWindow* window) {
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
    if (gdk == nullptr || !GDK_IS_X11_WINDOW(gdk)) return std::nullopt;
    GdkScreen* screen = gdk_window_get_screen(gdk);
    if (!gdk_x11_screen_supports_net_wm_hint(screen, gdk_atom_intern_static_string("_NET_REQUEST_FRAME_EXTENTS"))) {
        return std::nullopt;
    }
    Display* display = GDK_WINDOW_XDISPLAY(gdk);
    ::Window xid = GDK_WINDOW_XID(gdk);
    Atom request = XInternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", False);
    Atom extents = XInternAtom(display, "_NET_FRAME_EXTENTS", False);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = xid;
    event.xclient.message_type = request;
    event.xclient.format = 32;
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(display);
    // The window manager answers by setting the property; give it a moment.
    for (int attempt = 0; attempt < 100; ++attempt) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        gdk_x11_display_error_trap_push(gdk_window_get_display(gdk));
        int rc = XGetWindowProperty(display, xid, extents, 0, 4, False, XA_CARDINAL, &type, &format, &count, &after,
                                    &data);
        gdk_x11_display_error_trap_pop_ignored(gdk_window_get_display(gdk));
        if (rc == Success && type == XA_CARDINAL && format == 32 && count == 4 && data != nullptr) {
            auto* v = reinterpret_cast<long*>(data);
            GtkBorder border{static_cast<gint16>(v[0]), static_cast<gint16>(v[1]), static_cast<gint16>(v[2]),
                             static_cast<gint16>(v[3])};
            XFree(data);
            return border;
        }
        if (data != nullptr) XFree(data);
        g_usleep(5000);
    }
    return std::nullopt;
}

}  // namespace webshell::gtk
