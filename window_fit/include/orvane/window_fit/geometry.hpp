#pragma once
// The pure part of window fitting: from a monitor's work area and the window's current sizes, the
// size, minimum size and position that fit the window to that work area. Physical pixels throughout.
#include <cstdint>

namespace orvane::window_fit::geometry {

struct WorkArea {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

struct Size {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool operator==(const Size&) const = default;
};

struct Position {
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool operator==(const Position&) const = default;
};

struct Geometry {
    Size inner;               // never larger than the current inner size, never 0
    Size min_inner;           // 900 x 560 logical pixels, or the fitted size when that is smaller
    Position outer_position;  // centres the whole window, frame included, in the work area
    bool operator==(const Geometry&) const = default;
};

// Shrinks the inner size so that the window keeps a 16-logical-pixel margin to the work area's
// edges and covers at most nine tenths of it in each dimension. A scale factor that is not a finite
// positive number counts as 1.
Geometry fit_geometry(WorkArea work_area, Size inner, Size outer, double scale_factor);

}  // namespace orvane::window_fit::geometry
