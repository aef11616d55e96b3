#include <gtest/gtest.h>

#include <map>

#include "config.h"

using namespace sandbox;

namespace {

ParseResult parse(std::vector<std::string> args, std::map<std::string, std::string> env = {}) {
    return parse_command(args, [env](const std::string &k) -> std::optional<std::string> {
        auto it = env.find(k);
        return it == env.end() ? std::nullopt : std::optional<std::string>(it->second);
    });
}

}  // namespace

TEST(Config, DefaultsAndSettings) {
    auto d = parse({}, {{"HOME", "/home/u"}});
    ASSERT_TRUE(d.command);
    EXPECT_EQ(d.command->settings.host, "127.0.0.1");
    EXPECT_EQ(d.command->settings.port, 4200);
    EXPECT_EQ(d.command->settings.access_token_ttl, 3600);
    EXPECT_EQ(d.command->settings.demo_password, "orvane-demo");
    EXPECT_EQ(d.command->settings.data_dir, "/home/u/.local/share/orvane-platform-sandbox");

    auto s = parse({"--port", "0", "--data-dir", "/tmp/x", "--access-token-ttl", "60", "--sso-deep-link", "--public-url", "http://h:1/"},
                   {{"ORVANE_SANDBOX_DEMO_PASSWORD", "pw"}});
    ASSERT_TRUE(s.command) << s.error;
    EXPECT_EQ(s.command->settings.port, 0);
    EXPECT_EQ(s.command->settings.data_dir, "/tmp/x");
    EXPECT_EQ(s.command->settings.access_token_ttl, 60);
    EXPECT_TRUE(s.command->settings.sso_deep_link);
    EXPECT_EQ(s.command->settings.public_url, "http://h:1");
    EXPECT_EQ(s.command->settings.demo_password, "pw");

    auto h = parse({"handoff-ticket", "--company", "c", "--user", "u", "--data-dir", "/d"});
    ASSERT_TRUE(h.command);
    EXPECT_EQ(h.command->kind, Command::Kind::HandoffTicket);
    EXPECT_EQ(h.command->handoff.company, "c");
    EXPECT_EQ(h.command->handoff.data_dir, "/d");
}

TEST(Config, BadArgumentsAreExplained) {
    for (std::vector<std::string> args : std::vector<std::vector<std::string>>{
             {"--port", "70000"}, {"--port"}, {"--access-token-ttl", "0"}, {"--threads", "x"}, {"--bogus"},
             {"handoff-ticket", "--company", "c"}, {"handoff-ticket", "--port", "1", "--company", "c", "--user", "u"}}) {
        auto r = parse(args);
        EXPECT_FALSE(r.command);
        EXPECT_FALSE(r.error.empty());
    }
}
