// Building the application from its configuration and running the main loop.
#include "app.hpp"

#include <cstdio>
#include <filesystem>

#include "bridge_script.hpp"

namespace webshell {
namespace {

// The name under which each window's content manager registers its reply-capable message handler;
// the same name is spliced into the bridge script, so the page posts to exactly this handler.
constexpr const char* kMessageHandler = "webshell";

}  // namespace

// Returns the first error it meets; windows already made stay in windows_, so run destroys them.
// Permission and token checks come before any window, so those failures leave nothing to clean up.
Status GtkApp::build() {
    std::string scheme = config_.scheme;
    WebKitWebsiteDataManager* data = nullptr;
    // Automation runs get an ephemeral data manager: cookies and storage stay in memory and
    // nothing from a test session reaches disk.
    if (automation_) {
        data = webkit_website_data_manager_new_ephemeral();
    } else {
        // Data and cache go under subdirectories named by the identifier, so apps with different
        // identifiers never share storage.
        auto base = std::filesystem::path(g_get_user_data_dir()) / config_.identity.identifier;
        auto cache = std::filesystem::path(g_get_user_cache_dir()) / config_.identity.identifier;
        data = webkit_website_data_manager_new("base-data-directory", base.c_str(), "base-cache-directory",
                                               cache.c_str(), nullptr);
    }
    context_ = webkit_web_context_new_with_website_data_manager(data);
    // The context keeps its own reference to the data manager, so the local one is dropped here.
    g_object_unref(data);

    // No destroy function is given, so `this` must stay valid as long as the context can serve
    // requests; the destructor releases context_.
    webkit_web_context_register_uri_scheme(
        context_, scheme.c_str(),
        +[](WebKitURISchemeRequest* request, gpointer self) {
            static_cast<GtkApp*>(self)->serve_scheme(request);
        },
        this, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context_);
    // Marked secure and CORS-enabled so pages of the scheme count as a secure origin and can be
    // fetched across origins.
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
    // Connected on the context rather than on a view, so downloads from every window reach
    // on_download.
    g_signal_connect(context_, "download-started",
                     G_CALLBACK(+[](WebKitWebContext*, WebKitDownload* download, gpointer self) {
                         static_cast<GtkApp*>(self)->on_download(download);
                     }),
                     this);

    // Automation is only allowed with the automation flag; the session is told the product name
    // and version, and asked views come from existing windows.
    if (automation_) {
        webkit_web_context_set_automation_allowed(context_, TRUE);
        g_signal_connect(
            context_, "automation-started",
            G_CALLBACK(+[](WebKitWebContext*, WebKitAutomationSession* session, gpointer self) {
                auto* app = static_cast<GtkApp*>(self);
                auto* info = webkit_application_info_new();
                webkit_application_info_set_name(info, app->config_.identity.product_name.c_str());
                unsigned major = 0;
                unsigned minor = 0;
                unsigned micro = 0;
                // Fields that do not parse stay 0: "2.5" gives 2.5.0, and "beta" gives 0.0.0.
                std::sscanf(app->config_.identity.version.c_str(), "%u.%u.%u", &major, &minor, &micro);
                webkit_application_info_set_version(info, major, minor, micro);
                webkit_automation_session_set_application_info(session, info);
                webkit_application_info_unref(info);
                g_signal_connect(
                    session, "create-web-view",
                    G_CALLBACK(+[](WebKitAutomationSession*, gpointer app_ptr) -> WebKitWebView* {
                        // Hands the session the first live window in label order, because windows_
                        // is a std::map, or null when every window has closed.
                        return static_cast<GtkApp*>(app_ptr)->automation_view();
                    }),
                    app);
            }),
            this);
    }

    // A permission for an operation the shell does not have is a mistake in the configuration.
    for (const auto& [window, operations] : config_.permissions.operations_by_window) {
        for (const auto& op : operations) {
            if (find_shell_operation(op) == nullptr)
                return Error{"window " + window + " is granted unknown operation " + op};
        }
    }

    // One token per build, spliced into every window's script; a failure stops the build before
    // any window exists.
    auto token = new_bridge_token();
    if (!token) return token.error();
    bridge_token_ = std::move(*token);

    std::string origin = config_.app_origin();
    // The start_facts callback runs once per build, and every window gets the same text; without a
    // callback, pages see an empty object.
    const std::string facts = builder_.start_facts_ ? builder_.start_facts_().dump() : "{}";
    for (const auto& wc : config_.windows) {
        // Labels key windows_, so a second window with a taken label fails here, before any of its
        // widgets are made.
        if (windows_.count(wc.label) != 0) return Error{"two windows labelled " + wc.label};
        // Each window gets its own content manager, so the message signal below can carry that
        // window's impl as user data.
        WebKitUserContentManager* content = webkit_user_content_manager_new();
        webkit_user_content_manager_register_script_message_handler_with_reply(content, kMessageHandler,
                                                                               nullptr);
        std::string script =
            gtk::bridge_script(config_.bridge_global, origin, kMessageHandler, bridge_token_, facts);
        // Only documents of the app's origin get the script (and its token).
        const std::string pattern = gtk::bridge_script_pattern(origin);
        const gchar* allow[] = {pattern.c_str(), nullptr};
        // Injected at document start in the top frame only, so the global is defined before any
        // page script can claim its name.
        WebKitUserScript* user_script =
            webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                   WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
        webkit_user_content_manager_add_script(content, user_script);
        webkit_user_script_unref(user_script);

        auto* view = WEBKIT_WEB_VIEW(
            g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_, "user-content-manager", content,
                         "is-controlled-by-automation", automation_ ? TRUE : FALSE, nullptr));
        // The view keeps the content manager alive, which is why `content` can still be connected
        // to below after this unref.
        g_object_unref(content);
        // Automation sessions keep WebKit's default: on the CPU path WebKitWebDriver's screenshots of a
        // painted page never finish (WebKitGTK 2.50), and the tests and the tour take screenshots.
        if (!config_.gpu_compositing && !automation_) {
            webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(view),
                                                             WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
        }

        GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        gtk_window_set_title(GTK_WINDOW(window), wc.title.c_str());
        gtk_window_set_default_size(GTK_WINDOW(window), static_cast<int>(wc.width),
                                    static_cast<int>(wc.height));
        gtk_window_set_resizable(GTK_WINDOW(window), wc.resizable);
        gtk_window_set_decorated(GTK_WINDOW(window), wc.decorations);
        gtk_window_set_icon_name(GTK_WINDOW(window), config_.identity.package_name.c_str());
        // Hints are set only when some minimum is set; the other dimension is then passed as 0.
        if (wc.min_width > 0 || wc.min_height > 0) {
            GdkGeometry hints{};
            hints.min_width = static_cast<int>(wc.min_width);
            hints.min_height = static_cast<int>(wc.min_height);
            gtk_window_set_geometry_hints(GTK_WINDOW(window), nullptr, &hints, GDK_HINT_MIN_SIZE);
        }
        gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
        // Realized now so its GDK window exists even when the window is never shown.
        gtk_widget_realize(window);

        // The close callback runs window_closed, which ends the main loop once no window is alive.
        auto impl =
            std::make_shared<GtkWindowImpl>(wc, window, view, [this](GtkWindowImpl* w) { window_closed(w); });
        impl->connect_signals();
        g_signal_connect(
            content, "script-message-with-reply-received",
            G_CALLBACK(+[](WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                           gpointer self) -> gboolean {
                // The app is found through the view's "webshell-app" data, which is set right
                // after this connect and before the main loop can deliver any message.
                auto* w = static_cast<GtkWindowImpl*>(self);
                auto* app = static_cast<GtkApp*>(g_object_get_data(G_OBJECT(w->view()), "webshell-app"));
                std::string message;
                // A message that is not a string reaches dispatch as an empty string.
                if (jsc_value_is_string(value)) {
                    g_autofree char* text = jsc_value_to_string(value);
                    message = text ? text : "";
                }
                auto result = app->dispatch(*w, message);
                if (result) {
                    // json_text gives ASCII-only JSON, which the script parses with JSON.parse; an
                    // error instead rejects the page's promise with its message.
                    std::string text = json_text(*result);
                    JSCValue* reply_value = jsc_value_new_string(jsc_value_get_context(value), text.c_str());
                    webkit_script_message_reply_return_value(reply, reply_value);
                    g_object_unref(reply_value);
                } else {
                    webkit_script_message_reply_return_error_message(reply, result.error().message.c_str());
                }
                // TRUE tells WebKit the reply has been handled here.
                return TRUE;
            }),
            impl.get());
        g_object_set_data(G_OBJECT(view), "webshell-app", this);
        // The page (or an automation session ending) asked to close its view: close the window.
        g_signal_connect(view, "close", G_CALLBACK(+[](WebKitWebView* v, gpointer) {
                             if (GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(v));
                                 GTK_IS_WINDOW(top)) {
                                 gtk_widget_destroy(top);
                             }
                         }),
                         nullptr);
        g_signal_connect(view, "decide-policy",
                         G_CALLBACK(+[](WebKitWebView* v, WebKitPolicyDecision* decision,
                                        WebKitPolicyDecisionType type, gpointer self) -> gboolean {
                             return static_cast<GtkApp*>(self)->decide_policy(v, decision, type);
                         }),
                         this);
        // Returning TRUE from load-failed stops WebKit's default error page, so
        // retry_refused_redirect decides whether that page shows.
        g_signal_connect(view, "load-failed",
                         G_CALLBACK(+[](WebKitWebView* v, WebKitLoadEvent, gchar* failing_uri, GError* error,
                                        gpointer self) -> gboolean {
                             return static_cast<GtkApp*>(self)->retry_refused_redirect(v, failing_uri, error);
                         }),
                         this);
        // track_load lets a view whose load has finished retry a refused redirect again.
        g_signal_connect(
            view, "load-changed",
            G_CALLBACK(+[](WebKitWebView* v, WebKitLoadEvent event, gpointer) { track_load(v, event); }),
            nullptr);
        // Makes the path absolute: "" becomes "/", "index.html" becomes "/index.html", and "/a" is
        // kept.
        std::string path =
            wc.content_path.empty() || wc.content_path[0] != '/' ? "/" + wc.content_path : wc.content_path;
        std::string uri = origin + path;
        // The load starts whether or not the window is shown, so hidden windows still hold their
        // page.
        webkit_web_view_load_uri(view, uri.c_str());
        if (wc.visible) gtk_widget_show_all(window);
        // Stored last; from here on the map keeps the impl that the message handler's user data
        // points at.
        windows_.emplace(wc.label, std::move(impl));
    }
    return ok();
}

Builder& Builder::opener(OpenerOptions options) {
    // Opening URLs stays refused until this is called; the app allows http, https and mailto, plus
    // the extra schemes given here.
    opener_ = true;
    opener_options_ = std::move(options);
    return *this;
}
Builder& Builder::deep_link(std::vector<std::string> /*schemes*/) {
    return *this;
}
// A non-empty handler turns on the single-instance election in run.
Builder& Builder::single_instance(SecondLaunchHandler handler) {
    second_launch_ = std::move(handler);
    return *this;
}
// Without a handler, notify fails and activations are ignored.
Builder& Builder::notifications(NotificationHandler on_activate) {
    notification_handler_ = std::move(on_activate);
    return *this;
}
// Duplicate names are not checked here; run refuses them before anything starts.
Builder& Builder::command(Command c) {
    commands_.push_back(std::move(c));
    return *this;
}
Builder& Builder::observe_calls(std::function<void(std::string_view)> observer) {
    call_observer_ = std::move(observer);
    return *this;
}
Builder& Builder::start_facts(std::function<Json()> facts) {
    start_facts_ = std::move(facts);
    return *this;
}

// Runs after build and before the main loop; if it fails, run destroys the windows.
Builder& Builder::setup(SetupStep step) {
    setup_ = std::move(step);
    return *this;
}

Result<int> Builder::run(AppConfig config, int argc, char** argv) {
    // Marked first, so run_on_main calls made from this thread run at once.
    gtk::mark_main_thread();
    std::vector<std::string> args(argv, argv + argc);
    // Args are copied before gtk_init_check, which may remove GTK options from argc and argv, so
    // args_ keeps every argument.
    bool automation = std::find(args.begin(), args.end(), kAutomationFlag) != args.end();
    if (duplicate_state_) return Error{"a type of managed state was registered twice"};
    {
        std::set<std::string> names;
        for (const auto& c : commands_) {
            if (!names.insert(c.name).second) return Error{"command " + c.name + " registered twice"};
        }
    }

    // Elect before touching the display: a second launch only hands over its arguments.
    std::unique_ptr<single_instance::Primary> primary;
    if (second_launch_) {
        auto where = single_instance::rendezvous_for(config.identity.identifier);
        if (!where) return where.error();
        std::error_code ec;
        // If the working directory cannot be read, an empty string is sent in its place.
        auto cwd = std::filesystem::current_path(ec);
        auto election = single_instance::elect(*where, {args, ec ? std::string() : cwd.string()});
        if (!election) return election.error();
        // Another process holds the rendezvous and has the arguments, so this one exits with 0
        // without opening a display.
        if (std::holds_alternative<single_instance::Forwarded>(*election)) return 0;
        primary = std::move(std::get<std::unique_ptr<single_instance::Primary>>(*election));
        // Answer later launches from now on; what they carry is kept until the app is ready for it.
        primary->start();
    }

    if (!gtk_init_check(&argc, &argv)) return Error{"cannot open a display (is DISPLAY set?)"};

    // The app keeps a reference to this Builder, whose handlers and commands it calls, so the
    // builder must outlive it.
    auto app = std::make_shared<GtkApp>(*this, std::move(config), std::move(args), automation);
    if (auto st = app->build(); !st) {
        app->destroy_windows();
        return st.error();
    }
    if (setup_) {
        if (auto st = setup_(app); !st) {
            app->destroy_windows();
            return st.error();
        }
    }
    if (primary) {
        // A launch that arrives after the app is gone is dropped, not delivered.
        std::weak_ptr<GtkApp> weak = app;
        auto handler = second_launch_;
        // The handler is attached only after build and setup have succeeded, using a copy of
        // second_launch_.
        primary->start([weak, handler](single_instance::Launch launch) {
            if (auto self = weak.lock()) handler(self, std::move(launch));
        });
    }
    // Returns when window_closed finds no live window or when quit is called.
    gtk_main();
    // The listener thread must not outlive the app it calls into.
    primary.reset();
    return 0;
}

// The desktop's notifications belong to a GApplication of the app's identifier. It is registered
// non-unique: the single-instance rendezvous stays ours, and the notification backend activates the
// actions of this object in-process.
Status GtkApp::ensure_notifier() {
    // Made on the first notification and reused by later calls.
    if (notifier_ != nullptr) return ok();
    const std::string& id = config_.identity.identifier;
    // GLib's rules apply, so an identifier without a dot, such as "myapp", is refused before
    // anything is made.
    if (!g_application_id_is_valid(id.c_str())) return Error{"not an application id: " + id};
    notifier_ = g_application_new(id.c_str(), G_APPLICATION_NON_UNIQUE);
    // Both the default action and the button of each notification name this action as
    // "app.open-route", with the route as a string target.
    GSimpleAction* open = g_simple_action_new("open-route", G_VARIANT_TYPE_STRING);
    g_signal_connect(
        open, "activate", G_CALLBACK(+[](GSimpleAction*, GVariant* target, gpointer self) {
            // An activation without a target is ignored.
            if (target == nullptr) return;
            static_cast<GtkApp*>(self)->notification_activated(g_variant_get_string(target, nullptr));
        }),
        this);
    g_action_map_add_action(G_ACTION_MAP(notifier_), G_ACTION(open));
    g_object_unref(open);
    GError* error = nullptr;
    // On failure, notifier_ is cleared so the next notify tries again from the start.
    if (!g_application_register(notifier_, nullptr, &error)) {
        std::string message = error ? error->message : "unknown error";
        g_clear_error(&error);
        g_clear_object(&notifier_);
        return Error{"desktop notifications are not available: " + message};
    }
    return ok();
}

Status GtkApp::notify(const DesktopNotification& n) {
    if (!builder_.notification_handler_) return Error{"desktop notifications are not enabled"};
    if (auto st = ensure_notifier(); !st) return st;
    GNotification* note = g_notification_new(n.title.c_str());
    if (!n.body.empty()) g_notification_set_body(note, n.body.c_str());
    GIcon* icon = g_themed_icon_new(config_.identity.package_name.c_str());
    g_notification_set_icon(note, icon);
    g_object_unref(icon);
    g_notification_set_default_action_and_target(note, "app.open-route", "s", n.target.c_str());
    g_notification_add_button_with_target(note, n.action_label.c_str(), "app.open-route", "s",
                                          n.target.c_str());
    // Sending again with the same id replaces the earlier notification.
    g_application_send_notification(notifier_, n.id.c_str(), note);
    g_object_unref(note);
    return ok();
}

void GtkApp::notification_activated(std::string target) {
    // The target comes back from the notification service, which any program on the bus can act as.
    if (!is_app_route(target) || !builder_.notification_handler_) return;
    // shared_from_this works because run creates the app with make_shared.
    builder_.notification_handler_(shared_from_this(), std::move(target));
}

}  // namespace webshell
