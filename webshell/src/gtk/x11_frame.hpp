#pragma once
#include <gtk/gtk.h>

#include <optional>

namespace webshell::gtk {

// The frame a window manager will put around a window that is not mapped yet, asked for with
// _NET_REQUEST_FRAME_EXTENTS. None without an X11 window manager that answers.
std::optional<GtkBorder> requested_frame_extents(GtkWindow* window);

}  // namespace webshell::gtk

#include <string>
#include <vector>

namespace webshell::gtk {

// A monitor as RandR 1.5 lists it, in logical pixels. RandR monitors without an output (made with
// `xrandr --setmonitor ... none`, as on a split screen) are included, unlike in GDK's own list.
struct X11Monitor {
    std::string name;
    GdkRectangle geometry{};
    GdkRectangle workarea{};
    bool primary = false;
};

// None when the display is not X11 or the server has no RandR 1.5 monitors.
std::optional<std::vector<X11Monitor>> randr_monitors(GdkDisplay* display);

}  // namespace webshell::gtk
