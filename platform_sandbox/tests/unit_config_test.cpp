/*
 * Drives command-line parsing through an injected environment. It covers the defaults, the
 * overriding flags, the handoff-ticket subcommand, and the refusals that must each carry an
 * explanation.
 */
#include <gtest/gtest.h>

#include <map>

#include "config.h"

using namespace sandbox;

namespace {

// The map is captured by copy and stands in for the environment lookup, so results never depend on
// the real process environment. An absent key answers nullopt.
Expected<Command> parse(std::vector<std::string> args, std::map<std::string, std::string> env = {}) {
    return parse_command(args, [env](const std::string& k) -> std::optional<std::string> {
        auto it = env.find(k);
        return it == env.end() ? std::nullopt : std::optional<std::string>(it->second);
    });
}

}  // namespace

TEST(Config, DefaultsAndSettings) {
    auto d = parse({}, {{"HOME", "/home/u"}});
    ASSERT_TRUE(d);
    EXPECT_EQ(d->settings.host, "127.0.0.1");
    EXPECT_EQ(d->settings.port, 4200);
    EXPECT_EQ(d->settings.access_token_ttl, 3600);
    EXPECT_EQ(d->settings.demo_password, "orvane-demo");
    // With no --data-dir, the data directory is built under HOME's .local/share.
    EXPECT_EQ(d->settings.data_dir, "/home/u/.local/share/orvane-platform-sandbox");

    // --sso-deep-link takes no value. Port 0 is accepted, and the demo password comes from the
    // environment rather than a flag.
    auto s = parse({"--port", "0", "--data-dir", "/tmp/x", "--access-token-ttl", "60", "--sso-deep-link",
                    "--public-url", "http://h:1/"},
                   {{"ORVANE_SANDBOX_DEMO_PASSWORD", "pw"}});
    ASSERT_TRUE(s) << s.error().message;
    EXPECT_EQ(s->settings.port, 0);
    EXPECT_EQ(s->settings.data_dir, "/tmp/x");
    EXPECT_EQ(s->settings.access_token_ttl, 60);
    EXPECT_TRUE(s->settings.sso_deep_link);
    // The trailing slash of --public-url is dropped.
    EXPECT_EQ(s->settings.public_url, "http://h:1");
    EXPECT_EQ(s->settings.demo_password, "pw");

    auto h = parse({"handoff-ticket", "--company", "c", "--user", "u", "--data-dir", "/d"});
    ASSERT_TRUE(h);
    EXPECT_EQ(h->kind, Command::Kind::HandoffTicket);
    EXPECT_EQ(h->handoff.company, "c");
    EXPECT_EQ(h->handoff.data_dir, "/d");
}

// Each case must fail with a non-empty message. The cases are a port past 65535, a flag missing
// its value, a zero TTL, a non-numeric thread count, an unknown flag, handoff-ticket without
// --user, and handoff-ticket given the server option --port.
TEST(Config, BadArgumentsAreExplained) {
    for (std::vector<std::string> args : std::vector<std::vector<std::string>>{
             {"--port", "70000"},
             {"--port"},
             {"--access-token-ttl", "0"},
             {"--threads", "x"},
             {"--bogus"},
             {"handoff-ticket", "--company", "c"},
             {"handoff-ticket", "--port", "1", "--company", "c", "--user", "u"}}) {
        auto r = parse(args);
        ASSERT_FALSE(r);
        EXPECT_FALSE(r.error().message.empty());
    }
}
