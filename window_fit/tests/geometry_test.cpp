/*
 * Checks fit_geometry against a table of named cases. Each FitCase holds the inputs and the
 * expected Geometry, the parameterised test runs one case at a time, and the name generator gives
 * each instantiation its case name. The rows cover ordinary screens, every kind of invalid scale
 * factor, fractional scales, degenerate work areas and values at the edges of the unsigned and
 * signed 32-bit ranges.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "orvane/window_fit/geometry.hpp"

using namespace orvane::window_fit::geometry;

namespace {

struct FitCase {
    std::string name;
    WorkArea work_area;
    Size inner;
    Size outer;
    // For scale 1.25 the margin is 20, and on a 1600 x 900 area the height room is min(810, 860) =
    // 810, which less a 35-pixel frame gives 775.
    double scale;
    Geometry expected;
};

class FitGeometry : public testing::TestWithParam<FitCase> {};

TEST_P(FitGeometry, Computes) {
    const auto& c = GetParam();
    // The three fields are compared separately, so a failure names the one that differs.
    const Geometry g = fit_geometry(c.work_area, c.inner, c.outer, c.scale);
    EXPECT_EQ(g.inner, c.expected.inner);
    EXPECT_EQ(g.min_inner, c.expected.min_inner);
    EXPECT_EQ(g.outer_position, c.expected.outer_position);
}

constexpr double kInf = std::numeric_limits<double>::infinity();
// Infinity, NaN, zero and negative scales all hit the guard in fit_geometry that counts them as 1,
// so those rows expect the laptop result.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// At this width the nine-tenths room truncates to 4294967295 * 9 / 10 = 3865470565, and the
// centring offset is (4294967295 - 3865470565) / 2 = 214748365.
constexpr std::uint32_t kU32Max = std::numeric_limits<std::uint32_t>::max();
// From an origin at this value any positive centring offset would overflow, so the expected
// position stays clamped here.
constexpr std::int32_t kI32Max = std::numeric_limits<std::int32_t>::max();

// The common window: 1280 x 800 inner with a 28-pixel title bar.
constexpr Size kInner{1280, 800};
// On the laptop area 1440 x 875 at (0, 25), the height room is min(787, 843) = 787, less the
// 28-pixel frame gives 759, and y is 25 + (875 - 787) / 2 = 69; the width keeps 1280 and x is
// (1440 - 1280) / 2 = 80.
constexpr Size kOuter{1280, 828};

// Edge rows traced: a 20-pixel width leaves no room after two margins, so the limit rises to 1 and
// x is (20 - 1) / 2 = 9; a frame of 4294967195 leaves limit 1 and position 0; scale 1e300
// saturates the margin, giving size 1 and positions (1440 - 1) / 2 = 719 and (875 - 29) / 2 = 423.
INSTANTIATE_TEST_SUITE_P(
    Cases, FitGeometry,
    testing::Values(
        FitCase{"laptop_shrinks_height",
                {0, 25, 1440, 875},
                kInner,
                kOuter,
                1,
                {{1280, 759}, {900, 560}, {80, 69}}},
        FitCase{"hidpi_scale_2",
                {0, 50, 2880, 1750},
                {2560, 1600},
                {2560, 1656},
                2,
                {{2560, 1519}, {1800, 1120}, {160, 137}}},
        FitCase{"large_screen_keeps_size",
                {0, 25, 1920, 1055},
                kInner,
                kOuter,
                1,
                {{1280, 800}, {900, 560}, {320, 138}}},
        FitCase{"small_screen_shrinks_both",
                {0, 25, 1280, 775},
                kInner,
                kOuter,
                1,
                {{1152, 669}, {900, 560}, {64, 64}}},
        // scale factors that are not finite and positive count as 1
        FitCase{"scale_zero", {0, 25, 1440, 875}, kInner, kOuter, 0, {{1280, 759}, {900, 560}, {80, 69}}},
        FitCase{
            "scale_negative", {0, 25, 1440, 875}, kInner, kOuter, -2, {{1280, 759}, {900, 560}, {80, 69}}},
        FitCase{
            "scale_infinite", {0, 25, 1440, 875}, kInner, kOuter, kInf, {{1280, 759}, {900, 560}, {80, 69}}},
        FitCase{"scale_nan", {0, 25, 1440, 875}, kInner, kOuter, kNaN, {{1280, 759}, {900, 560}, {80, 69}}},
        // fractional scale: margin 16 x 1.25 = 20, minimum 1125 x 700
        FitCase{"scale_1_25",
                {0, 0, 1600, 900},
                {1600, 1000},
                {1600, 1035},
                1.25,
                {{1440, 775}, {1125, 700}, {80, 45}}},
        // halves round away from zero: 900 x 1.5 = 1350, 16 x 1.5 = 24, 560 x 1.5 = 840
        FitCase{"scale_1_5",
                {0, 0, 3000, 3000},
                {100, 100},
                {100, 100},
                1.5,
                {{100, 100}, {100, 100}, {1450, 1450}}},
        // narrower than two margins: the window keeps one pixel, never 0
        FitCase{"work_area_narrower_than_margins",
                {0, 0, 20, 875},
                kInner,
                kOuter,
                1,
                {{1, 759}, {1, 560}, {9, 44}}},
        FitCase{"empty_work_area", {10, 20, 0, 0}, kInner, kOuter, 1, {{1, 1}, {1, 1}, {10, 20}}},
        // a small window keeps its size and is only centred; the minimum never exceeds it
        FitCase{"small_window_recentred",
                {0, 25, 1920, 1055},
                {800, 500},
                {800, 528},
                1,
                {{800, 500}, {800, 500}, {560, 288}}},
        // an outer size smaller than the inner one means no frame
        FitCase{"outer_smaller_than_inner",
                {0, 0, 1000, 1000},
                {2000, 2000},
                {10, 10},
                1,
                {{900, 900}, {900, 560}, {50, 50}}},
        // a monitor left of and above the primary one
        FitCase{"negative_origin",
                {-1920, -1080, 1920, 1080},
                kInner,
                kOuter,
                1,
                {{1280, 800}, {900, 560}, {-1600, -954}}},
        // extreme values neither overflow nor wrap
        FitCase{"huge_work_area",
                {0, 0, kU32Max, kU32Max},
                {kU32Max, kU32Max},
                {kU32Max, kU32Max},
                1,
                {{3865470565u, 3865470565u}, {900, 560}, {214748365, 214748365}}},
        FitCase{"origin_near_the_limit",
                {kI32Max, kI32Max, kU32Max, kU32Max},
                {10, 10},
                {10, 10},
                1,
                {{10, 10}, {10, 10}, {kI32Max, kI32Max}}},
        FitCase{"huge_frame", {0, 0, 1440, 875}, {100, 100}, {kU32Max, kU32Max}, 1, {{1, 1}, {1, 1}, {0, 0}}},
        FitCase{"huge_scale", {0, 0, 1440, 875}, kInner, kOuter, 1e300, {{1, 1}, {1, 1}, {719, 423}}}),
    [](const testing::TestParamInfo<FitCase>& param_info) { return param_info.param.name; });

}  // namespace
