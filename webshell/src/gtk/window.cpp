/*
 * Lists a display's monitors and connects a toolkit window's signals to its GtkWindowImpl.
 * logical_monitors takes RandR's list whole when one is available and otherwise builds the list
 * from GDK. connect_signals passes the GtkWindowImpl as raw user data to its configure,
 * scale-factor and destroy handlers, so the object has to stay alive while those signals can still
 * fire.
 */
#include "window.hpp"

namespace webshell::gtk {

// RandR's monitor list where the server has one (it includes monitors without an output, which GDK
// leaves out); GDK's otherwise.
std::vector<LogicalMonitor> logical_monitors(GtkWidget* widget) {
    GdkDisplay* display = gtk_widget_get_display(widget);
    std::vector<LogicalMonitor> out;
    // A RandR list is used on its own, with no GDK entries mixed in. A display that is not X11, or
    // a server without RandR 1.5 monitors, falls through to GDK.
    if (auto randr = randr_monitors(display)) {
        for (auto& m : *randr) {
            // The name is moved out of the local copy that randr_monitors returned, which is not
            // used again.
            out.push_back({std::move(m.name),
                           {m.geometry.x, m.geometry.y, m.geometry.width, m.geometry.height},
                           {m.workarea.x, m.workarea.y, m.workarea.width, m.workarea.height},
                           m.primary});
        }
        return out;
    }
    // With no primary monitor reported this is null, so no entry is flagged primary and
    // primary_monitor_of falls back to the first monitor.
    GdkMonitor* primary = gdk_display_get_primary_monitor(display);
    for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
        GdkMonitor* monitor = gdk_display_get_monitor(display, i);
        GdkRectangle geometry{};
        GdkRectangle workarea{};
        gdk_monitor_get_geometry(monitor, &geometry);
        gdk_monitor_get_workarea(monitor, &workarea);
        // The model can be null, which becomes an empty name.
        const char* model = gdk_monitor_get_model(monitor);
        out.push_back({model != nullptr ? model : "",
                       {geometry.x, geometry.y, geometry.width, geometry.height},
                       {workarea.x, workarea.y, workarea.width, workarea.height},
                       monitor == primary});
    }
    return out;
}

void GtkWindowImpl::connect_signals() {
    g_signal_connect(window_, "configure-event",
                     G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer self) -> gboolean {
                         static_cast<GtkWindowImpl*>(self)->on_configure();
                         return FALSE;
                     }),
                     this);
    g_signal_connect(window_, "notify::scale-factor", G_CALLBACK(+[](GObject*, GParamSpec*, gpointer self) {
                         static_cast<GtkWindowImpl*>(self)->on_scale_changed();
                     }),
                     this);
    g_signal_connect(window_, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer self) {
                         auto* w = static_cast<GtkWindowImpl*>(self);
                         // on_destroyed_ may be empty, and it is handed the raw pointer.
                         if (w->on_destroyed_) w->on_destroyed_(w);
                     }),
                     this);
}

}  // namespace webshell::gtk
