/*
 * Exercises the table of shell operations a page can call, and the bridge message handler that
 * gates them. FakeWindow and FakeSurface return fixed values and record what they are asked to do,
 * and InertApp serves the commands. Operations are found by name with find_shell_operation, their
 * arguments go through check_args, and they run against the surface, whose records are checked
 * afterwards. The bridge cases pin the order of the handler's checks: token and origin, window,
 * grant, command name, argument decoding, then the run. The monitor tests cover choosing a monitor
 * for a window and converting between logical and physical pixels with clamping.
 */
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "monitors.hpp"
#include "shell_operations.hpp"
#include "webshell_test/inert_app.hpp"

namespace {

using webshell::Json;

// Fixed answers: a 2560x1600 inner size, an outer size 56 pixels taller, a position left of zero,
// and an is_fullscreen that fails, so a getter's error path is covered. set_size and set_position
// record their arguments for the clamping checks.
class FakeWindow final : public webshell::Window {
  public:
    std::string label() const override { return "main"; }
    webshell::Status show() override { return webshell::ok(); }
    webshell::Status unminimize() override { return webshell::ok(); }
    webshell::Status set_focus() override { return webshell::ok(); }
    webshell::Result<bool> is_maximized() const override { return false; }
    webshell::Result<bool> is_fullscreen() const override { return webshell::Error{"no window manager"}; }
    webshell::Result<webshell::PhysicalSize> inner_size() const override {
        return webshell::PhysicalSize{2560, 1600};
    }
    webshell::Result<webshell::PhysicalSize> outer_size() const override {
        return webshell::PhysicalSize{2560, 1656};
    }
    webshell::Result<webshell::PhysicalPosition> outer_position() const override {
        return webshell::PhysicalPosition{-10, 20};
    }
    webshell::Status set_min_size(webshell::PhysicalSize) override { return webshell::ok(); }
    webshell::Status set_size(webshell::PhysicalSize inner) override {
        sizes.push_back(inner);
        return webshell::ok();
    }
    webshell::Status set_position(webshell::PhysicalPosition outer) override {
        positions.push_back(outer);
        return webshell::ok();
    }
    // No current monitor, so window.current_monitor answers null.
    webshell::Result<std::optional<webshell::Monitor>> current_monitor() const override {
        return std::optional<webshell::Monitor>{};
    }
    webshell::Result<std::optional<webshell::Monitor>> primary_monitor() const override {
        // A 2880x1800 monitor at scale 2 whose work area starts 50 pixels down. Its position keeps
        // the default, which the expected JSON shows as 0,0.
        webshell::Monitor m;
        m.name = "DP-1";
        m.size = {2880, 1800};
        m.work_area = {{0, 50}, {2880, 1750}};
        m.scale_factor = 2;
        return std::optional<webshell::Monitor>{m};
    }
    void on_window_event(webshell::WindowEventListener) override {}

    std::vector<webshell::PhysicalSize> sizes;
    std::vector<webshell::PhysicalPosition> positions;
};

// Only a window labelled "main" exists, and open_url refuses anything not starting with "https:",
// so emit_to and opener.open each get an error row.
class FakeSurface final : public webshell::ShellSurface {
  public:
    webshell::Window& window() override { return window_; }
    const webshell::AppIdentity& identity() const override { return identity_; }
    std::string title() override { return "Orvane — 广告"; }
    int scale_factor() override { return 2; }
    bool is_visible() override { return true; }
    bool is_minimized() override { return false; }
    bool is_focused() override { return focused; }
    // The monitor list is just the window's primary monitor.
    std::vector<webshell::Monitor> monitors() override { return {*window_.primary_monitor().value()}; }
    void close() override { ++closed; }
    bool has_window(std::string_view label) override { return label == "main"; }
    // Each emit is recorded as JSON with the target label, or null when none is given.
    void emit(const std::optional<std::string>& label, std::string_view event, const Json& payload) override {
        emitted.push_back(
            {{"to", label ? Json(*label) : Json(nullptr)}, {"event", event}, {"payload", payload}});
    }
    webshell::Status open_url(std::string_view url) override {
        // rfind from position 0 can only match at the start, so this is a prefix test.
        if (url.rfind("https:", 0) != 0) return webshell::Error{"opening that is not allowed"};
        opened.emplace_back(url);
        return webshell::ok();
    }
    webshell::Status notify(const webshell::DesktopNotification& n) override {
        notified.push_back(n);
        return webshell::ok();
    }

    FakeWindow window_;
    // Name, version and identifier are what the app.name, app.version and app.identifier rows
    // expect.
    webshell::AppIdentity identity_{"Orvane Monetization", "1.2.3", "com.orvane.monetization",
                                    "orvane-monetization"};
    // A test switches this off to let a notification through.
    bool focused = true;
    int closed = 0;
    std::vector<webshell::DesktopNotification> notified;
    std::vector<Json> emitted;
    std::vector<std::string> opened;
};

using FakeApp = webshell_test::InertApp;

// The table must be in strictly increasing name order with a run function in every row, and
// find_shell_operation must return the row itself.
TEST(ShellOperations, OneSortedTableWithUniqueNames) {
    std::set<std::string_view> names;
    std::string_view previous;
    for (const auto& op : webshell::shell_operations()) {
        EXPECT_TRUE(names.insert(op.name).second) << op.name;
        // previous starts empty, which sorts before every non-empty name; an empty name in the
        // table would fail this check.
        EXPECT_LT(previous, op.name);
        previous = op.name;
        EXPECT_EQ(webshell::find_shell_operation(op.name), &op);
        EXPECT_NE(op.run, nullptr) << op.name;
    }
    // Near misses (a prefix, an extra character, a different case) must all find nothing, so
    // lookup is exact.
    for (const char* missing : {"", "window", "window.set_size2", "Window.show", "zzz"}) {
        EXPECT_EQ(webshell::find_shell_operation(missing), nullptr) << missing;
    }
}

TEST(ShellOperations, EachRowRunsItsOperationOnTheSurface) {
    struct Case {
        const char* name;
        const char* args;
        const char* answer;  // JSON; empty: an error containing `error_part`
        const char* error_part;
    };
    // Each row is an operation, its JSON arguments, and either the expected answer or part of the
    // expected error. A failing window getter becomes an error carrying its message, and
    // opener.open passes on the surface's refusal.
    const Case cases[] = {
        {"app.version", "{}", R"("1.2.3")", ""},
        {"app.name", "{}", R"("Orvane Monetization")", ""},
        {"app.identifier", "{}", R"("com.orvane.monetization")", ""},
        {"window.label", "{}", R"("main")", ""},
        {"window.title", "{}", R"("Orvane — 广告")", ""},
        {"window.inner_size", "{}", R"({"width":2560,"height":1600})", ""},
        {"window.outer_size", "{}", R"({"width":2560,"height":1656})", ""},
        {"window.outer_position", "{}", R"({"x":-10,"y":20})", ""},
        {"window.scale_factor", "{}", "2", ""},
        {"window.is_maximized", "{}", "false", ""},
        {"window.is_fullscreen", "{}", "", "no window manager"},
        {"window.is_visible", "{}", "true", ""},
        {"window.is_minimized", "{}", "false", ""},
        {"window.is_focused", "{}", "true", ""},
        {"window.current_monitor", "{}", "null", ""},
        {"window.primary_monitor", "{}",
         R"({"name":"DP-1","position":{"x":0,"y":0},"size":{"width":2880,"height":1800},)"
         R"("workArea":{"position":{"x":0,"y":50},"size":{"width":2880,"height":1750}},"scaleFactor":2.0})",
         ""},
        {"window.set_size", R"({"width":-5,"height":99999999999})", "null", ""},
        {"window.set_position", R"({"x":-99999999999,"y":7})", "null", ""},
        {"event.listen", R"({"event":"x"})", "null", ""},
        {"event.emit", R"({"event":"ping","payload":{"n":1}})", "null", ""},
        {"event.emit_to", R"({"target":"main","event":"ping"})", "null", ""},
        {"event.emit_to", R"({"target":"nope","event":"ping"})", "", "no window labelled nope"},
        {"opener.open", R"({"url":"https://example.test/"})", "null", ""},
        {"opener.open", R"({"url":"file:///etc/passwd"})", "", "not allowed"},
        {"window.close", "{}", "null", ""},
    };
    // One surface serves every row, so the records checked after the loop build up over the whole
    // table.
    FakeSurface surface;
    for (const auto& c : cases) {
        const auto* op = webshell::find_shell_operation(c.name);
        ASSERT_NE(op, nullptr) << c.name;
        Json args = Json::parse(c.args);
        // The out-of-range numbers of set_size and set_position pass check_args; the recorded
        // values below show they are clamped when the operation runs.
        ASSERT_TRUE(webshell::check_args(c.name, op->args, args)) << c.name << " " << c.args;
        auto result = op->run(surface, args);
        if (c.answer[0] != '\0') {
            ASSERT_TRUE(result) << c.name << ": " << result.error().message;
            EXPECT_EQ(*result, Json::parse(c.answer)) << c.name;
        } else {
            ASSERT_FALSE(result) << c.name;
            EXPECT_NE(result.error().message.find(c.error_part), std::string::npos) << result.error().message;
        }
    }
    // Sizes and positions are clamped to what a window can take, never wrapped.
    ASSERT_EQ(surface.window_.sizes.size(), 1u);
    // Width -5 becomes 1, not 0, and 99999999999 becomes the largest unsigned 32-bit value.
    EXPECT_EQ(surface.window_.sizes[0], (webshell::PhysicalSize{1, 4294967295u}));
    ASSERT_EQ(surface.window_.positions.size(), 1u);
    // -99999999999 becomes the smallest 32-bit int, written as -2147483647 - 1 because 2147483648
    // alone does not fit an int.
    EXPECT_EQ(surface.window_.positions[0], (webshell::PhysicalPosition{-2147483647 - 1, 7}));
    // event.emit records no target with its payload, emit_to without a payload records null, and
    // the emit_to to "nope" records nothing.
    EXPECT_EQ(surface.emitted, (std::vector<Json>{
                                   {{"to", nullptr}, {"event", "ping"}, {"payload", {{"n", 1}}}},
                                   {{"to", "main"}, {"event", "ping"}, {"payload", nullptr}},
                               }));
    // Only the https address reached the surface; the file address was refused.
    EXPECT_EQ(surface.opened, std::vector<std::string>{"https://example.test/"});
    EXPECT_EQ(surface.closed, 1);
}

// While the window has focus nothing is shown and the answer gives the reason. Once it is
// unfocused, the notification goes out with its text made plain.
TEST(ShellOperations, ANotificationGoesOutOnlyWhileTheWindowIsNotFocused) {
    const auto* op = webshell::find_shell_operation("notification.send");
    ASSERT_NE(op, nullptr);
    Json args = Json::parse(
        R"({"id":"n-1","title":"<b>Payout</b> failed","body":"w-1\u202e","target":"/withdrawal"})");
    ASSERT_TRUE(webshell::check_args("notification.send", op->args, args));
    FakeSurface surface;
    auto focused = op->run(surface, args);
    ASSERT_TRUE(focused);
    EXPECT_EQ(*focused, (Json{{"shown", false}, {"reason", "focused"}}));
    EXPECT_TRUE(surface.notified.empty());

    surface.focused = false;
    auto shown = op->run(surface, args);
    ASSERT_TRUE(shown);
    EXPECT_EQ(*shown, (Json{{"shown", true}}));
    ASSERT_EQ(surface.notified.size(), 1u);
    // The angle brackets become their fullwidth forms, so markup in the title is not rendered, and
    // the bidirectional override at the end of the body is dropped.
    EXPECT_EQ(surface.notified[0].title, "\uFF1Cb\uFF1EPayout\uFF1C/b\uFF1E failed");
    EXPECT_EQ(surface.notified[0].body, "w-1");
    EXPECT_EQ(surface.notified[0].target, "/withdrawal");

    // A target outside the app is refused before anything is shown.
    auto away = op->run(surface, Json::parse(R"({"id":"n-2","title":"x","target":"//evil.test/"})"));
    // The count stays at one, so the refused call showed nothing even though the window is
    // unfocused.
    ASSERT_FALSE(away);
    EXPECT_EQ(surface.notified.size(), 1u);
}

// Builds a message in the layout the handler reads: the token, a newline, the command name as a
// JSON string, a newline, then the raw argument text.
std::string message(std::string_view token, std::string_view command, std::string_view args) {
    return std::string(token) + "\n" + Json(std::string(command)).dump() + "\n" + std::string(args);
}

TEST(BridgeCalls, OriginAndPermissionAreJudgedBeforeTheArgumentsAreDecoded) {
    const std::string token = "secret-token";
    webshell::PermissionSet permissions;
    permissions.app_origin = "orvane://localhost";
    // Grants here cover shell operations. window.set_size is refused on main, while the registered
    // commands are not listed and still run.
    permissions.operations_by_window["main"] = {"app.version", "event.emit"};
    // Counts how often any command body runs. It is reset for each case, so a zero proves the
    // refusal came before the run.
    int runs = 0;
    webshell::Command read{
        "read_session_credential", {}, [&](webshell::App&, const Json&) -> webshell::Result<Json> {
            ++runs;
            return Json("session");
        }};
    webshell::Command write{"write_session_credential",
                            {{.key = "expiresAt", .type = webshell::ArgType::Integer}},
                            [&](webshell::App&, const Json& args) -> webshell::Result<Json> {
                                ++runs;
                                return Json(args["expiresAt"]);
                            }};
    // Throws to show the handler turns an exception into an error naming the command and its
    // message.
    webshell::Command fails{"fails", {}, [&](webshell::App&, const Json&) -> webshell::Result<Json> {
                                ++runs;
                                throw std::runtime_error("disk on fire");
                            }};
    webshell::CommandTable commands{{read.name, &read}, {write.name, &write}, {fails.name, &fails}};
    // 60000 nested brackets, deeper than decoding allows. Rows that send this and still get an
    // origin, window or grant error prove those checks come before the arguments are decoded.
    const std::string deep = "{\"a\":" + std::string(60000, '[') + std::string(60000, ']') + "}";
    struct Case {
        const char* what;
        std::string message;
        const char* window;
        const char* origin;  // empty: none
        const char* answer;  // JSON; empty: refused with `error_part`
        const char* error_part;
        int runs;
    };
    // An empty argument text is accepted for app.version, and runs stays 0 because shell
    // operations are not in the command table.
    const Case cases[] = {
        {"allowed command", message(token, "read_session_credential", "{}"), "main", "orvane://localhost",
         R"("session")", "", 1},
        {"wrong token", message("guess", "read_session_credential", "{}"), "main", "orvane://localhost", "",
         "origin may not use the host", 0},
        {"foreign origin with deep arguments", message(token, "read_session_credential", deep), "main",
         "http://localhost:4200", "", "origin may not use the host", 0},
        {"no origin", message(token, "read_session_credential", "{}"), "main", "", "",
         "origin may not use the host", 0},
        {"unknown window with deep arguments", message(token, "read_session_credential", deep), "other",
         "orvane://localhost", "", "window other has no permissions", 0},
        {"operation not granted, deep arguments", message(token, "window.set_size", deep), "main",
         "orvane://localhost", "", "window.set_size not allowed on window main", 0},
        {"unknown name", message(token, "take_pending", "{}"), "main", "orvane://localhost", "",
         "command take_pending not found", 0},
        {"allowed, deep arguments", message(token, "read_session_credential", deep), "main",
         "orvane://localhost", "", "nested deeper than", 0},
        {"allowed, out-of-range integer",
         message(token, "write_session_credential", R"({"expiresAt":1e300})"), "main", "orvane://localhost",
         "", "out of range", 0},
        {"allowed, good integer",
         message(token, "write_session_credential", R"({"expiresAt":1735689600000})"), "main",
         "orvane://localhost", "1735689600000", "", 1},
        {"granted shell operation", message(token, "app.version", ""), "main", "orvane://localhost",
         R"("1.2.3")", "", 0},
        {"a throwing command", message(token, "fails", "{}"), "main", "orvane://localhost", "",
         "command fails failed: disk on fire", 1},
    };
    FakeApp app;
    FakeSurface surface;
    for (const auto& c : cases) {
        runs = 0;
        std::vector<std::string> observed;
        std::optional<std::string> origin;
        // An empty origin in a row means the page reported none.
        if (c.origin[0] != '\0') origin = c.origin;
        // The last argument is called with the command name; observed collects those calls.
        auto result = webshell::handle_bridge_message(
            c.message, token, permissions, commands, {.window = c.window, .page_origin = origin}, app,
            surface, [&](std::string_view name) { observed.emplace_back(name); });
        if (c.answer[0] != '\0') {
            ASSERT_TRUE(result) << c.what << ": " << result.error().message;
            EXPECT_EQ(*result, Json::parse(c.answer)) << c.what;
        } else {
            ASSERT_FALSE(result) << c.what;
            EXPECT_NE(result.error().message.find(c.error_part), std::string::npos)
                << c.what << " -> " << result.error().message;
        }
        EXPECT_EQ(runs, c.runs) << c.what;
        // The observer fires exactly once for every message except the wrong-token one, including
        // messages later refused for origin, window, grant or name.
        EXPECT_EQ(observed.size(), std::string(c.what) == "wrong token" ? 0u : 1u) << c.what;
    }
}

TEST(Monitors, TheWindowBelongsToTheMonitorShowingMostOfItElseTheNearest) {
    using webshell::LogicalMonitor;
    // left is 1440x900 at 0,0 with a work area 25 pixels down, not primary; right is 1920x1080 at
    // 1440,0 and primary.
    const std::vector<LogicalMonitor> monitors{
        {"left", {0, 0, 1440, 900}, {0, 25, 1440, 875}, false},
        {"right", {1440, 0, 1920, 1080}, {1440, 0, 1920, 1080}, true},
    };
    struct Case {
        const char* what;
        webshell::LogicalRect window;
        const char* monitor;
    };
    // Overlap decides. At x 1200, width 800, 240 pixels fall on left and 560 on right. At x 1040
    // each side gets 400 over the same rows, and the first monitor wins the tie. Windows on no
    // monitor go to the nearest one. The last row puts x plus width past the int maximum.
    const Case cases[] = {
        {"inside the left one", {100, 100, 800, 600}, "left"},
        {"mostly on the right one", {1200, 100, 800, 600}, "right"},
        {"mostly on the left one", {1000, 100, 800, 600}, "left"},
        {"equal shares: the first wins", {1040, 100, 800, 600}, "left"},
        {"off screen to the right: nearest", {4000, 100, 800, 600}, "right"},
        {"off screen above the left one: nearest", {100, -2000, 800, 600}, "left"},
        {"huge coordinates do not overflow", {2147483000, 2147483000, 600, 600}, "right"},
    };
    for (const auto& c : cases) {
        const auto* m = webshell::monitor_of_window(monitors, c.window);
        ASSERT_NE(m, nullptr) << c.what;
        EXPECT_EQ(m->name, c.monitor) << c.what;
    }
    // An empty monitor list gives no monitor.
    EXPECT_EQ(webshell::monitor_of_window({}, {0, 0, 10, 10}), nullptr);
    EXPECT_EQ(webshell::primary_monitor_of(monitors)->name, "right");
    EXPECT_EQ(webshell::primary_monitor_of({monitors[0]})->name, "left");  // no primary: the first
    EXPECT_EQ(webshell::primary_monitor_of({}), nullptr);
}

TEST(Monitors, LogicalAndPhysicalPixelsConvertWithClampingAndRounding) {
    EXPECT_EQ(webshell::to_physical(1280, 2), 2560u);
    EXPECT_EQ(webshell::to_physical(-5, 2), 0u);
    // 2147483647 times 3 is far past the unsigned 32-bit range, so the result clamps to
    // 4294967295.
    EXPECT_EQ(webshell::to_physical(2147483647, 3), 4294967295u);
    EXPECT_EQ(webshell::to_physical_signed(-100, 2), -200);
    EXPECT_EQ(webshell::to_physical_signed(2147483647, 2), 2147483647);
    // -2147483647 times 2 clamps to the smallest int rather than wrapping.
    EXPECT_EQ(webshell::to_physical_signed(-2147483647, 2), -2147483647 - 1);
    // 2561/2 is 1280.5 and gives 1281, while -3/2 is -1.5 and gives -2: halves round away from
    // zero.
    EXPECT_EQ(webshell::to_logical(2561, 2), 1281);  // halves away from zero
    EXPECT_EQ(webshell::to_logical(2559, 2), 1280);
    EXPECT_EQ(webshell::to_logical(-3, 2), -2);
    EXPECT_EQ(webshell::to_logical(100, 0), 100);  // a scale below 1 counts as 1
    EXPECT_EQ(webshell::to_logical(1LL << 40, 1), 2147483647 / 2);
    // Scale 2 doubles the logical rectangles: 1440x900 becomes 2880x1800, and the work area's
    // 25-pixel offset becomes 50.
    auto m = webshell::to_monitor({"DP-1", {0, 0, 1440, 900}, {0, 25, 1440, 875}, true}, 2);
    EXPECT_EQ(m.size, (webshell::PhysicalSize{2880, 1800}));
    EXPECT_EQ(m.work_area, (webshell::PhysicalRect{{0, 50}, {2880, 1750}}));
    EXPECT_EQ(m.scale_factor, 2.0);
}

}  // namespace
