// The start-up floor: one GTK window with one web view that loads the same embedded pages from a
// custom scheme, with the least bridge the page needs to make its first call. Prints the monotonic
// time of that call and exits.
#include <gtk/gtk.h>
#include <time.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <string>

#include <webshell/assets.hpp>

#include "bare_window.hpp"
#include "gtk/scheme_reply.hpp"

// Declared here without a header; serve looks request paths up in the table it returns.
const webshell::AssetTable& orvane_embedded_assets();

namespace {

// Injected at document start, so window.__ORVANE_HOST__ exists before any page script runs. invoke
// and appVersion both post to the probe handler, and the first post ends the program, so no reply
// is ever sent. listen resolves at once to a do-nothing unsubscribe.
const char* kBridge = R"JS(
window.__ORVANE_HOST__ = {
  invoke: (c, a) => window.webkit.messageHandlers.probe.postMessage(JSON.stringify({ c, a })),
  listen: () => Promise.resolve(() => {}),
  appVersion: () => window.webkit.messageHandlers.probe.postMessage('version'),
};)JS";

void serve(WebKitURISchemeRequest* request, gpointer) {
    const webshell::Asset* asset =
        webshell::resolve_asset(orvane_embedded_assets(), webkit_uri_scheme_request_get_path(request));
    // A missing asset is turned into an error result, so an unknown path and a failed
    // decompression share the same not-found reply below.
    auto bytes =
        asset ? webshell::decompress(*asset) : webshell::Result<std::string>(webshell::Error{"missing"});
    if (!bytes) {
        webshell::gtk::finish_with_error(request, G_IO_ERROR_NOT_FOUND, "not found");
        return;
    }
    // The size is read before the bytes are moved into the stream, because the moved-from string
    // can no longer be relied on.
    const auto size = static_cast<gint64>(bytes->size());
    GInputStream* stream = webshell::gtk::owning_stream(std::move(*bytes));
    std::string mime(asset->mime);
    webkit_uri_scheme_request_finish(request, stream, size, mime.c_str());
    g_object_unref(stream);
}

}  // namespace

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    WebKitWebContext* context = app_scheme_context(serve);
    // Marks the scheme CORS-enabled so the page's own requests to orvane URLs are allowed.
    webkit_security_manager_register_uri_scheme_as_cors_enabled(
        webkit_web_context_get_security_manager(context), "orvane");

    WebKitUserContentManager* content = webkit_user_content_manager_new();
    // Registering with reply makes postMessage return a promise, as the bridge's invoke expects.
    // The null argument uses the default script world.
    webkit_user_content_manager_register_script_message_handler_with_reply(content, "probe", nullptr);
    g_signal_connect(content, "script-message-with-reply-received",
                     G_CALLBACK(+[](WebKitUserContentManager*, JSCValue*, WebKitScriptMessageReply*,
                                    gpointer) -> gboolean {
                         // Stamps CLOCK_MONOTONIC in nanoseconds, for example 12 s and 500 ns
                         // print as 12000000500. The fflush is needed because _exit discards
                         // unflushed stdio buffers.
                         timespec now{};
                         clock_gettime(CLOCK_MONOTONIC, &now);
                         std::printf("first-call %lld probe\n",
                                     static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
                         std::fflush(stdout);
                         ::_exit(0);
                     }),
                     nullptr);
    WebKitUserScript* script =
        webkit_user_script_new(kBridge, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);

    // Built with g_object_new so the view carries both the scheme context and the content manager
    // that holds the bridge script and the handler.
    GtkWidget* view = GTK_WIDGET(
        g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content, nullptr));
    show_bare_window(view, "orvane://localhost/index.html");
    // No destroy handler is connected, so this run ends through the first bridge call or by being
    // killed.
    gtk_main();
    return 0;
}
