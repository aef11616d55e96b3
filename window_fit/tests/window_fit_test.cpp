/*
 * Drives fit_window, monitor_key and install through FakeWindow, a webshell::Window that answers
 * from public fields, logs every call as a string in calls, and fails any operation named in
 * failures. Events reach the registered listeners synchronously, so each Hook test finds the
 * listener's calls in calls right after deliver or moved_to. The expected numbers come from the
 * laptop work area 1440 x 875 at (0, 25) and the desk work area 1920 x 1055 at (1440, 25), with a
 * 1280 x 800 window and a 28-pixel title bar.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "orvane/window_fit/window_fit.hpp"

using namespace orvane::window_fit;
using webshell::Error;
using webshell::Monitor;
using webshell::PhysicalPosition;
using webshell::PhysicalSize;
using webshell::Result;
using webshell::Status;

namespace {

// The monitor's bounds reach 25 pixels above its work area, so kLaptop spans 1440 x 900 from (0,
// 0), while fitting reads only the work area.
Monitor monitor(std::int32_t x, std::int32_t y, std::uint32_t w, std::uint32_t h, double scale = 1.0) {
    Monitor m;
    m.position = {x, y - 25};
    m.size = {w, h + 25};
    m.work_area = {{x, y}, {w, h}};
    m.scale_factor = scale;
    return m;
}

// The laptop screen and a larger one to its right.
const Monitor kLaptop = monitor(0, 25, 1440, 875);
const Monitor kDesk = monitor(1440, 25, 1920, 1055);

// A window that records every call and answers from plain fields. The title bar is 28 pixels.
class FakeWindow final : public webshell::Window {
  public:
    std::vector<std::string> calls;
    // Matched against the call's first word, so a failure set for set_size applies whatever size
    // is requested.
    std::map<std::string, std::string> failures;  // operation -> error message
    bool maximized = false;
    bool fullscreen = false;
    bool visible = false;
    // Both monitors start as the laptop, where the default 1280 x 800 window must shrink to 1280 x
    // 759, so a first fit always reaches set_size.
    std::optional<Monitor> current = kLaptop;
    std::optional<Monitor> primary = kLaptop;
    // set_size writes here, so later outer_size answers follow the fitted inner size.
    PhysicalSize inner{1280, 800};
    std::uint32_t title_bar = 28;
    PhysicalSize min_size{};
    PhysicalPosition position{};
    // Held by the window itself, as the shell window holds its listeners;
    // DoesNotKeepTheWindowAlive depends on this.
    std::vector<webshell::WindowEventListener> listeners;

    std::string label() const override { return "main"; }
    Status show() override {
        if (auto e = fail("show")) return *e;
        visible = true;
        return webshell::ok();
    }
    Status unminimize() override { return record("unminimize"); }
    Status set_focus() override { return record("set_focus"); }
    Result<bool> is_maximized() const override { return answer("is_maximized", maximized); }
    Result<bool> is_fullscreen() const override { return answer("is_fullscreen", fullscreen); }
    Result<PhysicalSize> inner_size() const override { return answer("inner_size", inner); }
    Result<PhysicalSize> outer_size() const override {
        // The outer size is the inner one plus the title bar in height, so fitting sees a 0 x 28
        // frame.
        return answer("outer_size", PhysicalSize{inner.width, inner.height + title_bar});
    }
    Result<PhysicalPosition> outer_position() const override { return answer("outer_position", position); }
    Status set_min_size(PhysicalSize s) override {
        if (auto e = fail("set_min_size " + text(s))) return *e;
        min_size = s;
        return webshell::ok();
    }
    Status set_size(PhysicalSize s) override {
        if (auto e = fail("set_size " + text(s))) return *e;
        inner = s;
        return webshell::ok();
    }
    Status set_position(PhysicalPosition p) override {
        if (auto e = fail("set_position " + std::to_string(p.x) + "," + std::to_string(p.y))) return *e;
        position = p;
        return webshell::ok();
    }
    Result<std::optional<Monitor>> current_monitor() const override {
        return answer("current_monitor", current);
    }
    Result<std::optional<Monitor>> primary_monitor() const override {
        return answer("primary_monitor", primary);
    }
    void on_window_event(webshell::WindowEventListener listener) override {
        calls.push_back("on_window_event");
        listeners.push_back(std::move(listener));
    }

    // Delivers an event as the shell would, after a move or a change of display settings.
    void deliver(const webshell::WindowEvent& event) {
        for (auto& listener : listeners) listener(event);
    }
    // The current monitor changes before the event goes out, so the hook's current_monitor query
    // already sees the new monitor.
    void moved_to(const Monitor& m, PhysicalPosition p) {
        current = m;
        position = p;
        deliver(webshell::WindowMoved{p});
    }

  private:
    static std::string text(PhysicalSize s) {
        return std::to_string(s.width) + "x" + std::to_string(s.height);
    }

    // Records `call`; the failure is looked up by the operation's name (the call's first word).
    std::optional<Error> fail(const std::string& call) const {
        // Const queries log their calls too, which needs the const_cast.
        const_cast<FakeWindow*>(this)->calls.push_back(call);
        // A call without a space makes find return npos, and substr then keeps the whole string.
        const auto it = failures.find(call.substr(0, call.find(' ')));
        if (it == failures.end()) return std::nullopt;
        return Error{it->second};
    }
    Status record(const std::string& call) {
        if (auto e = fail(call)) return *e;
        return webshell::ok();
    }
    template <class T>
    Result<T> answer(const std::string& call, T value) const {
        if (auto e = fail(call)) return *e;
        return value;
    }
};

// Calls are cleared after install, so a test sees only what its own events cause.
std::shared_ptr<FakeWindow> installed_window() {
    auto window = std::make_shared<FakeWindow>();
    EXPECT_TRUE(install(window));
    window->calls.clear();
    return window;
}

TEST(Install, FitsRemembersHooksAndShowsInOrder) {
    auto window = std::make_shared<FakeWindow>();
    ASSERT_TRUE(install(window));
    // After the fit, the current_monitor query that records the key comes before on_window_event;
    // primary_monitor is not asked, because a current monitor exists.
    EXPECT_EQ(window->calls, (std::vector<std::string>{
                                 "is_maximized", "is_fullscreen", "current_monitor", "primary_monitor",
                                 "inner_size", "outer_size", "set_min_size 900x560", "set_size 1280x759",
                                 "set_position 80,69", "current_monitor", "on_window_event", "show"}));
    EXPECT_TRUE(window->visible);
}

TEST(Install, LeavesTheSizeAloneWhenItFits) {
    auto window = std::make_shared<FakeWindow>();
    window->current = window->primary = kDesk;
    ASSERT_TRUE(install(window));
    EXPECT_EQ(window->inner, (PhysicalSize{1280, 800}));
    // On the desk the height limit is 949 - 28 = 921, so 800 fits and only the position changes: x
    // = 1440 + (1920 - 1280) / 2, y = 25 + (1055 - 828) / 2 = 138.
    EXPECT_EQ(window->position, (PhysicalPosition{1440 + 320, 138}));
    for (const auto& call : window->calls) EXPECT_NE(call.rfind("set_size", 0), 0u) << call;
}

TEST(Install, AFailedFirstFitIsReturnedAndNothingIsShown) {
    // Each operation of the first fit fails in turn; set_size is reached because the laptop forces
    // a shrink.
    for (const std::string op : {"is_maximized", "is_fullscreen", "current_monitor", "primary_monitor",
                                 "inner_size", "outer_size", "set_min_size", "set_size", "set_position"}) {
        auto window = std::make_shared<FakeWindow>();
        window->failures[op] = "no " + op;
        const Status status = install(window);
        ASSERT_FALSE(status) << op;
        EXPECT_EQ(status.error().message, "no " + op);
        EXPECT_FALSE(window->visible) << op;
        // No listener shows that install returned before registering the hook.
        EXPECT_TRUE(window->listeners.empty()) << op;
    }
}

TEST(Install, AFailureToShowIsReturned) {
    auto window = std::make_shared<FakeWindow>();
    window->failures["show"] = "cannot map";
    const Status status = install(window);
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error().message, "cannot map");
}

TEST(FitWindow, UsesThePrimaryMonitorWhenNoCurrentOneIsReported) {
    FakeWindow window;
    window.current.reset();
    window.primary = kDesk;
    ASSERT_TRUE(fit_window(window));
    EXPECT_EQ(window.position, (PhysicalPosition{1760, 138}));
}

TEST(FitWindow, WithoutAnyMonitorChangesNothing) {
    FakeWindow window;
    window.current.reset();
    window.primary.reset();
    ASSERT_TRUE(fit_window(window));
    EXPECT_EQ(window.calls, (std::vector<std::string>{"is_maximized", "is_fullscreen", "current_monitor",
                                                      "primary_monitor"}));
}

TEST(FitWindow, MaximisedOrFullScreenWindowsAreLeftAlone) {
    // true covers a maximised window, whose full-screen state is never queried; false covers a
    // full-screen one.
    for (const bool max : {true, false}) {
        FakeWindow window;
        window.maximized = max;
        window.fullscreen = !max;
        ASSERT_TRUE(fit_window(window));
        for (const auto& call : window.calls) EXPECT_NE(call.rfind("set_", 0), 0u) << call;
    }
}

TEST(MonitorKey, FallsBackToThePrimaryMonitorThenToNone) {
    FakeWindow window;
    window.current = kDesk;
    window.primary = kLaptop;
    // 0x3FF0000000000000 is the IEEE 754 bit pattern of 1.0.
    const MonitorKey desk{1440, 25, 1920, 1055, 0x3FF0000000000000u};
    EXPECT_EQ(monitor_key(window), desk);
    // An error from current_monitor falls through to the primary monitor, just like an empty
    // answer.
    window.failures["current_monitor"] = "gone";
    window.primary = kDesk;
    EXPECT_EQ(monitor_key(window), desk);
    window.failures.clear();
    window.current.reset();
    EXPECT_EQ(monitor_key(window), desk);
    // With the current monitor empty and the primary query failing, no key remains.
    window.failures["primary_monitor"] = "gone";
    EXPECT_EQ(monitor_key(window), std::nullopt);
}

TEST(MonitorKey, ComparesTheScaleFactorBitForBit) {
    FakeWindow a, b;
    a.current = monitor(0, 25, 1440, 875, 1.0);
    // nextafter gives the smallest double above 1.0, which only a bit-exact comparison tells apart
    // from 1.0.
    b.current = monitor(0, 25, 1440, 875, std::nextafter(1.0, 2.0));
    EXPECT_NE(monitor_key(a), monitor_key(b));
}

TEST(Hook, MovingWithinOneMonitorNeverRefits) {
    auto window = installed_window();
    window->moved_to(kLaptop, {10, 40});
    window->moved_to(kLaptop, {300, 90});
    // Each move costs one current_monitor query for the key; the key is the same, so no fit runs.
    EXPECT_EQ(window->calls, (std::vector<std::string>{"current_monitor", "current_monitor"}));
    EXPECT_EQ(window->position, (PhysicalPosition{300, 90}));
}

TEST(Hook, MovingOntoAnotherMonitorRefitsAndCentresThere) {
    auto window = installed_window();
    window->moved_to(kDesk, {1500, 100});
    // The window keeps the size it had on the laptop and is centred on the desk screen.
    EXPECT_EQ(window->inner, (PhysicalSize{1280, 759}));
    // On the desk the height room is 949, and the 759-pixel window with its 28-pixel frame fills
    // 787, centred at 25 + (1055 - 787) / 2 = 159.
    EXPECT_EQ(window->position, (PhysicalPosition{1440 + 320, 25 + (1055 - 787) / 2}));
    EXPECT_EQ(window->min_size, (PhysicalSize{900, 560}));
    // The move that the fit's positioning causes finds the same monitor and does not fit again.
    window->calls.clear();
    // The fake's set_position emits no event, so the move is delivered by hand with the fitted
    // position.
    window->deliver(webshell::WindowMoved{window->position});
    EXPECT_EQ(window->calls, std::vector<std::string>{"current_monitor"});
}

TEST(Hook, AScaleChangeRefitsEvenOnTheSameMonitor) {
    auto window = installed_window();
    // Moved off the fitted position, so the refit shows in the position.
    window->position = {0, 0};
    // The monitor key stays the same here, so the event's kind alone makes the hook refit.
    window->deliver(webshell::ScaleFactorChanged{1.0, window->inner});
    EXPECT_EQ(window->position, (PhysicalPosition{80, 69}));
    EXPECT_NE(std::find(window->calls.begin(), window->calls.end(), "set_position 80,69"),
              window->calls.end());
}

TEST(Hook, AChangedWorkAreaCountsAsAnotherMonitor) {
    auto window = installed_window();
    // Same origin and scale with height 835: the key differs, and the height room min(751, 803) =
    // 751 less 28 gives 723.
    window->moved_to(monitor(0, 25, 1440, 835), {80, 69});  // a panel grew
    EXPECT_EQ(window->inner, (PhysicalSize{1280, 723}));
}

TEST(Hook, MaximisedWindowIsNotFittedButTheMonitorIsRemembered) {
    auto window = installed_window();
    window->maximized = true;
    // The hook records the desk's key even though fit_window returns right after is_maximized.
    window->moved_to(kDesk, {1440, 25});
    for (const auto& call : window->calls) EXPECT_NE(call.rfind("set_", 0), 0u) << call;
    // Back to normal on the same monitor: the key was updated while maximised, so no refit.
    window->maximized = false;
    window->calls.clear();
    window->moved_to(kDesk, {1500, 60});
    EXPECT_EQ(window->calls, std::vector<std::string>{"current_monitor"});
}

TEST(Hook, NoMonitorThenAMonitorRefits) {
    auto window = std::make_shared<FakeWindow>();
    window->current.reset();
    window->primary.reset();
    ASSERT_TRUE(install(window));
    EXPECT_EQ(window->inner, (PhysicalSize{1280, 800}));
    // A move that still sees no monitor changes nothing; the first monitor seen counts as a change.
    window->deliver(webshell::WindowMoved{{0, 0}});
    EXPECT_EQ(window->inner, (PhysicalSize{1280, 800}));
    // The laptop key differs from the stored empty key, so the window is fitted as on a first
    // install: 1280 x 759 at (80, 69).
    window->moved_to(kLaptop, {5, 5});
    EXPECT_EQ(window->inner, (PhysicalSize{1280, 759}));
    EXPECT_EQ(window->position, (PhysicalPosition{80, 69}));
}

TEST(Hook, LaterFailuresAreReportedWithThePrefix) {
    auto window = installed_window();
    window->failures["set_position"] = "position refused";
    testing::internal::CaptureStderr();
    // Two fits run, one for the monitor change and one for the scale change; each fails at
    // set_position and writes one line.
    window->moved_to(kDesk, {1500, 100});
    window->deliver(webshell::ScaleFactorChanged{1.0, window->inner});
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "[window-fit] position refused\n[window-fit] position refused\n");
    // The failed fit keeps what it had reached: the minimum size was set before the failure.
    EXPECT_EQ(window->min_size, (PhysicalSize{900, 560}));
}

TEST(Hook, SucceedingFitsWriteNothing) {
    auto window = installed_window();
    testing::internal::CaptureStderr();
    window->moved_to(kDesk, {1500, 100});
    window->deliver(webshell::ScaleFactorChanged{1.0, window->inner});
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(Hook, DoesNotKeepTheWindowAlive) {
    std::weak_ptr<FakeWindow> weak;
    {
        // Once this shared_ptr leaves scope, only the listener's weak_ptr refers to the window, so
        // the window is destroyed.
        auto window = installed_window();
        weak = window;
    }
    EXPECT_TRUE(weak.expired());
}

}  // namespace
