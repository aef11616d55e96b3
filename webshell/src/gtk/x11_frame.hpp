#pragma once
#include <gtk/gtk.h>

#include <optional>

namespace webshell::gtk {

// The frame a window manager will put around a window that is not mapped yet, asked for with
// _NET_REQUEST_FRAME_EXTENTS. None without an X11 window manager that answers.
std::optional<GtkBorder> requested_frame_extents(GtkWindow* window);

}  // namespace webshell::gtk
