#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "webshell/bridge.hpp"

namespace {

using webshell::ArgSpec;
using webshell::ArgType;
using webshell::Json;

// One row of a check_args table: the arguments as JSON and a part of the refusal (empty: accepted).
struct ArgsCase {
    const char* args;
    const char* error_part;
};

// Checks each row; a refusal names the command and what is wrong.
void expect_check_args(std::string_view command, const std::vector<ArgSpec>& expected_args,
                       std::span<const ArgsCase> cases) {
    for (const auto& c : cases) {
        auto status = webshell::check_args(command, expected_args, Json::parse(c.args));
        if (std::string(c.error_part).empty()) {
            EXPECT_TRUE(status) << c.args << ": " << (status ? "" : status.error().message);
        } else {
            ASSERT_FALSE(status) << c.args;
            EXPECT_NE(status.error().message.find(c.error_part), std::string::npos)
                << c.args << " -> " << status.error().message;
            EXPECT_NE(status.error().message.find(command), std::string::npos) << status.error().message;
        }
    }
}

TEST(CheckArgs, RefusesMissingAndMistypedArgumentsByKey) {
    const std::vector<ArgSpec> expected_args{
        {"name", ArgType::String},
        {"count", ArgType::Integer},
        {"ratio", ArgType::Number, true},
        {"tags", ArgType::StringArray},
        {"note", ArgType::String, true, true},
        {"extra", ArgType::Object, true},
    };
    const ArgsCase cases[] = {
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
    expect_check_args("cmd", expected_args, cases);
}

TEST(CheckArgs, RefusesIntegersOutsideSigned64BitsInsteadOfConvertingThem) {
    const std::vector<ArgSpec> expected_args{{"expiresAt", ArgType::Integer}};
    const ArgsCase cases[] = {
        {R"({"expiresAt":1e300})", "out of range"},
        {R"({"expiresAt":-1e300})", "out of range"},
        {R"({"expiresAt":1e19})", "out of range"},
        {R"({"expiresAt":9223372036854775808})", "out of range"},
        {R"({"expiresAt":18446744073709551615})", "out of range"},
        {R"({"expiresAt":9.3e18})", "out of range"},
        {R"({"expiresAt":-9.3e18})", "out of range"},
        {R"({"expiresAt":1.5})", "must be an integer"},
        {R"({"expiresAt":1e-300})", "must be an integer"},
        {R"({"expiresAt":9223372036854775807})", ""},
        {R"({"expiresAt":-9223372036854775808})", ""},
        {R"({"expiresAt":1e18})", ""},
        {R"({"expiresAt":1735689600000})", ""},
    };
    expect_check_args("write", expected_args, cases);
}

std::string nested(std::size_t depth, std::string_view inner = "1") {
    return std::string(depth, '[') + std::string(inner) + std::string(depth, ']');
}

TEST(BridgeMessage, OnlyMessagesCarryingTheTokenAreOpenedAndNothingIsDecodedThere) {
    const std::string token = "0123456789abcdef";
    struct Case {
        const char* what;
        std::string message;
        const char* command;  // empty: refused
        const char* args;     // the undecoded remainder
        const char* error_part;
    };
    const std::string huge_args(webshell::kMaxBridgeMessageBytes, ' ');
    const Case cases[] = {
        {"well formed", token + "\n\"read_session_credential\"\n{}", "read_session_credential", "{}", ""},
        {"arguments stay undecoded", token + "\n\"x\"\n" + nested(60000), "x", "", ""},
        {"escaped command", token + "\n\"a\\nb\"\n", "a\nb", "", ""},
        {"no token", "{\"command\":\"take_pending_sso_results\",\"args\":{}}", "", "",
         "origin may not use the host"},
        {"wrong token", "0123456789abcdeF\n\"x\"\n{}", "", "", "origin may not use the host"},
        {"token prefix", token.substr(0, 8) + "\n\"x\"\n{}", "", "", "origin may not use the host"},
        {"empty token", "\n\"x\"\n{}", "", "", "origin may not use the host"},
        {"command not a string", token + "\n42\n{}", "", "", "malformed"},
        {"command line missing", token + "\n\"x\"", "", "", "malformed"},
        {"over the size limit", token + "\n\"x\"\n" + huge_args, "", "", "larger than 1 MiB"},
    };
    for (const auto& c : cases) {
        auto opened = webshell::open_bridge_message(c.message, token);
        if (c.command[0] != '\0') {
            ASSERT_TRUE(opened) << c.what << ": " << opened.error().message;
            EXPECT_EQ(opened->command, c.command) << c.what;
            if (c.args[0] != '\0') {
                EXPECT_EQ(opened->args, c.args) << c.what;
            }
        } else {
            ASSERT_FALSE(opened) << c.what;
            EXPECT_NE(opened.error().message.find(c.error_part), std::string::npos)
                << c.what << " -> " << opened.error().message;
        }
    }
    // No token configured: nothing is ever opened.
    EXPECT_FALSE(webshell::open_bridge_message("\n\"x\"\n{}", ""));
}

TEST(BridgeMessage, ArgumentsNestedTooDeepOrMalformedAreRefusedWithAClearError) {
    const auto limit = webshell::kMaxArgsDepth;
    struct Case {
        const char* what;
        std::string args;
        const char* error_part;  // empty: accepted
    };
    const Case cases[] = {
        {"empty text means no arguments", "", ""},
        {"null means no arguments", "null", ""},
        {"at the depth limit", "{\"a\":" + nested(limit - 1) + "}", ""},
        {"brackets inside strings do not count", "{\"a\":\"" + std::string(100000, '[') + "\"}", ""},
        {"escaped quotes do not end a string", "{\"a\":\"\\\"[[[[\"}", ""},
        {"one level too deep", "{\"a\":" + nested(limit) + "}", "nested deeper than"},
        {"sixty thousand levels", "{\"a\":" + nested(60000) + "}", "nested deeper than"},
        {"unclosed sixty thousand levels", std::string(60000, '['), "nested deeper than"},
        {"an array", "[1,2]", "expected an object"},
        {"malformed", "{\"a\":", "not valid JSON"},
        {"number overflow", "{\"a\":1e400}", "not valid JSON"},
    };
    for (const auto& c : cases) {
        auto args = webshell::decode_args("cmd", c.args);
        if (c.error_part[0] == '\0') {
            ASSERT_TRUE(args) << c.what << ": " << args.error().message;
            EXPECT_TRUE(args->is_object()) << c.what;
        } else {
            ASSERT_FALSE(args) << c.what;
            EXPECT_NE(args.error().message.find(c.error_part), std::string::npos)
                << c.what << " -> " << args.error().message;
            EXPECT_NE(args.error().message.find("cmd"), std::string::npos) << c.what;
        }
    }
}

TEST(BridgeMessage, TokensAreRandomHex) {
    auto a = webshell::new_bridge_token();
    auto b = webshell::new_bridge_token();
    ASSERT_TRUE(a && b);
    EXPECT_NE(*a, *b);
    EXPECT_EQ(a->size(), 48u);
    EXPECT_EQ(a->find_first_not_of("0123456789abcdef"), std::string::npos);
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
        auto target = c.host    ? webshell::CallTarget::HostCommand
                      : c.shell ? webshell::CallTarget::ShellOperation
                                : webshell::CallTarget::Unknown;
        EXPECT_EQ(webshell::judge_call(permissions, c.window, origin, c.command, target), c.verdict)
            << c.window << " " << c.origin << " " << c.command;
    }
    EXPECT_EQ(webshell::verdict_message(V::UnknownCommand, "main", "take_pending"),
              "command take_pending not found");
    EXPECT_EQ(webshell::verdict_message(V::NotPermitted, "main", "window.set_size"),
              "window.set_size not allowed on window main");
}

}  // namespace
