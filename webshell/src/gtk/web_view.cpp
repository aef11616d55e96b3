// What a web view of the app does with requests, navigations, downloads and bridge messages.
#include <cstring>
#include <filesystem>

#include "../downloads.hpp"
#include "../navigation.hpp"
#include "app.hpp"
#include "scheme_reply.hpp"

namespace webshell {
namespace {

// The address of the document the view shows. The view's own address moves to a new one as soon as its
// load starts, while the document that can still post messages and start navigations is the old one.
constexpr const char* kCommittedUriKey = "webshell-committed-uri";

// The view's RedirectRetryGuard.
constexpr const char* kRetryGuardKey = "webshell-retry-guard";

RedirectRetryGuard& retry_guard(WebKitWebView* view) {
    auto* guard = static_cast<RedirectRetryGuard*>(g_object_get_data(G_OBJECT(view), kRetryGuardKey));
    if (guard == nullptr) {
        guard = new RedirectRetryGuard();
        g_object_set_data_full(G_OBJECT(view), kRetryGuardKey, guard,
                               [](gpointer g) { delete static_cast<RedirectRetryGuard*>(g); });
    }
    return *guard;
}

// The user's download directory (XDG), else ~/Downloads.
std::filesystem::path download_directory() {
    const char* dir = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
    return downloads::download_directory(
        dir != nullptr ? std::optional<std::filesystem::path>(dir) : std::nullopt, g_get_home_dir());
}

}  // namespace

void track_load(WebKitWebView* view, WebKitLoadEvent event) {
    if (event == WEBKIT_LOAD_STARTED) retry_guard(view).load_started();
    if (event == WEBKIT_LOAD_FINISHED) retry_guard(view).load_finished();
    if (event == WEBKIT_LOAD_COMMITTED) {
        const char* uri = webkit_web_view_get_uri(view);
        g_object_set_data_full(G_OBJECT(view), kCommittedUriKey, g_strdup(uri ? uri : ""), g_free);
    }
}

std::string committed_uri(WebKitWebView* view) {
    const auto* uri = static_cast<const char*>(g_object_get_data(G_OBJECT(view), kCommittedUriKey));
    return uri ? uri : "";
}

namespace {

// The shell operations' view of one window of the app.
class GtkSurface final : public ShellSurface {
  public:
    GtkSurface(GtkApp& app, GtkWindowImpl& window) : app_(app), window_(window) {}
    Window& window() override { return window_; }
    const AppIdentity& identity() const override { return app_.identity(); }
    std::string title() override { return window_.title(); }
    int scale_factor() override { return window_.scale(); }
    bool is_visible() override { return window_.is_visible(); }
    bool is_minimized() override { return window_.is_minimized(); }
    bool is_focused() override { return window_.is_focused(); }
    std::vector<Monitor> monitors() override {
        std::vector<Monitor> out;
        for (const auto& m : gtk::logical_monitors(GTK_WIDGET(window_.gtk_window()))) {
            out.push_back(to_monitor(m, window_.scale()));
        }
        return out;
    }
    void close() override { gtk_window_close(window_.gtk_window()); }
    bool has_window(std::string_view label) override { return app_.window(label) != nullptr; }
    void emit(const std::optional<std::string>& label, std::string_view event, const Json& payload) override {
        app_.emit_to(label, event, payload);
    }
    Status open_url(std::string_view url) override { return app_.open_url(url); }
    Status notify(const DesktopNotification& n) override { return app_.notify(n); }

  private:
    GtkApp& app_;
    GtkWindowImpl& window_;
};

}  // namespace

Result<Json> GtkApp::dispatch(GtkWindowImpl& w, std::string_view message) {
    const std::string uri = committed_uri(w.view());
    std::string label = w.label();
    GtkSurface surface(*this, w);
    return handle_bridge_message(message, bridge_token_, config_.permissions, commands_,
                                 {.window = label, .page_origin = origin_of(uri)}, *this, surface,
                                 builder_.call_observer_);
}

void GtkApp::serve_scheme(WebKitURISchemeRequest* request) {
    const char* path = webkit_uri_scheme_request_get_path(request);
    std::string_view p = path ? path : "/";
    const Asset* asset = config_.assets ? resolve_asset(*config_.assets, p) : nullptr;
    if (asset == nullptr) {
        gtk::finish_with_error(request, G_IO_ERROR_NOT_FOUND, "not found");
        return;
    }
    auto bytes = decompress(*asset);
    if (!bytes) {
        gtk::finish_with_error(request, G_IO_ERROR_FAILED, bytes.error().message.c_str());
        return;
    }
    const auto size = static_cast<gint64>(bytes->size());
    GInputStream* stream = gtk::owning_stream(std::move(*bytes));
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, size);
    std::string mime(asset->mime);
    webkit_uri_scheme_response_set_content_type(response, mime.c_str());
    webkit_uri_scheme_response_set_status(response, 200, nullptr);
    if (!asset->content_security_policy.empty()) {
        // The app's documents run only the app's scripts: an injected script cannot reach the bridge.
        SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
        std::string policy(asset->content_security_policy);
        soup_message_headers_append(headers, "Content-Security-Policy", policy.c_str());
        soup_message_headers_set_content_type(headers, mime.c_str(), nullptr);
        webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
    }
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
}

gboolean GtkApp::decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision,
                               WebKitPolicyDecisionType type) {
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
        type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        return FALSE;
    }
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    std::string target = uri ? uri : "";
    const bool new_window = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION;
    auto verdict =
        decide_navigation(navigable_, config_.app_origin(),
                          {.uri = target,
                           .new_window = new_window,
                           .user_gesture = webkit_navigation_action_is_user_gesture(action) != FALSE,
                           .from_app_page = page_is_app(view)});
    switch (verdict) {
        case NavigationVerdict::Load:
            webkit_policy_decision_use(decision);
            break;
        case NavigationVerdict::Download:
            if (new_window) {
                webkit_policy_decision_ignore(decision);
                webkit_web_view_download_uri(view, target.c_str());
            } else {
                webkit_policy_decision_download(decision);
            }
            break;
        case NavigationVerdict::OpenInBrowser:
            webkit_policy_decision_ignore(decision);
            if (auto st = open_url(target); !st) std::cerr << "[webshell] " << st.error().message << "\n";
            break;
        case NavigationVerdict::Ignore:
            webkit_policy_decision_ignore(decision);
            break;
    }
    return TRUE;
}

// Saves a page's download in the user's download directory under the suggested name, never over an
// existing file.
void GtkApp::on_download(WebKitDownload* download) {
    g_signal_connect(download, "decide-destination",
                     G_CALLBACK(+[](WebKitDownload* d, gchar* suggested, gpointer) -> gboolean {
                         auto path = downloads::reserve_download_path(download_directory(),
                                                                      suggested ? suggested : "");
                         if (!path) {
                             std::cerr << "[webshell] download refused: " << path.error().message << "\n";
                             webkit_download_cancel(d);
                             return TRUE;
                         }
                         g_autofree char* dest = g_filename_to_uri(path->c_str(), nullptr, nullptr);
                         // The name was reserved above as an empty file of our own.
                         webkit_download_set_allow_overwrite(d, TRUE);
                         webkit_download_set_destination(d, dest);
                         return TRUE;
                     }),
                     nullptr);
    g_signal_connect(download, "failed", G_CALLBACK(+[](WebKitDownload* d, GError* error, gpointer) {
                         const char* dest = webkit_download_get_destination(d);
                         std::cerr << "[webshell] download " << (dest ? dest : "")
                                   << " failed: " << (error ? error->message : "unknown error") << "\n";
                     }),
                     nullptr);
}

// WebKit refuses to follow an HTTP redirect into another scheme, so a server that sends the view back to
// the app (the end of the SSO flow: a 302 to orvane://localhost/sso/result?...) leaves it on an error page
// at the app's own address. A page of the app can always be served from the table, so load that address
// again as a navigation of its own, once in a row per address so that a real failure cannot loop.
gboolean GtkApp::retry_refused_redirect(WebKitWebView* view, const char* failing_uri, const GError* error) {
    if (failing_uri == nullptr ||
        g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED)) {
        return FALSE;
    }
    auto origin = origin_of(failing_uri);
    if (!origin || *origin != config_.app_origin()) return FALSE;
    if (!retry_guard(view).load_failed(failing_uri)) return FALSE;
    struct Retry {
        WebKitWebView* view;
        std::string uri;
    };
    // Not from inside the failure signal: the new load starts from the main loop.
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        +[](gpointer data) -> gboolean {
            auto* retry = static_cast<Retry*>(data);
            webkit_web_view_load_uri(retry->view, retry->uri.c_str());
            return G_SOURCE_REMOVE;
        },
        new Retry{WEBKIT_WEB_VIEW(g_object_ref(view)), failing_uri},
        +[](gpointer data) {
            auto* retry = static_cast<Retry*>(data);
            g_object_unref(retry->view);
            delete retry;
        });
    return TRUE;
}

}  // namespace webshell
