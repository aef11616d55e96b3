#include "orvane/window_fit/geometry.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace orvane::window_fit::geometry {
namespace {

constexpr std::uint64_t kU32Max = std::numeric_limits<std::uint32_t>::max();

// Rounds half away from zero into the unsigned 32-bit range.
std::uint32_t round_to_u32(double value) {
    const double rounded = std::round(value);
    if (!(rounded > 0)) return 0;  // negative values and NaN
    if (rounded >= static_cast<double>(kU32Max)) return static_cast<std::uint32_t>(kU32Max);
    return static_cast<std::uint32_t>(rounded);
}

std::uint64_t saturating_sub(std::uint64_t a, std::uint64_t b) {
    return a > b ? a - b : 0;
}

struct Extent {
    std::uint32_t inner;
    std::int32_t position;
};

// One dimension: work-area origin and extent, frame size and current inner extent.
Extent fit_extent(std::int32_t origin, std::uint32_t work, std::uint32_t frame, std::uint32_t inner,
                  std::uint32_t margin) {
    const std::uint64_t w = work;
    const std::uint64_t room = std::min(w * 9 / 10, saturating_sub(w, 2 * std::uint64_t{margin}));
    const std::uint64_t limit = std::max<std::uint64_t>(saturating_sub(room, frame), 1);
    const std::uint64_t fitted = std::max<std::uint64_t>(std::min<std::uint64_t>(inner, limit), 1);
    const std::int64_t position =
        std::int64_t{origin} + static_cast<std::int64_t>(saturating_sub(w, frame + fitted) / 2);
    // The offset is at most half of a 32-bit extent, so only an origin near the top of the signed
    // range can overflow; keep the window at the largest representable position then.
    const std::int64_t clamped = std::min<std::int64_t>(position, std::numeric_limits<std::int32_t>::max());
    return {static_cast<std::uint32_t>(fitted), static_cast<std::int32_t>(clamped)};
}

}  // namespace

Geometry fit_geometry(WorkArea work_area, Size inner, Size outer, double scale_factor) {
    const double s = (std::isfinite(scale_factor) && scale_factor > 0) ? scale_factor : 1.0;
    const std::uint32_t margin = round_to_u32(16 * s);
    const std::uint32_t min_width = round_to_u32(900 * s);
    const std::uint32_t min_height = round_to_u32(560 * s);

    const std::uint32_t frame_w = std::max(outer.width, inner.width) - inner.width;
    const std::uint32_t frame_h = std::max(outer.height, inner.height) - inner.height;

    const Extent x = fit_extent(work_area.x, work_area.width, frame_w, inner.width, margin);
    const Extent y = fit_extent(work_area.y, work_area.height, frame_h, inner.height, margin);

    return Geometry{
        .inner = {x.inner, y.inner},
        .min_inner = {std::min(min_width, x.inner), std::min(min_height, y.inner)},
        .outer_position = {x.position, y.position},
    };
}

}  // namespace orvane::window_fit::geometry
