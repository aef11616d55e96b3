/*
 * Reads a window's state through webshell::Window, passes its work area, sizes and scale factor to
 * geometry::fit_geometry, and writes the result back as minimum size, size and position. install
 * runs one fit, records a MonitorKey for the window's monitor, registers a listener and only then
 * shows the window; a failed first fit returns before the listener exists or the window is shown.
 * install and the listener share one RememberedMonitor through a shared_ptr. The listener refits
 * on every scale change, and on a move only when the key it computes differs from the remembered
 * one.
 */
#include "orvane/window_fit/window_fit.hpp"

#include <bit>
#include <cstdio>
#include <limits>
#include <mutex>
#include <string>
#include <variant>

#include "orvane/window_fit/geometry.hpp"

namespace orvane::window_fit {
namespace {

using webshell::Monitor;
using webshell::PhysicalSize;

// Unsigned addition wraps, so a sum smaller than a means it overflowed, and the result then sticks
// at the 32-bit maximum.
std::uint32_t saturating_add(std::uint32_t a, std::uint32_t b) {
    const std::uint32_t sum = a + b;
    return sum < a ? std::numeric_limits<std::uint32_t>::max() : sum;
}

std::uint32_t saturating_sub(std::uint32_t a, std::uint32_t b) {
    return a > b ? a - b : 0;
}

// The scale factor enters as its raw bits, so keys compare it exactly: 1.0 gives
// 0x3FF0000000000000, and the next double above 1.0 gives a different key.
MonitorKey key_of(const Monitor& monitor) {
    const auto& area = monitor.work_area;
    return {area.position.x, area.position.y, area.size.width, area.size.height,
            std::bit_cast<std::uint64_t>(monitor.scale_factor)};
}

void report(const webshell::Error& error) {
    const std::string line = "[window-fit] " + error.message + "\n";
    std::fputs(line.c_str(), stderr);
}

// What the hook remembers between events. Nothing inside the lock can throw, so the lock never
// guards a half-done update.
struct RememberedMonitor {
    std::mutex mutex;
    std::optional<MonitorKey> key;
};

}  // namespace

// A query that errors counts like one that reports no monitor: the current monitor is tried, then
// the primary one, and the result is empty only when both give nothing.
std::optional<MonitorKey> monitor_key(const webshell::Window& window) {
    if (auto current = window.current_monitor(); current && current->has_value()) return key_of(**current);
    if (auto primary = window.primary_monitor(); primary && primary->has_value()) return key_of(**primary);
    return std::nullopt;
}

webshell::Status fit_window(webshell::Window& window) {
    // Maximised is checked before full-screen, so a maximised window returns without the
    // full-screen query being made.
    auto maximized = window.is_maximized();
    if (!maximized) return maximized.error();
    if (*maximized) return webshell::ok();
    auto fullscreen = window.is_fullscreen();
    if (!fullscreen) return fullscreen.error();
    if (*fullscreen) return webshell::ok();

    // Both monitor queries are made, and either failing fails the fit.
    auto current = window.current_monitor();
    auto primary = window.primary_monitor();
    if (!current) return current.error();
    if (!primary) return primary.error();
    // An empty current monitor falls back to the primary one; when both are empty the window is
    // left as it is and the fit still succeeds.
    const std::optional<Monitor>& monitor = current->has_value() ? *current : *primary;
    if (!monitor) return webshell::ok();

    auto inner = window.inner_size();
    if (!inner) return inner.error();
    auto outer = window.outer_size();
    if (!outer) return outer.error();
    // Each outer dimension becomes the larger of outer and inner, e.g. outer 10 with inner 2000
    // reads as 2000, so an outer size smaller than the inner one means no frame.
    const PhysicalSize outer_seen{
        saturating_add(saturating_sub(outer->width, inner->width), inner->width),
        saturating_add(saturating_sub(outer->height, inner->height), inner->height)};

    const auto& area = monitor->work_area;
    const auto fitted = geometry::fit_geometry(
        {area.position.x, area.position.y, area.size.width, area.size.height}, {inner->width, inner->height},
        {outer_seen.width, outer_seen.height}, monitor->scale_factor);

    // The minimum is set first, then the size only when it differs, then the position every time;
    // a failing step returns at once and the earlier steps stay applied.
    if (auto s = window.set_min_size({fitted.min_inner.width, fitted.min_inner.height}); !s) return s;
    if (fitted.inner.width != inner->width || fitted.inner.height != inner->height) {
        if (auto s = window.set_size({fitted.inner.width, fitted.inner.height}); !s) return s;
    }
    return window.set_position({fitted.outer_position.x, fitted.outer_position.y});
}

webshell::Status install(const std::shared_ptr<webshell::Window>& window) {
    if (auto s = fit_window(*window); !s) return s;

    // Remembered after the first fit, so a first move on the same monitor does not refit.
    auto remembered = std::make_shared<RememberedMonitor>();
    remembered->key = monitor_key(*window);

    // The window owns its listeners, so the hook holds it weakly: a strong handle would keep the
    // window alive through its own listener.
    std::weak_ptr<webshell::Window> weak = window;
    window->on_window_event([weak, remembered](const webshell::WindowEvent& event) {
        auto target = weak.lock();
        if (!target) return;
        const bool scale_changed = std::holds_alternative<webshell::ScaleFactorChanged>(event);
        const bool moved = std::holds_alternative<webshell::WindowMoved>(event);
        if (!scale_changed && !moved) return;

        const auto key = monitor_key(*target);
        bool monitor_changed = false;
        {
            std::lock_guard lock(remembered->mutex);
            // The key is stored even when it is empty, and an empty key never counts as a change:
            // losing the monitor leaves the window alone, and the next monitor seen differs from
            // the stored empty key and refits.
            monitor_changed = key.has_value() && key != remembered->key;
            remembered->key = key;
        }
        // The fit runs after the lock is released, so the lock covers only the key swap.
        if (scale_changed || monitor_changed) {
            if (auto s = fit_window(*target); !s) report(s.error());
        }
    });

    return window->show();
}

}  // namespace orvane::window_fit
