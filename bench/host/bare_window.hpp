#pragma once
// What the bare start-up floors share with each other: pages from the app's custom scheme, in a window
// of the host's default size with one web view filling it.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

// The default web context with the app's scheme ("orvane", secure as the host registers it) answered
// by `serve`.
inline WebKitWebContext* app_scheme_context(WebKitURISchemeRequestCallback serve) {
    WebKitWebContext* context = webkit_web_context_get_default();
    webkit_web_context_register_uri_scheme(context, "orvane", serve, nullptr, nullptr);
    webkit_security_manager_register_uri_scheme_as_secure(webkit_web_context_get_security_manager(context),
                                                          "orvane");
    return context;
}

// Puts `view` in a window of the host's size, loads `uri` and shows the window.
inline GtkWidget* show_bare_window(GtkWidget* view, const char* uri) {
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
    gtk_container_add(GTK_CONTAINER(window), view);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), uri);
    gtk_widget_show_all(window);
    return window;
}
