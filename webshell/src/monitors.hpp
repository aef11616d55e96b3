#pragma once
// Monitors and units without the toolkit. The toolkit reports logical pixels and an integer scale; the
// shell's API speaks physical pixels (logical x scale), as window fitting counts them.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "webshell/window.hpp"

namespace webshell {

struct LogicalRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const LogicalRect&) const = default;
};

struct LogicalMonitor {
    std::string name;
    LogicalRect geometry;
    LogicalRect workarea;
    bool primary = false;
};

// Logical to physical, clamped to the target type instead of wrapping.
std::uint32_t to_physical(int logical, int scale);
std::int32_t to_physical_signed(int logical, int scale);
// Physical to logical, rounded to the nearest pixel; a scale below 1 counts as 1.
int to_logical(long long physical, int scale);

Monitor to_monitor(const LogicalMonitor& monitor, int scale);

// The monitor showing most of the window (frame included); when it shows on none, the one nearest to the
// window's centre; the first of equals wins. None for an empty list.
const LogicalMonitor* monitor_of_window(const std::vector<LogicalMonitor>& monitors,
                                        const LogicalRect& window);

// The monitor marked primary; X servers without a designated primary output: the first one. None for an
// empty list.
const LogicalMonitor* primary_monitor_of(const std::vector<LogicalMonitor>& monitors);

// The window manager's work area of `current_desktop` (_NET_WORKAREA holds four numbers per desktop;
// _NET_CURRENT_DESKTOP, none when unset). A desktop number that names no entry (-1 for "none", or past
// the end) is ignored and the first desktop's area is used; none when the list holds no whole entry or
// the entry is empty.
std::optional<LogicalRect> work_area_of_desktop(std::span<const long> areas,
                                                std::optional<long> current_desktop);

}  // namespace webshell
