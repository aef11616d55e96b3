/*
 * Tests the host's configuration and command table. It checks the app identity and its single main
 * window, and which page origins and window labels may call which operations. It also covers the
 * choice between the embedded UI and the development server, the GPU compositing switch read from
 * the environment, the argument schema of the credential write, and the take commands draining the
 * pending queues. FakeApp supplies the two queue types as managed state so the take handlers can
 * run directly against it.
 */
#include <cstdlib>
#include <set>
#include <string>

#include <gtest/gtest.h>
#include <orvane/launch/routing.hpp>
#include <webshell_test/inert_app.hpp>

#include "app.hpp"
#include "config.hpp"

namespace {

using webshell::Json;

// The app with the host's pending queues as its managed state.
class FakeApp final : public webshell_test::InertApp {
  public:
    // Registers the queues so command handlers looking up managed state find these instances.
    FakeApp() {
        manage(sso);
        manage(tickets);
    }

    std::shared_ptr<orvane::launch::PendingSsoResults> sso =
        std::make_shared<orvane::launch::PendingSsoResults>();
    std::shared_ptr<orvane::launch::PendingHandoffTickets> tickets =
        std::make_shared<orvane::launch::PendingHandoffTickets>();
};

// Looks up a command by name, throwing so that a missing one fails the test rather than yielding a
// bad reference.
const webshell::Command& command(const std::vector<webshell::Command>& table, const std::string& name) {
    for (const auto& c : table) {
        if (c.name == name) return c;
    }
    throw std::runtime_error("no command " + name);
}

TEST(HostConfig, IdentityAndMainWindow) {
    // The shipped configuration, whatever this build loads.
    auto config = orvane::host::app_config(orvane::host::UiSource::Embedded);
    EXPECT_EQ(config.identity.product_name, "Orvane Monetization");
    EXPECT_EQ(config.identity.version, "0.1.1");
    EXPECT_EQ(config.identity.identifier, "com.orvane.monetization");
    EXPECT_EQ(config.app_origin(), "orvane://localhost");
    // Asserted, not expected, so main below never indexes an empty list.
    ASSERT_EQ(config.windows.size(), 1u);
    const auto& main = config.windows[0];
    EXPECT_EQ(main.label, "main");
    EXPECT_EQ(main.content_path, "/index.html");
    // Width and height are compared as pairs so one failure shows both values.
    EXPECT_EQ(std::make_pair(main.width, main.height), std::make_pair(1280u, 800u));
    EXPECT_EQ(std::make_pair(main.min_width, main.min_height), std::make_pair(960u, 600u));
    // The main window starts hidden; setup's install step is what shows it.
    EXPECT_FALSE(main.visible);
    // Exactly one extra origin may be navigated to.
    EXPECT_EQ(config.navigable_origins, std::vector<std::string>{"http://localhost:4200"});
    ASSERT_NE(config.assets, nullptr);
    // The embedded asset table must contain the page the main window loads.
    EXPECT_NE(config.assets->find("/index.html"), nullptr);
}

TEST(HostConfig, PermissionSetGrantsQueriesAndEventsButNoWindowChanges) {
    auto config = orvane::host::app_config(orvane::host::UiSource::Embedded);
    const auto& p = config.permissions;
    // Each listed operation is granted to the window labelled main and to no other label.
    for (const char* op :
         {"event.listen", "event.unlisten", "event.emit", "event.emit_to", "app.version", "window.inner_size",
          "window.current_monitor", "opener.open", "notification.send"}) {
        EXPECT_TRUE(p.allows_operation("main", op)) << op;
        EXPECT_FALSE(p.allows_operation("other", op)) << op;
    }
    // The page may not resize, move, show or close its window.
    for (const char* op : {"window.set_size", "window.set_position", "window.show", "window.close"}) {
        EXPECT_FALSE(p.allows_operation("main", op)) << op;
    }
    using V = webshell::CallVerdict;
    // Host commands are judged by page origin. The app origin is allowed, while the navigable API
    // origin is not, so navigability grants no command access.
    EXPECT_EQ(webshell::judge_call(p, "main", "orvane://localhost", "take_pending_sso_results",
                                   webshell::CallTarget::HostCommand),
              V::Allowed);
    EXPECT_EQ(webshell::judge_call(p, "main", "http://localhost:4200", "take_pending_sso_results",
                                   webshell::CallTarget::HostCommand),
              V::ForeignOrigin);
    // A shell operation outside the permission set gets NotPermitted, a verdict distinct from the
    // origin refusal.
    EXPECT_EQ(webshell::judge_call(p, "main", "orvane://localhost", "window.set_size",
                                   webshell::CallTarget::ShellOperation),
              V::NotPermitted);
}

// The first half depends on the build flag; the case table runs in every build.
TEST(HostConfig, OnlyABuildMadeForUiWorkLoadsTheDevelopmentServer) {
    using orvane::host::UiSource;
#ifdef ORVANE_HOST_DEV_SERVER
    EXPECT_EQ(orvane::host::built_ui_source(), UiSource::DevServer);
#else
    // A default (shippable) build never loads the development server, and its bridge refuses that origin.
    EXPECT_EQ(orvane::host::built_ui_source(), UiSource::Embedded);
    // Embedded builds carry no development-server origin at all.
    EXPECT_TRUE(orvane::host::app_config().dev_server_origin.empty());
    EXPECT_EQ(orvane::host::app_config().app_origin(), "orvane://localhost");
#endif
    using V = webshell::CallVerdict;
    struct Case {
        UiSource source;
        const char* page_origin;
        V verdict;
    };
    const Case cases[] = {
        {UiSource::Embedded, "orvane://localhost", V::Allowed},
        {UiSource::Embedded, "http://localhost:5114", V::ForeignOrigin},
        {UiSource::Embedded, "http://127.0.0.1:5114", V::ForeignOrigin},
        {UiSource::DevServer, "http://localhost:5114", V::Allowed},
        {UiSource::DevServer, "orvane://localhost", V::ForeignOrigin},
        {UiSource::DevServer, "http://127.0.0.1:5114", V::ForeignOrigin},
        {UiSource::DevServer, "http://localhost:4200", V::ForeignOrigin},
    };
    for (const auto& c : cases) {
        auto config = orvane::host::app_config(c.source);
        EXPECT_EQ(webshell::judge_call(config.permissions, "main", c.page_origin, "read_session_credential",
                                       webshell::CallTarget::HostCommand),
                  c.verdict)
            << c.page_origin;
        // The permission set's app origin must track the config's, whichever source is chosen.
        EXPECT_EQ(config.permissions.app_origin, config.app_origin());
        // The API server stays reachable for the sign-in flows; nothing else is added.
        EXPECT_EQ(config.navigable_origins, std::vector<std::string>{"http://localhost:4200"});
    }
    // Only the development source moves the app origin to the local server.
    EXPECT_EQ(orvane::host::app_config(UiSource::DevServer).app_origin(), "http://localhost:5114");
}

TEST(HostConfig, GpuCompositingOnlyWhenAskedForExactly) {
    struct Case {
        const char* value;
        bool on;
    };
    // Only the exact text 1 turns compositing on; unset, empty, 0, true and 1 with a trailing
    // space all leave it off.
    const Case cases[] = {{nullptr, false}, {"", false},   {"0", false},
                          {"true", false},  {"1 ", false}, {"1", true}};
    // A null value is printed as (unset) because streaming a null char pointer is undefined.
    for (const auto& c : cases)
        EXPECT_EQ(orvane::host::gpu_compositing_from(c.value), c.on) << (c.value ? c.value : "(unset)");

    ::unsetenv("ORVANE_GPU_COMPOSITING");
    // app_config reads the variable on each call, so setting it between calls changes the result.
    // It is unset again at the end so later tests start without it.
    EXPECT_FALSE(orvane::host::app_config().gpu_compositing);
    ::setenv("ORVANE_GPU_COMPOSITING", "1", 1);
    EXPECT_TRUE(orvane::host::app_config().gpu_compositing);
    ::unsetenv("ORVANE_GPU_COMPOSITING");
}

TEST(HostCommands, ExactlyTheFiveCommands) {
    std::set<std::string> names;
    // Compared as a set, so the order of host_commands does not matter.
    for (const auto& c : orvane::host::host_commands()) names.insert(c.name);
    EXPECT_EQ(names, (std::set<std::string>{"read_session_credential", "write_session_credential",
                                            "clear_session_credential", "take_pending_sso_results",
                                            "take_pending_launcher_handoffs"}));
}

TEST(HostCommands, WriteArgumentsAreCheckedBeforeTheCommandRuns) {
    auto table = orvane::host::host_commands();
    const auto& write = command(table, "write_session_credential");
    // A complete valid argument object; each case below changes a single key from it.
    Json good = {
        {"accessToken", "a"}, {"refreshToken", "r"}, {"idToken", nullptr}, {"expiresAt", 1700000000000},
        {"orgId", "o1"},      {"userKey", "u:o1"},   {"scopes", {"x"}},    {"updatedBy", "monetization"}};
    EXPECT_TRUE(webshell::check_args(write.name, write.args, good));
    struct Case {
        const char* key;
        Json value;  // null with `remove` set removes the key
        bool remove;
        bool accepted;
    };
    // Required string fields refuse removal or another type. expiresAt must be an integer, neither
    // a numeric string nor a fraction, and scopes must be a list of strings. idToken may be
    // absent, and orgId and expectedSession accept null, but expectedSession refuses a string and
    // updatedBy refuses null.
    const Case cases[] = {
        {"accessToken", nullptr, true, false},
        {"accessToken", 5, false, false},
        {"expiresAt", "1700000000000", false, false},
        {"expiresAt", 1.5, false, false},
        {"scopes", "x", false, false},
        {"scopes", Json::array({1}), false, false},
        {"updatedBy", nullptr, false, false},
        {"idToken", nullptr, true, true},
        {"orgId", nullptr, false, true},
        {"expectedSession", nullptr, false, true},
        {"expectedSession", "guard", false, false},
    };
    for (const auto& c : cases) {
        // Each case starts from a fresh copy of good so changes do not stack.
        Json args = good;
        if (c.remove) {
            args.erase(c.key);
        } else {
            args[c.key] = c.value;
        }
        // check_args is converted to bool so only acceptance is compared; the failing key and
        // value are printed.
        EXPECT_EQ(static_cast<bool>(webshell::check_args(write.name, write.args, args)), c.accepted)
            << c.key << " = " << c.value.dump();
    }
}

TEST(HostCommands, TakeCommandsReturnEachValueOnceInOrder) {
    auto table = orvane::host::host_commands();
    FakeApp app;
    app.sso->push("code=1");
    app.sso->push("code=2");
    // Two identical tickets are queued to show that duplicates are kept, not merged.
    app.tickets->push(std::string(40, 'a'));
    app.tickets->push(std::string(40, 'a'));
    const auto& take_sso = command(table, "take_pending_sso_results");
    const auto& take_tickets = command(table, "take_pending_launcher_handoffs");
    // The first take returns all queued values in push order and empties the queue, so the second
    // returns an empty list.
    EXPECT_EQ(*take_sso.handler(app, Json::object()), Json({"code=1", "code=2"}));
    EXPECT_EQ(*take_sso.handler(app, Json::object()), Json::array());
    EXPECT_EQ(*take_tickets.handler(app, Json::object()), Json({std::string(40, 'a'), std::string(40, 'a')}));
    EXPECT_EQ(*take_tickets.handler(app, Json::object()), Json::array());
}

}  // namespace
