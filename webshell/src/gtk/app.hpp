#pragma once
// The application: windows and their web views, events to the pages, opening URLs, the custom scheme,
// navigation and downloads, the bridge, automation. Decisions live in toolkit-free code (navigation,
// shell_operations, monitors, downloads); this class carries them out with GTK and WebKit.
#include <gio/gio.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "../shell_operations.hpp"
#include "bridge_script.hpp"
#include "main_thread.hpp"
#include "webshell/app.hpp"
#include "window.hpp"

namespace webshell {

// JSON for a script: ASCII-only output is safe to splice into one; bad UTF-8 is replaced, not thrown on.
inline std::string json_text(const Json& value) {
    return value.dump(-1, ' ', true, Json::error_handler_t::replace);
}

using gtk::GtkWindowImpl;
using gtk::run_on_main;

// Lets a view whose load finished retry a refused redirect again later.
// Feeds the view's load events to its refused-redirect retry guard.
void track_load(WebKitWebView* view, WebKitLoadEvent event);
// The address of the document the view shows ("" before the first one).
std::string committed_uri(WebKitWebView* view);

class GtkApp final : public App, public std::enable_shared_from_this<GtkApp> {
  public:
    GtkApp(Builder& builder, AppConfig config, std::vector<std::string> args, bool automation)
        : builder_(builder), config_(std::move(config)), args_(std::move(args)), automation_(automation) {
        states_ = builder.states_;
        for (const auto& c : builder.commands_) commands_.emplace(c.name, &c);
        allowed_open_schemes_ = {"http", "https", "mailto"};
        for (const auto& s : builder.opener_options_.extra_schemes) allowed_open_schemes_.insert(s);
        navigable_.insert(config_.app_origin());
        for (const auto& o : config_.navigable_origins) {
            if (auto origin = origin_of(o)) navigable_.insert(*origin);
        }
    }

    ~GtkApp() override {
        if (notifier_ != nullptr) g_object_unref(notifier_);
        if (context_ != nullptr) g_object_unref(context_);
    }

    std::shared_ptr<Window> window(std::string_view label) const override {
        auto found = windows_.find(std::string(label));
        if (found == windows_.end() || !found->second->alive()) return nullptr;
        return found->second;
    }

    void emit(std::string_view event, const Json& payload) override { emit_to(std::nullopt, event, payload); }

    // To the pages of the app's origin in one window, or in every window when `label` is none.
    void emit_to(std::optional<std::string> label, std::string_view event, const Json& payload) {
        std::string script = gtk::event_script(config_.bridge_global, config_.app_origin(),
                                               json_text(Json(std::string(event))), json_text(payload));
        std::weak_ptr<GtkApp> weak = weak_from_this();
        run_on_main([weak, script, label] {
            auto self = weak.lock();
            if (!self) return;
            for (auto& [name, w] : self->windows_) {
                if (label && name != *label) continue;
                if (!w->alive() || !self->page_is_app(w->view())) continue;
                webkit_web_view_evaluate_javascript(w->view(), script.c_str(),
                                                    static_cast<gssize>(script.size()), nullptr, nullptr,
                                                    nullptr, nullptr, nullptr);
            }
        });
    }

    Status open_url(std::string_view url) override {
        if (!builder_.opener_) return Error{"opening URLs is not enabled"};
        std::string text(url);
        g_autofree char* scheme = g_uri_parse_scheme(text.c_str());
        if (scheme == nullptr) return Error{"not a URL: " + text};
        std::string lowered(scheme);
        std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (allowed_open_schemes_.count(lowered) == 0)
            return Error{"opening " + lowered + " URLs is not allowed"};
        run_on_main([text] {
            GError* error = nullptr;
            if (!g_app_info_launch_default_for_uri(text.c_str(), nullptr, &error)) {
                std::cerr << "[webshell] cannot open " << text << ": "
                          << (error ? error->message : "unknown error") << "\n";
                g_clear_error(&error);
            }
        });
        return ok();
    }

    const std::vector<std::string>& args() const override { return args_; }
    const AppIdentity& identity() const override { return config_.identity; }
    bool automation() const override { return automation_; }
    void quit() override {
        run_on_main([] {
            if (gtk_main_level() > 0) gtk_main_quit();
        });
    }

    Status build();
    void destroy_windows() {
        for (auto& [label, w] : windows_) {
            if (w->alive()) gtk_widget_destroy(GTK_WIDGET(w->gtk_window()));
        }
    }

    // Whether the document the view shows (not the address it may be loading) is one of the app's.
    bool page_is_app(WebKitWebView* view) const {
        auto origin = origin_of(committed_uri(view));
        return origin && *origin == config_.app_origin();
    }

    // One bridge call from the web view of `w`.
    Result<Json> dispatch(GtkWindowImpl& w, std::string_view message);
    const AppConfig& config() const { return config_; }

    void window_closed(GtkWindowImpl* w) {
        w->mark_destroyed();
        bool any = std::any_of(windows_.begin(), windows_.end(), [](auto& kv) { return kv.second->alive(); });
        if (!any && gtk_main_level() > 0) gtk_main_quit();
    }

    WebKitWebView* automation_view() {
        for (auto& [label, w] : windows_) {
            if (w->alive()) return w->view();
        }
        return nullptr;
    }

    void serve_scheme(WebKitURISchemeRequest* request);
    gboolean decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision,
                           WebKitPolicyDecisionType type);
    void on_download(WebKitDownload* download);
    gboolean retry_refused_redirect(WebKitWebView* view, const char* failing_uri, const GError* error);
    Status notify(const DesktopNotification& n);

  private:
    Status ensure_notifier();
    void notification_activated(std::string target);

    Builder& builder_;
    AppConfig config_;
    std::vector<std::string> args_;
    bool automation_;
    CommandTable commands_;
    std::set<std::string> allowed_open_schemes_;
    std::set<std::string, std::less<>> navigable_;
    std::map<std::string, std::shared_ptr<GtkWindowImpl>> windows_;
    WebKitWebContext* context_ = nullptr;
    GApplication* notifier_ = nullptr;  // made on the first notification
    std::string bridge_token_;          // known only to the script in the app's top frames
};

}  // namespace webshell
