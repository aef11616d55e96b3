#include <string>

#include <gtest/gtest.h>

#include "webshell/bridge.hpp"

namespace {

using webshell::ArgSpec;
using webshell::ArgType;
using webshell::Json;

TEST(CheckArgs, RefusesMissingAndMistypedArgumentsByKey) {
    const std::vector<ArgSpec> expected_args{
        {"name", ArgType::String},
        {"count", ArgType::Integer},
        {"ratio", ArgType::Number, true},
        {"tags", ArgType::StringArray},
        {"note", ArgType::String, true, true},
        {"extra", ArgType::Object, true},
    };
    struct Case {
        const char* args;
        const char* error_part;  // empty: accepted
    };
    const Case cases[] = {
        {R"({"name":"a","count":1,"tags":[]})", ""},
        {R"({"name":"a","count":3.0,"tags":["x","y"],"note":null,"ratio":0.5,"unknown":true})", ""},
        {R"({"name":"a","count":-9007199254740991,"tags":[],"extra":{}})", ""},
        {R"({"count":1,"tags":[]})", "missing required key name"},
        {R"({"name":"a","tags":[]})", "missing required key count"},
        {R"({"name":1,"count":1,"tags":[]})", "key name must be a string"},
        {R"({"name":null,"count":1,"tags":[]})", "key name must be a string, not null"},
        {R"({"name":"a","count":1.5,"tags":[]})", "key count must be an integer"},
        {R"({"name":"a","count":"1","tags":[]})", "key count must be an integer"},
        {R"({"name":"a","count":1,"tags":["x",2]})", "key tags must be an array of strings"},
        {R"({"name":"a","count":1,"tags":"x"})", "key tags must be an array of strings"},
        {R"({"name":"a","count":1,"tags":[],"ratio":"0.5"})", "key ratio must be a number"},
        {R"({"name":"a","count":1,"tags":[],"extra":[]})", "key extra must be an object"},
        {R"([1,2])", "expected an object"},
        {R"("name")", "expected an object"},
    };
    for (const auto& c : cases) {
        auto status = webshell::check_args("cmd", expected_args, Json::parse(c.args));
        if (std::string(c.error_part).empty()) {
            EXPECT_TRUE(status) << c.args << ": " << (status ? "" : status.error().message);
        } else {
            ASSERT_FALSE(status) << c.args;
            EXPECT_NE(status.error().message.find(c.error_part), std::string::npos)
                << c.args << " -> " << status.error().message;
            EXPECT_NE(status.error().message.find("cmd"), std::string::npos);
        }
    }
}

TEST(OriginOf, NormalisesSchemeHostAndDefaultPorts) {
    struct Case {
        const char* uri;
        const char* origin;  // empty: none
    };
    const Case cases[] = {
        {"orvane://localhost/index.html", "orvane://localhost"},
        {"ORVANE://LocalHost/sso/result?x=1", "orvane://localhost"},
        {"orvane://localhost", "orvane://localhost"},
        {"http://localhost:4200/api/v1", "http://localhost:4200"},
        {"http://localhost:80/", "http://localhost"},
        {"https://example.test:443/a", "https://example.test"},
        {"http://localhost:04200/", "http://localhost:4200"},
        {"http://user:pw@localhost:4200/", "http://localhost:4200"},
        {"http://evil.test@localhost:4200/", "http://localhost:4200"},
        {"http://localhost:4200@evil.test/", "http://evil.test"},
        {"http://[::1]:4200/", "http://[::1]:4200"},
        {"orvane://localhost.evil.test/", "orvane://localhost.evil.test"},
        {"about:blank", ""},
        {"data:text/html,hi", ""},
        {"file:///etc/passwd", ""},
        {"javascript:alert(1)", ""},
        {"http://localhost:42a0/", ""},
        {"http://local host/", ""},
        {"http://a$:b:1/", ""},
        {"nn://\xaa\x10host/", ""},
        {"http://[::1x]/", ""},
        {"http://localhost:/", "http://localhost"},
        {"://nohost", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        auto origin = webshell::origin_of(c.uri);
        if (std::string(c.origin).empty()) {
            EXPECT_FALSE(origin) << c.uri << " -> " << origin.value_or("");
        } else {
            ASSERT_TRUE(origin) << c.uri;
            EXPECT_EQ(*origin, c.origin) << c.uri;
        }
    }
}

TEST(JudgeCall, ChecksOriginWindowCommandAndPermission) {
    webshell::PermissionSet permissions;
    permissions.app_origin = "orvane://localhost";
    permissions.operations_by_window["main"] = {"event.listen", "app.version", "opener.open"};
    using V = webshell::CallVerdict;
    struct Case {
        const char* window;
        const char* origin;  // empty: none
        const char* command;
        bool host;
        bool shell;
        V verdict;
    };
    const Case cases[] = {
        {"main", "orvane://localhost", "take_pending_sso_results", true, false, V::Allowed},
        {"main", "orvane://localhost", "event.listen", false, true, V::Allowed},
        {"main", "orvane://localhost", "window.set_size", false, true, V::NotPermitted},
        {"main", "orvane://localhost", "take_pending", false, false, V::UnknownCommand},
        {"other", "orvane://localhost", "take_pending_sso_results", true, false, V::UnknownWindow},
        {"other", "orvane://localhost", "app.version", false, true, V::UnknownWindow},
        {"main", "http://localhost:4200", "take_pending_sso_results", true, false, V::ForeignOrigin},
        {"main", "http://localhost:4200", "app.version", false, true, V::ForeignOrigin},
        {"main", "orvane://localhost.evil.test", "app.version", false, true, V::ForeignOrigin},
        {"main", "", "read_session_credential", true, false, V::ForeignOrigin},
    };
    for (const auto& c : cases) {
        std::optional<std::string_view> origin;
        if (c.origin[0] != '\0') origin = c.origin;
        EXPECT_EQ(webshell::judge_call(permissions, c.window, origin, c.command, c.host, c.shell), c.verdict)
            << c.window << " " << c.origin << " " << c.command;
    }
    EXPECT_EQ(webshell::verdict_message(V::UnknownCommand, "main", "take_pending"), "command take_pending not found");
    EXPECT_EQ(webshell::verdict_message(V::NotPermitted, "main", "window.set_size"),
              "window.set_size not allowed on window main");
}

}  // namespace
