#pragma once
// Windows, monitors and window events as the shell exposes them to host code. No GUI toolkit types
// appear here, so code written against this header can be tested with a fake window.
//
// Units: every size and position is in physical pixels (logical pixels x the monitor's scale factor).
// Threads: show(), unminimize() and set_focus() may be called from any thread (they are marshalled
// onto the main loop and report success once queued); everything else runs on the main thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include <orvane/expected.hpp>

namespace webshell {

// The shared result type (orvane/expected.hpp) under the shell's names.
using orvane::Error;
using orvane::ok;
using orvane::Status;
using orvane::Unit;
template <class T>
using Result = orvane::Expected<T>;

struct PhysicalSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool operator==(const PhysicalSize&) const = default;
};

struct PhysicalPosition {
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool operator==(const PhysicalPosition&) const = default;
};

struct PhysicalRect {
    PhysicalPosition position;
    PhysicalSize size;
    bool operator==(const PhysicalRect&) const = default;
};

struct Monitor {
    std::string name;           // connector or model name; may be empty
    PhysicalPosition position;  // of the whole monitor in the virtual screen
    PhysicalSize size;
    PhysicalRect work_area;  // the part windows may use (no panels or docks)
    double scale_factor = 1.0;
    bool operator==(const Monitor&) const = default;
};

// Window events delivered to listeners on the main thread.
struct WindowMoved {
    PhysicalPosition position;  // new outer position
};
struct ScaleFactorChanged {
    double scale_factor = 1.0;
    PhysicalSize inner_size;
};
using WindowEvent = std::variant<WindowMoved, ScaleFactorChanged>;
using WindowEventListener = std::function<void(const WindowEvent&)>;

class Window {
  public:
    virtual ~Window() = default;

    virtual std::string label() const = 0;

    virtual Status show() = 0;
    virtual Status unminimize() = 0;
    virtual Status set_focus() = 0;

    virtual Result<bool> is_maximized() const = 0;
    virtual Result<bool> is_fullscreen() const = 0;

    // Inner: the content area. Outer: the whole window, frame and title bar included.
    virtual Result<PhysicalSize> inner_size() const = 0;
    virtual Result<PhysicalSize> outer_size() const = 0;
    virtual Result<PhysicalPosition> outer_position() const = 0;

    virtual Status set_min_size(PhysicalSize inner) = 0;
    virtual Status set_size(PhysicalSize inner) = 0;
    virtual Status set_position(PhysicalPosition outer) = 0;

    // None when the shell knows no monitor (for example a headless display).
    virtual Result<std::optional<Monitor>> current_monitor() const = 0;
    virtual Result<std::optional<Monitor>> primary_monitor() const = 0;

    // The listener lives as long as the window; there is no way to remove it.
    virtual void on_window_event(WindowEventListener listener) = 0;
};

// Looks windows up by the label they were created with.
class WindowLookup {
  public:
    virtual ~WindowLookup() = default;
    virtual std::shared_ptr<Window> window(std::string_view label) const = 0;
};

}  // namespace webshell
