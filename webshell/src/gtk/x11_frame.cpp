// Kept apart from the rest of the backend: Xlib's macros (Status, None, ...) collide with our names.
#include "x11_frame.hpp"

#include "../monitors.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <gdk/gdkx.h>

namespace webshell::gtk {
namespace {

// A 32-bit CARDINAL property of `window` (Xlib hands format-32 items as longs), at most `max` items;
// empty when the window has no such property.
std::vector<long> cardinal_property(Display* display, ::Window window, Atom property, long max) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::vector<long> out;
    if (XGetWindowProperty(display, window, property, 0, max, False, XA_CARDINAL, &type, &format, &count,
                           &after, &data) == Success &&
        type == XA_CARDINAL && format == 32 && data != nullptr) {
        auto* v = reinterpret_cast<long*>(data);
        out.assign(v, v + count);
    }
    if (data != nullptr) XFree(data);
    return out;
}

}  // namespace

// The frame a window manager will put around a window that is not mapped yet, asked for with
// _NET_REQUEST_FRAME_EXTENTS. None without an X11 window manager that answers.
std::optional<GtkBorder> requested_frame_extents(GtkWindow* window) {
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
    if (gdk == nullptr || !GDK_IS_X11_WINDOW(gdk)) return std::nullopt;
    GdkScreen* screen = gdk_window_get_screen(gdk);
    if (!gdk_x11_screen_supports_net_wm_hint(screen,
                                             gdk_atom_intern_static_string("_NET_REQUEST_FRAME_EXTENTS"))) {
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
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &event);
    XFlush(display);
    // The window manager answers by setting the property; give it a moment.
    for (int attempt = 0; attempt < 100; ++attempt) {
        gdk_x11_display_error_trap_push(gdk_window_get_display(gdk));
        std::vector<long> v = cardinal_property(display, xid, extents, 4);
        gdk_x11_display_error_trap_pop_ignored(gdk_window_get_display(gdk));
        if (v.size() == 4) {
            return GtkBorder{static_cast<gint16>(v[0]), static_cast<gint16>(v[1]), static_cast<gint16>(v[2]),
                             static_cast<gint16>(v[3])};
        }
        g_usleep(5000);
    }
    return std::nullopt;
}

namespace {

// The work area of the current desktop from _NET_WORKAREA; none without a window manager that sets it.
std::optional<GdkRectangle> net_workarea(Display* display) {
    ::Window root = DefaultRootWindow(display);
    auto read_longs = [&](const char* name, long max) -> std::vector<long> {
        Atom atom = XInternAtom(display, name, True);
        return atom == None ? std::vector<long>{} : cardinal_property(display, root, atom, max);
    };
    auto current = read_longs("_NET_CURRENT_DESKTOP", 1);
    auto areas = read_longs("_NET_WORKAREA", 4 * 64);
    auto area = work_area_of_desktop(areas, current.empty() ? std::nullopt : std::optional<long>(current[0]));
    if (!area) return std::nullopt;
    return GdkRectangle{area->x, area->y, area->width, area->height};
}

}  // namespace

std::optional<std::vector<X11Monitor>> randr_monitors(GdkDisplay* display) {
    if (display == nullptr || !GDK_IS_X11_DISPLAY(display)) return std::nullopt;
    Display* x = GDK_DISPLAY_XDISPLAY(display);
    int event_base = 0;
    int error_base = 0;
    int major = 0;
    int minor = 0;
    if (!XRRQueryExtension(x, &event_base, &error_base) || !XRRQueryVersion(x, &major, &minor) ||
        (major < 1 || (major == 1 && minor < 5))) {
        return std::nullopt;
    }
    int count = 0;
    XRRMonitorInfo* info = XRRGetMonitors(x, DefaultRootWindow(x), True, &count);
    if (info == nullptr || count <= 0) {
        if (info != nullptr) XRRFreeMonitors(info);
        return std::nullopt;
    }
    auto workarea = net_workarea(x);
    std::vector<X11Monitor> monitors;
    for (int i = 0; i < count; ++i) {
        X11Monitor m;
        if (char* name = XGetAtomName(x, info[i].name)) {
            m.name = name;
            XFree(name);
        }
        m.geometry = {info[i].x, info[i].y, info[i].width, info[i].height};
        m.workarea = m.geometry;
        // _NET_WORKAREA spans all monitors; the monitor's share is the intersection.
        if (workarea) {
            GdkRectangle inter{};
            if (gdk_rectangle_intersect(&m.geometry, &*workarea, &inter)) m.workarea = inter;
        }
        m.primary = info[i].primary != 0;
        monitors.push_back(std::move(m));
    }
    XRRFreeMonitors(info);
    return monitors;
}

}  // namespace webshell::gtk
