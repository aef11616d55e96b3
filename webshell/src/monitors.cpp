/*
 * Converts between logical and physical pixels at an integer scale and picks monitors and work
 * areas out of lists. Logical-to-physical conversion multiplies in 64 bits and clamps into the
 * target type; physical-to-logical conversion divides and rounds. monitor_of_window picks the
 * monitor with the largest overlap, and when there is no overlap, the one nearest the window's
 * centre. work_area_of_desktop takes one desktop's rectangle from a flat list of four longs per
 * desktop.
 */
#include "monitors.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace webshell {

std::uint32_t to_physical(int logical, int scale) {
    // The 64-bit product cannot overflow before the clamp. Negative values become 0, so 1000 at
    // scale 3 gives 3000 and -5 gives 0.
    long long v = static_cast<long long>(logical) * scale;
    return static_cast<std::uint32_t>(std::clamp<long long>(v, 0, std::numeric_limits<std::uint32_t>::max()));
}

std::int32_t to_physical_signed(int logical, int scale) {
    long long v = static_cast<long long>(logical) * scale;
    return static_cast<std::int32_t>(std::clamp<long long>(v, std::numeric_limits<std::int32_t>::min(),
                                                           std::numeric_limits<std::int32_t>::max()));
}

int to_logical(long long physical, int scale) {
    // A scale below 1 counts as 1. std::round rounds halves away from zero, so 5 at scale 2 gives
    // 3 and -5 gives -3.
    double v = std::round(static_cast<double>(physical) / std::max(scale, 1));
    return static_cast<int>(std::clamp(v, static_cast<double>(std::numeric_limits<int>::min() / 2),
                                       static_cast<double>(std::numeric_limits<int>::max() / 2)));
}

Monitor to_monitor(const LogicalMonitor& lm, int scale) {
    Monitor m;
    m.name = lm.name;
    m.position = {to_physical_signed(lm.geometry.x, scale), to_physical_signed(lm.geometry.y, scale)};
    m.size = {to_physical(lm.geometry.width, scale), to_physical(lm.geometry.height, scale)};
    m.work_area = {{to_physical_signed(lm.workarea.x, scale), to_physical_signed(lm.workarea.y, scale)},
                   {to_physical(lm.workarea.width, scale), to_physical(lm.workarea.height, scale)}};
    // The reported scale factor is the integer scale used for the conversion, not a value per
    // monitor.
    m.scale_factor = static_cast<double>(scale);
    return m;
}

namespace {

// Returns the area of the intersection, which is 0 for rectangles that only touch or are apart.
// For example, {0,0,100,100} and {50,50,100,100} give 50 times 50, which is 2500.
long long overlap(const LogicalRect& a, const LogicalRect& b) {
    long long left = std::max<long long>(a.x, b.x);
    long long top = std::max<long long>(a.y, b.y);
    long long right =
        std::min<long long>(static_cast<long long>(a.x) + a.width, static_cast<long long>(b.x) + b.width);
    long long bottom =
        std::min<long long>(static_cast<long long>(a.y) + a.height, static_cast<long long>(b.y) + b.height);
    return right > left && bottom > top ? (right - left) * (bottom - top) : 0;
}

}  // namespace

const LogicalMonitor* monitor_of_window(const std::vector<LogicalMonitor>& monitors,
                                        const LogicalRect& window) {
    if (monitors.empty()) return nullptr;
    const LogicalMonitor* best = nullptr;
    // Starting at -1 makes the first monitor win even when every overlap is 0. With the strict
    // comparison, ties keep the earlier monitor.
    long long best_area = -1;
    for (const auto& m : monitors) {
        long long area = overlap(window, m.geometry);
        if (area > best_area) {
            best_area = area;
            best = &m;
        }
    }
    if (best_area > 0) return best;
    // The centre uses integer halves of width and height.
    long long cx = static_cast<long long>(window.x) + window.width / 2;
    long long cy = static_cast<long long>(window.y) + window.height / 2;
    long long best_distance = -1;
    for (const auto& m : monitors) {
        const auto& g = m.geometry;
        // Distance from the centre to the monitor's span on each axis, 0 when inside. For example,
        // centre x 2000 and a monitor at x 0 with width 1920 give dx 80. Squared distances compare
        // the same as real ones, and ties keep the earlier monitor.
        long long dx = std::max<long long>({g.x - cx, 0, cx - (static_cast<long long>(g.x) + g.width)});
        long long dy = std::max<long long>({g.y - cy, 0, cy - (static_cast<long long>(g.y) + g.height)});
        long long distance = dx * dx + dy * dy;
        if (best_distance < 0 || distance < best_distance) {
            best_distance = distance;
            best = &m;
        }
    }
    return best;
}

const LogicalMonitor* primary_monitor_of(const std::vector<LogicalMonitor>& monitors) {
    if (monitors.empty()) return nullptr;
    auto primary = std::find_if(monitors.begin(), monitors.end(), [](const auto& m) { return m.primary; });
    return primary != monitors.end() ? &*primary : &monitors.front();
}

std::optional<LogicalRect> work_area_of_desktop(std::span<const long> areas,
                                                std::optional<long> current_desktop) {
    // Incomplete trailing groups are ignored, so 10 longs make 2 desktops.
    const std::size_t desktops = areas.size() / 4;
    if (desktops == 0) return std::nullopt;
    std::size_t desktop = 0;
    // A missing, negative or out-of-range desktop index falls back to desktop 0.
    if (current_desktop && *current_desktop >= 0 && static_cast<unsigned long>(*current_desktop) < desktops) {
        desktop = static_cast<std::size_t>(*current_desktop);
    }
    const long* entry = areas.data() + 4 * desktop;
    // An entry with no positive width or height yields none, so randr_monitors keeps each
    // monitor's geometry as its work area.
    if (entry[2] <= 0 || entry[3] <= 0) return std::nullopt;
    return LogicalRect{static_cast<int>(entry[0]), static_cast<int>(entry[1]), static_cast<int>(entry[2]),
                       static_cast<int>(entry[3])};
}

}  // namespace webshell
