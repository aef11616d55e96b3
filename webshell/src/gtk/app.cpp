// The GTK 3 + WebKitGTK backend of the shell: windows, web views, the custom scheme, the command bridge,
// events, navigation policy, automation and the main loop.
#include <gio/gio.h>
#include <gtk/gtk.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <limits>
#include <mutex>
#include <set>
#include <thread>

#include "../downloads.hpp"
#include "../navigation.hpp"
#include "bridge_script.hpp"
#include "x11_frame.hpp"
#include "webshell/app.hpp"

namespace webshell {
namespace {

constexpr const char* kMessageHandler = "webshell";
// The address whose failed load a web view already retried (see retry_refused_redirect).
constexpr const char* kRetriedUriKey = "webshell-retried-uri";

std::thread::id g_main_thread;

bool on_main_thread() { return std::this_thread::get_id() == g_main_thread; }

// Runs `fn` on the main loop: at once when called there, otherwise queued.
void run_on_main(std::function<void()> fn) {
    if (on_main_thread()) {
        fn();
        return;
    }
    auto* boxed = new std::function<void()>(std::move(fn));
    g_main_context_invoke_full(
        nullptr, G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            (*static_cast<std::function<void()>*>(data))();
            return G_SOURCE_REMOVE;
        },
        boxed, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

std::uint32_t to_physical(int logical, int scale) {
    long long v = static_cast<long long>(logical) * scale;
    return static_cast<std::uint32_t>(std::clamp<long long>(v, 0, std::numeric_limits<std::uint32_t>::max()));
}

std::int32_t to_physical_signed(int logical, int scale) {
    long long v = static_cast<long long>(logical) * scale;
    return static_cast<std::int32_t>(
        std::clamp<long long>(v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

int to_logical(long long physical, int scale) {
    double v = std::round(static_cast<double>(physical) / std::max(scale, 1));
    return static_cast<int>(std::clamp(v, static_cast<double>(std::numeric_limits<int>::min() / 2),
                                       static_cast<double>(std::numeric_limits<int>::max() / 2)));
}

struct LogicalMonitor {
    std::string name;
    GdkRectangle geometry{};
    GdkRectangle workarea{};
    bool primary = false;
};

// RandR's monitor list where the server has one (it includes monitors without an output, which GDK
// leaves out); GDK's otherwise.
std::vector<LogicalMonitor> logical_monitors(GtkWidget* widget) {
    GdkDisplay* display = gtk_widget_get_display(widget);
    std::vector<LogicalMonitor> out;
    if (auto randr = gtk::randr_monitors(display)) {
        for (auto& m : *randr) out.push_back({std::move(m.name), m.geometry, m.workarea, m.primary});
        return out;
    }
    GdkMonitor* primary = gdk_display_get_primary_monitor(display);
    for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
        GdkMonitor* monitor = gdk_display_get_monitor(display, i);
        LogicalMonitor m;
        const char* model = gdk_monitor_get_model(monitor);
        m.name = model != nullptr ? model : "";
        gdk_monitor_get_geometry(monitor, &m.geometry);
        gdk_monitor_get_workarea(monitor, &m.workarea);
        m.primary = monitor == primary;
        out.push_back(std::move(m));
    }
    return out;
}

Monitor to_monitor(const LogicalMonitor& lm, int scale) {
    Monitor m;
    m.name = lm.name;
    m.position = {to_physical_signed(lm.geometry.x, scale), to_physical_signed(lm.geometry.y, scale)};
    m.size = {to_physical(lm.geometry.width, scale), to_physical(lm.geometry.height, scale)};
    m.work_area = {{to_physical_signed(lm.workarea.x, scale), to_physical_signed(lm.workarea.y, scale)},
                   {to_physical(lm.workarea.width, scale), to_physical(lm.workarea.height, scale)}};
    m.scale_factor = static_cast<double>(scale);
    return m;
}

// The user's download directory (XDG), else ~/Downloads.
std::filesystem::path download_directory() {
    if (const char* dir = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD); dir != nullptr && dir[0] != '\0') {
        return dir;
    }
    return std::filesystem::path(g_get_home_dir()) / "Downloads";
}

std::string json_text(const Json& value) {
    // ASCII-only output is safe to splice into a script; bad UTF-8 is replaced rather than thrown on.
    return value.dump(-1, ' ', true, Json::error_handler_t::replace);
}

}  // namespace

class GtkApp;

class GtkWindowImpl final : public Window, public std::enable_shared_from_this<GtkWindowImpl> {
public:
    GtkWindowImpl(GtkApp& app, const WindowConfig& config, GtkWidget* window, WebKitWebView* view)
        : app_(app), label_(config.label), window_(GTK_WINDOW(window)), view_(view) {
        g_object_ref(window_);
    }
    ~GtkWindowImpl() override { g_object_unref(window_); }

    std::string label() const override { return label_; }
    WebKitWebView* view() const { return view_; }
    GtkWindow* gtk_window() const { return window_; }
    bool alive() const { return alive_; }

    void connect_signals();

    Status show() override { return post([](GtkWindow* w) { gtk_widget_show_all(GTK_WIDGET(w)); }); }
    Status unminimize() override { return post([](GtkWindow* w) { gtk_window_deiconify(w); }); }
    Status set_focus() override {
        return post([](GtkWindow* w) { gtk_window_present_with_time(w, GDK_CURRENT_TIME); });
    }

    Result<bool> is_maximized() const override {
        if (auto e = check()) return *e;
        return static_cast<bool>(gtk_window_is_maximized(window_));
    }
    Result<bool> is_fullscreen() const override {
        if (auto e = check()) return *e;
        GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window_));
        return gdk != nullptr && (gdk_window_get_state(gdk) & GDK_WINDOW_STATE_FULLSCREEN) != 0;
    }
    Result<PhysicalSize> inner_size() const override {
        if (auto e = check()) return *e;
        int w = 0;
        int h = 0;
        gtk_window_get_size(window_, &w, &h);
        int s = scale();
        return PhysicalSize{to_physical(w, s), to_physical(h, s)};
    }
    Result<PhysicalSize> outer_size() const override {
        if (auto e = check()) return *e;
        GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window_));
        if (gdk == nullptr || !gtk_widget_get_visible(GTK_WIDGET(window_))) {
            auto inner = inner_size();
            if (!inner) return inner;
            if (!requested_frame_) requested_frame_ = gtk::requested_frame_extents(window_).value_or(GtkBorder{});
            int s = scale();
            return PhysicalSize{inner->width + to_physical(requested_frame_->left + requested_frame_->right, s),
                                inner->height + to_physical(requested_frame_->top + requested_frame_->bottom, s)};
        }
        GdkRectangle frame{};
        gdk_window_get_frame_extents(gdk, &frame);
        int s = scale();
        auto inner = inner_size();
        // Before the window manager has framed the window the extents can be smaller than the content.
        return PhysicalSize{std::max(to_physical(frame.width, s), inner->width),
                            std::max(to_physical(frame.height, s), inner->height)};
    }
    Result<PhysicalPosition> outer_position() const override {
        if (auto e = check()) return *e;
        int s = scale();
        GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window_));
        if (gdk != nullptr && gtk_widget_get_visible(GTK_WIDGET(window_))) {
            GdkRectangle frame{};
            gdk_window_get_frame_extents(gdk, &frame);
            return PhysicalPosition{to_physical_signed(frame.x, s), to_physical_signed(frame.y, s)};
        }
        int x = 0;
        int y = 0;
        gtk_window_get_position(window_, &x, &y);
        return PhysicalPosition{to_physical_signed(x, s), to_physical_signed(y, s)};
    }

    Status set_min_size(PhysicalSize inner) override {
        if (auto e = check()) return *e;
        int s = scale();
        GdkGeometry hints{};
        hints.min_width = std::max(1, to_logical(inner.width, s));
        hints.min_height = std::max(1, to_logical(inner.height, s));
        gtk_window_set_geometry_hints(window_, nullptr, &hints, GDK_HINT_MIN_SIZE);
        return ok();
    }
    Status set_size(PhysicalSize inner) override {
        if (auto e = check()) return *e;
        int s = scale();
        gtk_window_resize(window_, std::max(1, to_logical(inner.width, s)), std::max(1, to_logical(inner.height, s)));
        return ok();
    }
    Status set_position(PhysicalPosition outer) override {
        if (auto e = check()) return *e;
        int s = scale();
        gtk_window_move(window_, to_logical(outer.x, s), to_logical(outer.y, s));
        return ok();
    }

    Result<std::optional<Monitor>> current_monitor() const override {
        if (auto e = check()) return *e;
        auto monitors = logical_monitors(GTK_WIDGET(window_));
        if (monitors.empty()) return std::optional<Monitor>{};
        // The monitor showing most of the window; else the one nearest to it.
        GdkRectangle rect = logical_frame();
        const LogicalMonitor* best = nullptr;
        long long best_area = -1;
        for (const auto& m : monitors) {
            GdkRectangle inter{};
            long long area = gdk_rectangle_intersect(&rect, &m.geometry, &inter)
                                 ? static_cast<long long>(inter.width) * inter.height
                                 : 0;
            if (area > best_area) {
                best_area = area;
                best = &m;
            }
        }
        if (best_area == 0) {
            long long cx = rect.x + rect.width / 2;
            long long cy = rect.y + rect.height / 2;
            long long best_distance = -1;
            for (const auto& m : monitors) {
                long long dx = std::max<long long>({m.geometry.x - cx, 0, cx - (m.geometry.x + m.geometry.width)});
                long long dy = std::max<long long>({m.geometry.y - cy, 0, cy - (m.geometry.y + m.geometry.height)});
                long long distance = dx * dx + dy * dy;
                if (best_distance < 0 || distance < best_distance) {
                    best_distance = distance;
                    best = &m;
                }
            }
        }
        return std::optional<Monitor>{to_monitor(*best, scale())};
    }
    Result<std::optional<Monitor>> primary_monitor() const override {
        if (auto e = check()) return *e;
        auto monitors = logical_monitors(GTK_WIDGET(window_));
        if (monitors.empty()) return std::optional<Monitor>{};
        // X servers without a designated primary output: the first monitor stands in.
        auto primary = std::find_if(monitors.begin(), monitors.end(), [](const auto& m) { return m.primary; });
        return std::optional<Monitor>{to_monitor(primary != monitors.end() ? *primary : monitors.front(), scale())};
    }
    std::vector<Monitor> monitors() const {
        std::vector<Monitor> out;
        for (const auto& m : logical_monitors(GTK_WIDGET(window_))) out.push_back(to_monitor(m, scale()));
        return out;
    }

    void on_window_event(WindowEventListener listener) override { listeners_.push_back(std::move(listener)); }

    void deliver(const WindowEvent& event) {
        // A listener may register another; iterate over a snapshot.
        auto snapshot = listeners_;
        for (auto& l : snapshot) l(event);
    }

    void on_configure() {
        auto pos = outer_position();
        if (!pos) return;
        if (last_position_ && *last_position_ == *pos) return;
        last_position_ = *pos;
        deliver(WindowMoved{*pos});
    }
    void on_scale_changed() {
        auto inner = inner_size();
        deliver(ScaleFactorChanged{static_cast<double>(scale()), inner ? *inner : PhysicalSize{}});
    }
    void mark_destroyed() { alive_ = false; }

private:
    int scale() const { return std::max(1, gtk_widget_get_scale_factor(GTK_WIDGET(window_))); }
    GdkRectangle logical_frame() const {
        GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window_));
        GdkRectangle rect{};
        if (gdk != nullptr && gtk_widget_get_visible(GTK_WIDGET(window_))) {
            gdk_window_get_frame_extents(gdk, &rect);
            return rect;
        }
        gtk_window_get_position(window_, &rect.x, &rect.y);
        gtk_window_get_size(window_, &rect.width, &rect.height);
        return rect;
    }
    std::optional<Error> check() const {
        if (!on_main_thread()) return Error{"window " + label_ + ": only callable on the main thread"};
        if (!alive_) return Error{"window " + label_ + " is closed"};
        return std::nullopt;
    }
    template <class F>
    Status post(F fn) {
        if (!alive_) return Error{"window " + label_ + " is closed"};
        std::weak_ptr<GtkWindowImpl> weak = weak_from_this();
        run_on_main([weak, fn] {
            if (auto self = weak.lock(); self && self->alive_) fn(self->window_);
        });
        return ok();
    }

    GtkApp& app_;
    std::string label_;
    GtkWindow* window_;
    WebKitWebView* view_;
    std::atomic<bool> alive_{true};
    std::vector<WindowEventListener> listeners_;
    std::optional<PhysicalPosition> last_position_;
    mutable std::optional<GtkBorder> requested_frame_;
};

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
        std::string script = "(() => { const h = window['" + config_.bridge_global +
                             "']; if (h && h.__dispatch) h.__dispatch(" + json_text(Json(std::string(event))) + ", " +
                             json_text(payload) + "); })();";
        std::weak_ptr<GtkApp> weak = weak_from_this();
        run_on_main([weak, script, label] {
            auto self = weak.lock();
            if (!self) return;
            for (auto& [name, w] : self->windows_) {
                if (label && name != *label) continue;
                if (!w->alive() || !self->page_is_app(w->view())) continue;
                webkit_web_view_evaluate_javascript(w->view(), script.c_str(), static_cast<gssize>(script.size()),
                                                    nullptr, nullptr, nullptr, nullptr, nullptr);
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
        if (allowed_open_schemes_.count(lowered) == 0) return Error{"opening " + lowered + " URLs is not allowed"};
        run_on_main([text] {
            GError* error = nullptr;
            if (!g_app_info_launch_default_for_uri(text.c_str(), nullptr, &error)) {
                std::cerr << "[webshell] cannot open " << text << ": " << (error ? error->message : "unknown error")
                          << "\n";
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

    bool page_is_app(WebKitWebView* view) const {
        const char* uri = webkit_web_view_get_uri(view);
        auto origin = uri ? origin_of(uri) : std::nullopt;
        return origin && *origin == config_.app_origin();
    }

    // One bridge call from the web view of `w`.
    Result<Json> dispatch(GtkWindowImpl& w, std::string_view message);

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
    gboolean decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type);
    void on_download(WebKitDownload* download);
    gboolean retry_refused_redirect(WebKitWebView* view, const char* failing_uri, const GError* error);

private:
    Result<Json> shell_operation(GtkWindowImpl& w, const std::string& op, const Json& args);

    Builder& builder_;
    AppConfig config_;
    std::vector<std::string> args_;
    bool automation_;
    std::map<std::string, const Command*> commands_;
    std::set<std::string> allowed_open_schemes_;
    std::set<std::string, std::less<>> navigable_;
    std::map<std::string, std::shared_ptr<GtkWindowImpl>> windows_;
    WebKitWebContext* context_ = nullptr;
    std::string bridge_token_;  // known only to the script in the app's top frames
};

namespace {

// Shell operations the bridge knows, with their arguments. Which of them a window may call is up to the
// permission set.
const std::map<std::string, std::vector<ArgSpec>>& shell_operations() {
    static const std::map<std::string, std::vector<ArgSpec>> ops{
        {"event.listen", {{"event", ArgType::String}}},
        {"event.unlisten", {{"event", ArgType::String}, {"id", ArgType::Integer}}},
        {"event.emit", {{"event", ArgType::String}, {"payload", ArgType::Any, true}}},
        {"event.emit_to", {{"target", ArgType::String}, {"event", ArgType::String}, {"payload", ArgType::Any, true}}},
        {"app.version", {}},
        {"app.name", {}},
        {"app.identifier", {}},
        {"window.label", {}},
        {"window.title", {}},
        {"window.inner_size", {}},
        {"window.outer_size", {}},
        {"window.outer_position", {}},
        {"window.scale_factor", {}},
        {"window.is_maximized", {}},
        {"window.is_fullscreen", {}},
        {"window.is_visible", {}},
        {"window.is_minimized", {}},
        {"window.is_focused", {}},
        {"window.current_monitor", {}},
        {"window.primary_monitor", {}},
        {"window.available_monitors", {}},
        {"window.set_size", {{"width", ArgType::Integer}, {"height", ArgType::Integer}}},
        {"window.set_position", {{"x", ArgType::Integer}, {"y", ArgType::Integer}}},
        {"window.show", {}},
        {"window.close", {}},
        {"opener.open", {{"url", ArgType::String}}},
    };
    return ops;
}

Json monitor_json(const std::optional<Monitor>& m) {
    if (!m) return nullptr;
    return Json{{"name", m->name},
                {"position", {{"x", m->position.x}, {"y", m->position.y}}},
                {"size", {{"width", m->size.width}, {"height", m->size.height}}},
                {"workArea",
                 {{"position", {{"x", m->work_area.position.x}, {"y", m->work_area.position.y}}},
                  {"size", {{"width", m->work_area.size.width}, {"height", m->work_area.size.height}}}}},
                {"scaleFactor", m->scale_factor}};
}

template <class T>
Result<Json> as_json(const Result<T>& r, Json (*convert)(const T&)) {
    if (!r) return r.error();
    return convert(*r);
}

}  // namespace

Result<Json> GtkApp::shell_operation(GtkWindowImpl& w, const std::string& op, const Json& args) {
    if (op == "event.listen" || op == "event.unlisten") return Json(nullptr);
    if (op == "event.emit") {
        emit(args["event"].get<std::string>(), args.value("payload", Json(nullptr)));
        return Json(nullptr);
    }
    if (op == "event.emit_to") {
        auto target = args["target"].get<std::string>();
        if (!window(target)) return Error{"no window labelled " + target};
        emit_to(target, args["event"].get<std::string>(), args.value("payload", Json(nullptr)));
        return Json(nullptr);
    }
    if (op == "app.version") return Json(config_.identity.version);
    if (op == "app.name") return Json(config_.identity.product_name);
    if (op == "app.identifier") return Json(config_.identity.identifier);
    if (op == "window.label") return Json(w.label());
    if (op == "window.title") {
        const char* title = gtk_window_get_title(w.gtk_window());
        return Json(title ? title : "");
    }
    if (op == "window.inner_size" || op == "window.outer_size") {
        auto size = op == "window.inner_size" ? w.inner_size() : w.outer_size();
        if (!size) return size.error();
        return Json{{"width", size->width}, {"height", size->height}};
    }
    if (op == "window.outer_position") {
        auto pos = w.outer_position();
        if (!pos) return pos.error();
        return Json{{"x", pos->x}, {"y", pos->y}};
    }
    if (op == "window.scale_factor") return Json(gtk_widget_get_scale_factor(GTK_WIDGET(w.gtk_window())));
    if (op == "window.is_maximized") return as_json<bool>(w.is_maximized(), [](const bool& b) { return Json(b); });
    if (op == "window.is_fullscreen") return as_json<bool>(w.is_fullscreen(), [](const bool& b) { return Json(b); });
    if (op == "window.is_visible") return Json(static_cast<bool>(gtk_widget_get_visible(GTK_WIDGET(w.gtk_window()))));
    if (op == "window.is_minimized") {
        GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(w.gtk_window()));
        return Json(gdk != nullptr && (gdk_window_get_state(gdk) & GDK_WINDOW_STATE_ICONIFIED) != 0);
    }
    if (op == "window.is_focused") return Json(static_cast<bool>(gtk_window_is_active(w.gtk_window())));
    if (op == "window.current_monitor" || op == "window.primary_monitor") {
        auto m = op == "window.current_monitor" ? w.current_monitor() : w.primary_monitor();
        if (!m) return m.error();
        return monitor_json(*m);
    }
    if (op == "window.available_monitors") {
        Json list = Json::array();
        for (const auto& m : w.monitors()) list.push_back(monitor_json(m));
        return list;
    }
    if (op == "window.set_size") {
        auto st = w.set_size({static_cast<std::uint32_t>(std::max<long long>(1, args["width"].get<long long>())),
                              static_cast<std::uint32_t>(std::max<long long>(1, args["height"].get<long long>()))});
        if (!st) return st.error();
        return Json(nullptr);
    }
    if (op == "window.set_position") {
        auto st = w.set_position({static_cast<std::int32_t>(args["x"].get<long long>()),
                                  static_cast<std::int32_t>(args["y"].get<long long>())});
        if (!st) return st.error();
        return Json(nullptr);
    }
    if (op == "window.show") {
        auto st = w.show();
        if (!st) return st.error();
        return Json(nullptr);
    }
    if (op == "window.close") {
        gtk_window_close(w.gtk_window());
        return Json(nullptr);
    }
    if (op == "opener.open") {
        auto st = open_url(args["url"].get<std::string>());
        if (!st) return st.error();
        return Json(nullptr);
    }
    return Error{"command " + op + " not found"};
}

Result<Json> GtkApp::dispatch(GtkWindowImpl& w, std::string_view message) {
    // Size and token first, then origin and permission: arguments are decoded only for an allowed call.
    auto opened = open_bridge_message(message, bridge_token_);
    if (!opened) return opened.error();
    const std::string& name = opened->command;
    if (builder_.call_observer_) builder_.call_observer_(name);

    const char* uri = webkit_web_view_get_uri(w.view());
    auto origin = uri ? origin_of(uri) : std::nullopt;
    auto host_command = commands_.find(name);
    const auto& ops = shell_operations();
    auto op = ops.find(name);
    auto verdict = judge_call(config_.permissions, w.label(),
                              origin ? std::optional<std::string_view>(*origin) : std::nullopt, name,
                              host_command != commands_.end(), op != ops.end());
    if (verdict != CallVerdict::Allowed) return Error{verdict_message(verdict, w.label(), name)};

    auto args = decode_args(name, opened->args);
    if (!args) return args.error();
    try {
        if (host_command != commands_.end()) {
            const Command& cmd = *host_command->second;
            if (auto st = check_args(name, cmd.args, *args); !st) return st.error();
            return cmd.handler(*this, *args);
        }
        if (auto st = check_args(name, op->second, *args); !st) return st.error();
        return shell_operation(w, name, *args);
    } catch (const std::exception& e) {
        return Error{"command " + name + " failed: " + e.what()};
    }
}

void GtkApp::serve_scheme(WebKitURISchemeRequest* request) {
    const char* path = webkit_uri_scheme_request_get_path(request);
    std::string_view p = path ? path : "/";
    const Asset* asset = config_.assets ? resolve_asset(*config_.assets, p) : nullptr;
    if (asset == nullptr) {
        GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found");
        webkit_uri_scheme_request_finish_error(request, error);
        g_error_free(error);
        return;
    }
    auto bytes = decompress(*asset);
    if (!bytes) {
        GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_FAILED, bytes.error().message.c_str());
        webkit_uri_scheme_request_finish_error(request, error);
        g_error_free(error);
        return;
    }
    auto* owned = new std::string(std::move(*bytes));
    GBytes* data = g_bytes_new_with_free_func(owned->data(), owned->size(),
                                              [](gpointer s) { delete static_cast<std::string*>(s); }, owned);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(data);
    WebKitURISchemeResponse* response =
        webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(data)));
    std::string mime(asset->mime);
    webkit_uri_scheme_response_set_content_type(response, mime.c_str());
    webkit_uri_scheme_response_set_status(response, 200, nullptr);
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
    g_bytes_unref(data);
}

gboolean GtkApp::decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type) {
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        return FALSE;
    }
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    std::string target = uri ? uri : "";
    const bool new_window = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION;
    auto verdict = decide_navigation(navigable_, config_.app_origin(),
                                     {.uri = target,
                                      .new_window = new_window,
                                      .user_gesture = webkit_navigation_action_is_user_gesture(action) != FALSE,
                                      .from_app_page = page_is_app(view)});
    switch (verdict) {
        case NavigationVerdict::Load: webkit_policy_decision_use(decision); break;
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
        case NavigationVerdict::Ignore: webkit_policy_decision_ignore(decision); break;
    }
    return TRUE;
}

// Saves a page's download in the user's download directory under the suggested name, never over an
// existing file.
void GtkApp::on_download(WebKitDownload* download) {
    g_signal_connect(download, "decide-destination",
                     G_CALLBACK(+[](WebKitDownload* d, gchar* suggested, gpointer) -> gboolean {
                         auto path = downloads::reserve_download_path(download_directory(), suggested ? suggested : "");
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
                         std::cerr << "[webshell] download " << (dest ? dest : "") << " failed: "
                                   << (error ? error->message : "unknown error") << "\n";
                     }),
                     nullptr);
}

// WebKit refuses to follow an HTTP redirect into another scheme, so a server that sends the view back to
// the app (the end of the SSO flow: a 302 to orvane://localhost/sso/result?...) leaves it on an error page
// at the app's own address. A page of the app can always be served from the table, so load that address
// again as a navigation of its own, once in a row per address so that a real failure cannot loop.
gboolean GtkApp::retry_refused_redirect(WebKitWebView* view, const char* failing_uri, const GError* error) {
    if (failing_uri == nullptr || g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED)) {
        return FALSE;
    }
    auto origin = origin_of(failing_uri);
    if (!origin || *origin != config_.app_origin()) return FALSE;
    const auto* retried = static_cast<const char*>(g_object_get_data(G_OBJECT(view), kRetriedUriKey));
    if (retried != nullptr && std::strcmp(retried, failing_uri) == 0) return FALSE;
    g_object_set_data_full(G_OBJECT(view), kRetriedUriKey, g_strdup(failing_uri), g_free);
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

void GtkWindowImpl::connect_signals() {
    g_signal_connect(window_, "configure-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer self) -> gboolean {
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
                         w->app_.window_closed(w);
                     }),
                     this);
}

Status GtkApp::build() {
    std::string scheme = config_.scheme;
    WebKitWebsiteDataManager* data = nullptr;
    if (automation_) {
        data = webkit_website_data_manager_new_ephemeral();
    } else {
        auto base = std::filesystem::path(g_get_user_data_dir()) / config_.identity.identifier;
        auto cache = std::filesystem::path(g_get_user_cache_dir()) / config_.identity.identifier;
        data = webkit_website_data_manager_new("base-data-directory", base.c_str(), "base-cache-directory",
                                               cache.c_str(), nullptr);
    }
    context_ = webkit_web_context_new_with_website_data_manager(data);
    g_object_unref(data);

    webkit_web_context_register_uri_scheme(
        context_, scheme.c_str(),
        +[](WebKitURISchemeRequest* request, gpointer self) { static_cast<GtkApp*>(self)->serve_scheme(request); },
        this, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context_);
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
    g_signal_connect(context_, "download-started",
                     G_CALLBACK(+[](WebKitWebContext*, WebKitDownload* download, gpointer self) {
                         static_cast<GtkApp*>(self)->on_download(download);
                     }),
                     this);

    if (automation_) {
        webkit_web_context_set_automation_allowed(context_, TRUE);
        g_signal_connect(context_, "automation-started",
                         G_CALLBACK(+[](WebKitWebContext*, WebKitAutomationSession* session, gpointer self) {
                             auto* app = static_cast<GtkApp*>(self);
                             auto* info = webkit_application_info_new();
                             webkit_application_info_set_name(info, app->config_.identity.product_name.c_str());
                             webkit_application_info_set_version(info, 0, 1, 0);
                             webkit_automation_session_set_application_info(session, info);
                             webkit_application_info_unref(info);
                             g_signal_connect(session, "create-web-view",
                                              G_CALLBACK(+[](WebKitAutomationSession*, gpointer app_ptr) -> WebKitWebView* {
                                                  return static_cast<GtkApp*>(app_ptr)->automation_view();
                                              }),
                                              app);
                         }),
                         this);
    }

    auto token = new_bridge_token();
    if (!token) return token.error();
    bridge_token_ = std::move(*token);

    std::string origin = config_.app_origin();
    for (const auto& wc : config_.windows) {
        if (windows_.count(wc.label) != 0) return Error{"two windows labelled " + wc.label};
        WebKitUserContentManager* content = webkit_user_content_manager_new();
        webkit_user_content_manager_register_script_message_handler_with_reply(content, kMessageHandler, nullptr);
        std::string script = gtk::bridge_script(config_.bridge_global, origin, kMessageHandler, bridge_token_);
        WebKitUserScript* user_script = webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr,
                                                               nullptr);
        webkit_user_content_manager_add_script(content, user_script);
        webkit_user_script_unref(user_script);

        auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_, "user-content-manager",
                                                  content, "is-controlled-by-automation", automation_ ? TRUE : FALSE,
                                                  nullptr));
        g_object_unref(content);

        GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        gtk_window_set_title(GTK_WINDOW(window), wc.title.c_str());
        gtk_window_set_default_size(GTK_WINDOW(window), static_cast<int>(wc.width), static_cast<int>(wc.height));
        gtk_window_set_resizable(GTK_WINDOW(window), wc.resizable);
        gtk_window_set_decorated(GTK_WINDOW(window), wc.decorations);
        gtk_window_set_icon_name(GTK_WINDOW(window), config_.identity.package_name.c_str());
        if (wc.min_width > 0 || wc.min_height > 0) {
            GdkGeometry hints{};
            hints.min_width = static_cast<int>(wc.min_width);
            hints.min_height = static_cast<int>(wc.min_height);
            gtk_window_set_geometry_hints(GTK_WINDOW(window), nullptr, &hints, GDK_HINT_MIN_SIZE);
        }
        gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
        gtk_widget_realize(window);

        auto impl = std::make_shared<GtkWindowImpl>(*this, wc, window, view);
        impl->connect_signals();
        g_signal_connect(content, "script-message-with-reply-received",
                         G_CALLBACK(+[](WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                                        gpointer self) -> gboolean {
                             auto* w = static_cast<GtkWindowImpl*>(self);
                             auto* app = static_cast<GtkApp*>(g_object_get_data(G_OBJECT(w->view()), "webshell-app"));
                             std::string message;
                             if (jsc_value_is_string(value)) {
                                 g_autofree char* text = jsc_value_to_string(value);
                                 message = text ? text : "";
                             }
                             auto result = app->dispatch(*w, message);
                             if (result) {
                                 std::string text = json_text(*result);
                                 JSCValue* reply_value = jsc_value_new_string(jsc_value_get_context(value), text.c_str());
                                 webkit_script_message_reply_return_value(reply, reply_value);
                                 g_object_unref(reply_value);
                             } else {
                                 webkit_script_message_reply_return_error_message(reply, result.error().message.c_str());
                             }
                             return TRUE;
                         }),
                         impl.get());
        g_object_set_data(G_OBJECT(view), "webshell-app", this);
        // The page (or an automation session ending) asked to close its view: close the window.
        g_signal_connect(view, "close", G_CALLBACK(+[](WebKitWebView* v, gpointer) {
                             if (GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(v)); GTK_IS_WINDOW(top)) {
                                 gtk_widget_destroy(top);
                             }
                         }),
                         nullptr);
        g_signal_connect(view, "decide-policy",
                         G_CALLBACK(+[](WebKitWebView* v, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                        gpointer self) -> gboolean {
                             return static_cast<GtkApp*>(self)->decide_policy(v, decision, type);
                         }),
                         this);
        g_signal_connect(view, "load-failed",
                         G_CALLBACK(+[](WebKitWebView* v, WebKitLoadEvent, gchar* failing_uri, GError* error,
                                        gpointer self) -> gboolean {
                             return static_cast<GtkApp*>(self)->retry_refused_redirect(v, failing_uri, error);
                         }),
                         this);
        g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView* v, WebKitLoadEvent event, gpointer) {
                             if (event == WEBKIT_LOAD_FINISHED) g_object_set_data(G_OBJECT(v), kRetriedUriKey, nullptr);
                         }),
                         nullptr);
        std::string path = wc.content_path.empty() || wc.content_path[0] != '/' ? "/" + wc.content_path : wc.content_path;
        std::string uri = origin + path;
        webkit_web_view_load_uri(view, uri.c_str());
        if (wc.visible) gtk_widget_show_all(window);
        windows_.emplace(wc.label, std::move(impl));
    }
    return ok();
}

Builder& Builder::opener(OpenerOptions options) {
    opener_ = true;
    opener_options_ = std::move(options);
    return *this;
}
Builder& Builder::deep_link(std::vector<std::string> schemes) {
    deep_link_schemes_ = std::move(schemes);
    return *this;
}
Builder& Builder::single_instance(SecondLaunchHandler handler) {
    second_launch_ = std::move(handler);
    return *this;
}
Builder& Builder::command(Command c) {
    commands_.push_back(std::move(c));
    return *this;
}
Builder& Builder::observe_calls(std::function<void(std::string_view)> observer) {
    call_observer_ = std::move(observer);
    return *this;
}
Builder& Builder::setup(SetupStep step) {
    setup_ = std::move(step);
    return *this;
}

Result<int> Builder::run(AppConfig config, int argc, char** argv) {
    g_main_thread = std::this_thread::get_id();
    std::vector<std::string> args(argv, argv + argc);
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
        auto cwd = std::filesystem::current_path(ec);
        auto election = single_instance::elect(*where, {args, ec ? std::string() : cwd.string()});
        if (!election) return election.error();
        if (std::holds_alternative<single_instance::Forwarded>(*election)) return 0;
        primary = std::move(std::get<std::unique_ptr<single_instance::Primary>>(*election));
        // Answer later launches from now on; what they carry is kept until the app is ready for it.
        primary->start();
    }

    if (!gtk_init_check(&argc, &argv)) return Error{"cannot open a display (is DISPLAY set?)"};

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
        std::weak_ptr<GtkApp> weak = app;
        auto handler = second_launch_;
        primary->start([weak, handler](single_instance::Launch launch) {
            if (auto self = weak.lock()) handler(self, std::move(launch));
        });
    }
    gtk_main();
    // The listener thread must not outlive the app it calls into.
    primary.reset();
    return 0;
}

}  // namespace webshell
