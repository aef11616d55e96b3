/* A stand-in desktop notification server (org.freedesktop.Notifications) on the session bus of the
 * test. Each Notify call is printed as one JSON line on standard output; a line "invoke <id> <key>" on
 * standard input makes it emit ActionInvoked for that notification, as a click would. */
#include <gio/gio.h>
#include <stdio.h>
#include <string.h>

static const char *INTROSPECTION =
    "<node><interface name='org.freedesktop.Notifications'>"
    "<method name='Notify'><arg type='s' direction='in'/><arg type='u' direction='in'/>"
    "<arg type='s' direction='in'/><arg type='s' direction='in'/><arg type='s' direction='in'/>"
    "<arg type='as' direction='in'/><arg type='a{sv}' direction='in'/><arg type='i' direction='in'/>"
    "<arg type='u' direction='out'/></method>"
    "<method name='CloseNotification'><arg type='u' direction='in'/></method>"
    "<method name='GetCapabilities'><arg type='as' direction='out'/></method>"
    "<method name='GetServerInformation'><arg type='s' direction='out'/><arg type='s' direction='out'/>"
    "<arg type='s' direction='out'/><arg type='s' direction='out'/></method>"
    "<signal name='ActionInvoked'><arg type='u'/><arg type='s'/></signal>"
    "<signal name='NotificationClosed'><arg type='u'/><arg type='u'/></signal>"
    "</interface></node>";

static GDBusConnection *bus;
static guint next_id = 1;

static void print_json_string(GString *out, const char *s) {
    g_string_append_c(out, '"');
    for (const unsigned char *p = (const unsigned char *)s; *p; ++p) {
        if (*p == '"' || *p == '\\') g_string_append_printf(out, "\\%c", *p);
        else if (*p < 0x20) g_string_append_printf(out, "\\u%04x", *p);
        else g_string_append_c(out, (char)*p);
    }
    g_string_append_c(out, '"');
}

static void on_call(GDBusConnection *c, const char *sender, const char *path, const char *iface,
                    const char *method, GVariant *params, GDBusMethodInvocation *inv, gpointer u) {
    (void)c; (void)sender; (void)path; (void)iface; (void)u;
    if (strcmp(method, "Notify") == 0) {
        const char *app, *icon, *summary, *body;
        guint replaces;
        GVariantIter *actions, *hints;
        gint timeout;
        g_variant_get(params, "(&su&s&s&sasa{sv}i)", &app, &replaces, &icon, &summary, &body, &actions, &hints,
                      &timeout);
        guint id = replaces ? replaces : next_id++;
        GString *line = g_string_new("{\"id\":");
        g_string_append_printf(line, "%u,\"app\":", id);
        print_json_string(line, app);
        g_string_append(line, ",\"summary\":");
        print_json_string(line, summary);
        g_string_append(line, ",\"body\":");
        print_json_string(line, body);
        g_string_append(line, ",\"actions\":[");
        const char *a;
        gboolean first = TRUE;
        while (g_variant_iter_next(actions, "&s", &a)) {
            if (!first) g_string_append_c(line, ',');
            first = FALSE;
            print_json_string(line, a);
        }
        g_string_append(line, "]}\n");
        fputs(line->str, stdout);
        fflush(stdout);
        g_string_free(line, TRUE);
        g_variant_iter_free(actions);
        g_variant_iter_free(hints);
        g_dbus_method_invocation_return_value(inv, g_variant_new("(u)", id));
    } else if (strcmp(method, "GetCapabilities") == 0) {
        const char *caps[] = {"actions", "body", NULL};
        g_dbus_method_invocation_return_value(inv, g_variant_new("(^as)", caps));
    } else if (strcmp(method, "GetServerInformation") == 0) {
        g_dbus_method_invocation_return_value(inv, g_variant_new("(ssss)", "stand-in", "orvane", "1", "1.2"));
    } else {
        g_dbus_method_invocation_return_value(inv, NULL);
    }
}

static gboolean on_input(GIOChannel *ch, GIOCondition cond, gpointer u) {
    (void)u;
    if (cond & (G_IO_HUP | G_IO_ERR)) {
        g_main_loop_quit((GMainLoop *)u);
        return FALSE;
    }
    gchar *line = NULL;
    if (g_io_channel_read_line(ch, &line, NULL, NULL, NULL) != G_IO_STATUS_NORMAL || !line) return TRUE;
    guint id = 0;
    char key[512] = {0};
    if (sscanf(line, "invoke %u %511s", &id, key) == 2) {
        g_dbus_connection_emit_signal(bus, NULL, "/org/freedesktop/Notifications", "org.freedesktop.Notifications",
                                      "ActionInvoked", g_variant_new("(us)", id, key), NULL);
        g_dbus_connection_flush_sync(bus, NULL, NULL);
        printf("{\"invoked\":%u}\n", id);
        fflush(stdout);
    }
    g_free(line);
    return TRUE;
}

static void on_name(GDBusConnection *c, const char *name, gpointer u) {
    (void)c; (void)name; (void)u;
    printf("{\"ready\":true}\n");
    fflush(stdout);
}

static void on_lost(GDBusConnection *c, const char *name, gpointer u) {
    (void)c; (void)name; (void)u;
    fprintf(stderr, "notification_server: could not own %s\n", name);
    exit(1);
}

int main(void) {
    GError *error = NULL;
    bus = g_bus_get_sync(G_BUS_TYPE_SESSION, NULL, &error);
    if (!bus) {
        fprintf(stderr, "notification_server: %s\n", error->message);
        return 1;
    }
    GDBusNodeInfo *info = g_dbus_node_info_new_for_xml(INTROSPECTION, NULL);
    static const GDBusInterfaceVTable vtable = {on_call, NULL, NULL, {0}};
    g_dbus_connection_register_object(bus, "/org/freedesktop/Notifications", info->interfaces[0], &vtable, NULL,
                                      NULL, NULL);
    GMainLoop *loop = g_main_loop_new(NULL, FALSE);
    g_bus_own_name_on_connection(bus, "org.freedesktop.Notifications", G_BUS_NAME_OWNER_FLAGS_NONE, on_name, on_lost,
                                 NULL, NULL);
    GIOChannel *in = g_io_channel_unix_new(0);
    g_io_add_watch(in, G_IO_IN | G_IO_HUP | G_IO_ERR, on_input, loop);
    g_main_loop_run(loop);
    return 0;
}
