#pragma once
// Reading the window manager's work area (_NET_WORKAREA, four numbers per desktop) without the toolkit.
#include <optional>
#include <span>

namespace webshell {

struct WorkArea {
    long x = 0;
    long y = 0;
    long width = 0;
    long height = 0;
    bool operator==(const WorkArea&) const = default;
};

// The work area of `current_desktop` (the _NET_CURRENT_DESKTOP value, none when unset). A desktop number
// that names no entry (-1 for "none", or past the end) is ignored and the first desktop's area is used;
// none when the list holds no whole entry or the entry is empty.
std::optional<WorkArea> work_area_of_desktop(std::span<const long> areas,
                                             std::optional<long> current_desktop);

}  // namespace webshell
