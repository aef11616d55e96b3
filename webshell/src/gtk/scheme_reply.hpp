#pragma once
// Handing a custom-scheme request its answer: the shell's web views and the start-up benchmark's bare
// window serve the embedded assets the same way.
#include <gio/gio.h>
#include <webkit2/webkit2.h>

#include <string>

namespace webshell::gtk {

// A stream over `bytes` that owns them: WebKit reads it after the scheme handler has returned.
inline GInputStream* owning_stream(std::string bytes) {
    auto* owned = new std::string(std::move(bytes));
    GBytes* data = g_bytes_new_with_free_func(
        owned->data(), owned->size(), [](gpointer s) { delete static_cast<std::string*>(s); }, owned);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(data);
    g_bytes_unref(data);  // the stream keeps its own reference
    return stream;
}

inline void finish_with_error(WebKitURISchemeRequest* request, GIOErrorEnum code, const char* message) {
    GError* error = g_error_new_literal(G_IO_ERROR, code, message);
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
}

}  // namespace webshell::gtk
