#pragma once
// The window of the bare start-up floors: the host's default size, one web view filling it.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

// Puts `view` in a window of the host's size, loads `uri` and shows the window.
inline GtkWidget* show_bare_window(GtkWidget* view, const char* uri) {
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
    gtk_container_add(GTK_CONTAINER(window), view);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), uri);
    gtk_widget_show_all(window);
    return window;
}
