#pragma once
// Fits a shell window to the work area of the monitor it is on: once at installation (before the
// window is first shown) and again whenever it reaches another monitor or its scale factor changes.
#include <cstdint>
#include <memory>
#include <optional>

#include <webshell/window.hpp>

namespace orvane::window_fit {

// Identifies a monitor as fitting sees it: its work area and the exact bits of its scale factor.
struct MonitorKey {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint64_t scale_bits = 0;
    bool operator==(const MonitorKey&) const = default;
};

// The key of the window's current monitor, else of the primary monitor, else none. Never fails.
std::optional<MonitorKey> monitor_key(const webshell::Window& window);

// Shrinks, limits and centres the window on its monitor's work area. Leaves maximised and
// full-screen windows, and windows on no known monitor, alone.
webshell::Status fit_window(webshell::Window& window);

// A first fit, the window-event hook, then shows the window. Later fit failures are written to
// standard error as "[window-fit] <error>" lines.
webshell::Status install(const std::shared_ptr<webshell::Window>& window);

}  // namespace orvane::window_fit
