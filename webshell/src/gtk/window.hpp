/*
 * Synchronous queries and setters go through check(), which refuses calls off the main thread and
 * calls after mark_destroyed. show, unminimize and set_focus may be called from any thread and
 * queue their work with run_on_main. Every size and position that crosses the Window interface is
 * multiplied or divided by the widget's integer scale factor. connect_signals must be called after
 * construction before move and scale events reach the listeners, and they reach only listeners
 * that are registered when an event is delivered.
 */
#pragma once
// One toolkit window with its web view, behind the shell's Window interface: translates between GTK's
// logical pixels and our physical ones and delivers the window's move and scale events.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../monitors.hpp"
#include "main_thread.hpp"
#include "webshell/app.hpp"
#include "x11_frame.hpp"

namespace webshell::gtk {

// The monitors as the display reports them, in logical pixels.
std::vector<LogicalMonitor> logical_monitors(GtkWidget* widget);

class GtkWindowImpl final : public Window, public std::enable_shared_from_this<GtkWindowImpl> {
  public:
    // `on_destroyed` runs on the main thread when the toolkit destroys the window.
    GtkWindowImpl(const WindowConfig& config, GtkWidget* window, WebKitWebView* view,
                  std::function<void(GtkWindowImpl*)> on_destroyed)
        : on_destroyed_(std::move(on_destroyed)),
          label_(config.label),
          window_(GTK_WINDOW(window)),
          view_(view) {
        // The reference is dropped in the destructor, so window_ stays a valid GObject pointer for
        // this object's whole life, even after the toolkit has destroyed the window.
        g_object_ref(window_);
    }
    ~GtkWindowImpl() override { g_object_unref(window_); }

    std::string label() const override { return label_; }
    WebKitWebView* view() const { return view_; }
    GtkWindow* gtk_window() const { return window_; }
    // alive_ is atomic because post reads it on the calling thread while the main thread can clear
    // it.
    bool alive() const { return alive_; }

    void connect_signals();

    // These return ok as soon as the work is queued. If the window closes before the main loop
    // runs it, the work is dropped and no error is reported.
    Status show() override {
        return post([](GtkWindow* w) { gtk_widget_show_all(GTK_WIDGET(w)); });
    }
    Status unminimize() override {
        return post([](GtkWindow* w) { gtk_window_deiconify(w); });
    }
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
        // Before the window is realized there is no GdkWindow, so it reads as not fullscreen.
        return gdk != nullptr && (gdk_window_get_state(gdk) & GDK_WINDOW_STATE_FULLSCREEN) != 0;
    }
    Result<PhysicalSize> inner_size() const override {
        if (auto e = check()) return *e;
        int w = 0;
        int h = 0;
        gtk_window_get_size(window_, &w, &h);
        // For example, 800x600 logical at scale 2 gives 1600x1200 physical.
        int s = scale();
        return PhysicalSize{to_physical(w, s), to_physical(h, s)};
    }
    Result<PhysicalSize> outer_size() const override {
        if (auto e = check()) return *e;
        GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window_));
        // A window that is unrealized or hidden has no real frame yet, so the outer size is
        // estimated as the inner size plus the frame requested from the window manager. The
        // request can poll for up to 100 times 5 ms, so it is made once and cached. With no answer
        // the frame is zero and outer equals inner. For example, at scale 2 with inner 1600x1200
        // and frame left 1, right 1, top 30, bottom 1, the result is 1604x1262.
        if (gdk == nullptr || !gtk_widget_get_visible(GTK_WIDGET(window_))) {
            auto inner = inner_size();
            if (!inner) return inner;
            if (!requested_frame_)
                requested_frame_ = gtk::requested_frame_extents(window_).value_or(GtkBorder{});
            int s = scale();
            return PhysicalSize{
                inner->width + to_physical(requested_frame_->left + requested_frame_->right, s),
                inner->height + to_physical(requested_frame_->top + requested_frame_->bottom, s)};
        }
        GdkRectangle frame{};
        // The frame extents include the decorations and are in logical pixels.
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
        // A hidden or unrealized window reports GTK's stored position instead, which is not
        // shifted for decorations.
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
        // Both sides are at least 1 logical pixel. For example, physical 3 at scale 2 rounds to 2,
        // physical 1 rounds to 1, and physical 0 is raised to 1.
        hints.min_width = std::max(1, to_logical(inner.width, s));
        hints.min_height = std::max(1, to_logical(inner.height, s));
        gtk_window_set_geometry_hints(window_, nullptr, &hints, GDK_HINT_MIN_SIZE);
        return ok();
    }
    Status set_size(PhysicalSize inner) override {
        if (auto e = check()) return *e;
        int s = scale();
        gtk_window_resize(window_, std::max(1, to_logical(inner.width, s)),
                          std::max(1, to_logical(inner.height, s)));
        return ok();
    }
    Status set_position(PhysicalPosition outer) override {
        if (auto e = check()) return *e;
        int s = scale();
        // No lower bound here, because positions may be negative on layouts with several monitors.
        gtk_window_move(window_, to_logical(outer.x, s), to_logical(outer.y, s));
        return ok();
    }

    Result<std::optional<Monitor>> current_monitor() const override {
        if (auto e = check()) return *e;
        auto monitors = logical_monitors(GTK_WIDGET(window_));
        // The monitor is chosen from the window's logical frame. Every monitor is then converted
        // with this window's scale factor.
        const LogicalMonitor* m = monitor_of_window(monitors, logical_frame());
        if (m == nullptr) return std::optional<Monitor>{};
        return std::optional<Monitor>{to_monitor(*m, scale())};
    }
    Result<std::optional<Monitor>> primary_monitor() const override {
        if (auto e = check()) return *e;
        auto monitors = logical_monitors(GTK_WIDGET(window_));
        // Without a flagged primary, the first monitor is returned.
        const LogicalMonitor* m = primary_monitor_of(monitors);
        if (m == nullptr) return std::optional<Monitor>{};
        return std::optional<Monitor>{to_monitor(*m, scale())};
    }
    std::vector<Monitor> monitors() const {
        std::vector<Monitor> out;
        for (const auto& m : logical_monitors(GTK_WIDGET(window_))) out.push_back(to_monitor(m, scale()));
        return out;
    }

    // Listeners are only ever added; there is no way to remove one.
    void on_window_event(WindowEventListener listener) override { listeners_.push_back(std::move(listener)); }

    void deliver(const WindowEvent& event) {
        // A listener may register another; iterate over a snapshot.
        auto snapshot = listeners_;
        // A listener added during this delivery gets events starting with the next deliver.
        for (auto& l : snapshot) l(event);
    }

    void on_configure() {
        // Configure events also fire on resize alone. Comparing with the last position makes only
        // real moves emit WindowMoved, and the first configure always emits because last_position_
        // starts empty. If check() fails, nothing is delivered.
        auto pos = outer_position();
        if (!pos) return;
        if (last_position_ && *last_position_ == *pos) return;
        last_position_ = *pos;
        deliver(WindowMoved{*pos});
    }
    void on_scale_changed() {
        auto inner = inner_size();
        // The inner size is measured at the new scale. If that query fails, a zero size is sent.
        deliver(ScaleFactorChanged{static_cast<double>(scale()), inner ? *inner : PhysicalSize{}});
    }
    // From here on, check() and post() refuse with a "closed" error.
    void mark_destroyed() { alive_ = false; }
    bool is_visible() const { return gtk_widget_get_visible(GTK_WIDGET(window_)) != FALSE; }
    bool is_minimized() const {
        GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window_));
        return gdk != nullptr && (gdk_window_get_state(gdk) & GDK_WINDOW_STATE_ICONIFIED) != 0;
    }
    bool is_focused() const { return gtk_window_is_active(window_) != FALSE; }
    // GTK's scale is an integer. It is raised to at least 1, so conversions never multiply or
    // divide by 0.
    int scale() const { return std::max(1, gtk_widget_get_scale_factor(GTK_WIDGET(window_))); }
    std::string title() const {
        const char* t = gtk_window_get_title(window_);
        return t ? t : "";
    }

  private:
    // Uses the same sources as outer_position: frame extents when the window is realized and
    // visible, otherwise GTK's own position and size without decorations.
    LogicalRect logical_frame() const {
        GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window_));
        GdkRectangle rect{};
        if (gdk != nullptr && gtk_widget_get_visible(GTK_WIDGET(window_))) {
            gdk_window_get_frame_extents(gdk, &rect);
        } else {
            gtk_window_get_position(window_, &rect.x, &rect.y);
            gtk_window_get_size(window_, &rect.width, &rect.height);
        }
        return {rect.x, rect.y, rect.width, rect.height};
    }
    std::optional<Error> check() const {
        // The thread is checked before liveness, so a call from another thread always gets the
        // thread error.
        if (!on_main_thread()) return Error{"window " + label_ + ": only callable on the main thread"};
        if (!alive_) return Error{"window " + label_ + " is closed"};
        return std::nullopt;
    }
    template <class F>
    Status post(F fn) {
        // Only liveness is checked here, since nothing touches GTK on this thread. It is checked
        // again on the main thread, because the window can close between queueing and running.
        if (!alive_) return Error{"window " + label_ + " is closed"};
        // Queued work holds only a weak pointer, so it neither keeps the window alive nor runs
        // after it is freed. If this object is not owned by a shared_ptr, the lock fails and the
        // work never runs.
        std::weak_ptr<GtkWindowImpl> weak = weak_from_this();
        run_on_main([weak, fn] {
            if (auto self = weak.lock(); self && self->alive_) fn(self->window_);
        });
        return ok();
    }

    std::function<void(GtkWindowImpl*)> on_destroyed_;
    std::string label_;
    GtkWindow* window_;
    WebKitWebView* view_;
    std::atomic<bool> alive_{true};
    std::vector<WindowEventListener> listeners_;
    // The last position delivered as WindowMoved, used by on_configure to drop events where the
    // position did not change.
    std::optional<PhysicalPosition> last_position_;
    // Mutable so that the const outer_size can fill the cache.
    mutable std::optional<GtkBorder> requested_frame_;
};

}  // namespace webshell::gtk
