/*
 * Table-driven tests pin down which arguments each parser accepts. Every ParseCase states what
 * both parsers must return for the same input, which also checks that they do not overlap where
 * they must not. The route tests then check the queued values, the emissions and the focus flag
 * for each launch mode, along with the empty-query and repeated-ticket edge cases.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "orvane/launch/routing.hpp"

using namespace orvane::launch;

namespace {

// Forty lower-case hex digits; substr(1) or an extra digit turns it into a 39- or 41-character
// near miss.
const std::string kHex40 = "0123456789abcdef0123456789abcdef01234567";
// Mixed case checks that tickets are accepted and returned with their case kept.
const std::string kMixed40 = "0123456789ABCdef0123456789abcDEF01234567";

// An expected value of nullopt means the parser must reject the argument.
struct ParseCase {
    std::string argument;
    std::optional<std::string> sso_query;
    std::optional<std::string> ticket;
};

// Prints only the argument, so a failing parameter is reported by its input text.
void PrintTo(const ParseCase& c, std::ostream* os) {
    *os << testing::PrintToString(c.argument);
}

class ParseArgument : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseArgument, RecognisesLinksAndTickets) {
    const auto& c = GetParam();
    EXPECT_EQ(parse_sso_result_query(c.argument), c.sso_query) << c.argument;
    EXPECT_EQ(parse_handoff_ticket(c.argument), c.ticket) << c.argument;
}

// SSO link cases. Scheme, host and path must match exactly after the URL parser's normalisation,
// and the query comes back as serialised text.
INSTANTIATE_TEST_SUITE_P(
    SsoLinks, ParseArgument,
    testing::Values(
        ParseCase{"orvane-monetization://sso/result?code=abc&state=xyz", "code=abc&state=xyz", std::nullopt},
        ParseCase{"orvane-monetization://sso/result?", "", std::nullopt},
        ParseCase{"orvane-monetization://sso/result/?code=1", std::nullopt, std::nullopt},
        ParseCase{"orvane-monetization://SSO/result?code=1", std::nullopt, std::nullopt},
        ParseCase{"orvane-monetization://sso/result", std::nullopt, std::nullopt},
        ParseCase{"orvane-monetization://sso/Result?code=1", std::nullopt, std::nullopt},
        ParseCase{"orvane-monetization:sso/result?code=1", std::nullopt, std::nullopt},
        ParseCase{"other-scheme://sso/result?code=1", std::nullopt, std::nullopt},
        // the parser's normalisation applies: scheme case, dot segments, stripped tabs and spaces
        ParseCase{"ORVANE-MONETIZATION://sso/result?code=1", "code=1", std::nullopt},
        ParseCase{"orvane-monetization://sso/x/../result?code=1", "code=1", std::nullopt},
        ParseCase{" orvane-monetization://sso/re\tsult?code=1 ", "code=1", std::nullopt},
        // userinfo, port and fragment are not examined
        ParseCase{"orvane-monetization://u:p@sso:9/result?code=1#frag", "code=1", std::nullopt},
        // the query is kept as the parser serialises it: encoded, not decoded
        ParseCase{"orvane-monetization://sso/result?q=a b%20\xE4\xBD\xA0", "q=a%20b%20%E4%BD%A0",
                  std::nullopt},
        // an SSO link carrying a ticket counts as an SSO link; the ticket parser alone finds the ticket
        ParseCase{"orvane-monetization://sso/result?ticket=" + kHex40, "ticket=" + kHex40, kHex40}));

// Ticket cases. They cover a "ticket" pair in any absolute URL, the "--handoff=" prefix and the
// bare argument, with lengths, prefixes, case and non-hex bytes just outside the accepted forms.
INSTANTIATE_TEST_SUITE_P(
    Tickets, ParseArgument,
    testing::Values(
        ParseCase{"anything://x/y?ticket=short&ticket=" + kHex40, std::nullopt, kHex40},
        ParseCase{"orvane-monetization://other/path?ticket=" + kMixed40, std::nullopt, kMixed40},
        ParseCase{"x:?ticket=%30" + kHex40.substr(1), std::nullopt, kHex40},  // decoded before the check
        ParseCase{"x:?ti%63ket=" + kHex40, std::nullopt, kHex40},
        ParseCase{"x:?ticket+=" + kHex40, std::nullopt, std::nullopt},
        ParseCase{"x:?TICKET=" + kHex40, std::nullopt, std::nullopt},
        ParseCase{"x:?ticket=" + kHex40 + "0", std::nullopt, std::nullopt},
        ParseCase{"x:#?ticket=" + kHex40, std::nullopt, std::nullopt},
        ParseCase{"--handoff=" + kHex40, std::nullopt, kHex40},
        ParseCase{"--handoff=" + kHex40.substr(1), std::nullopt, std::nullopt},
        ParseCase{"--handoff=" + kHex40 + "a", std::nullopt, std::nullopt},
        ParseCase{"--handoff=" + kHex40.substr(1) + "g", std::nullopt, std::nullopt},
        ParseCase{"--HANDOFF=" + kHex40, std::nullopt, std::nullopt},
        ParseCase{kMixed40, std::nullopt, kMixed40},
        ParseCase{kHex40.substr(1) + "z", std::nullopt, std::nullopt},
        ParseCase{kHex40.substr(2) + "\xC3\xA9", std::nullopt, std::nullopt},  // 40 bytes, not ASCII
        ParseCase{kHex40.substr(1), std::nullopt, std::nullopt},
        ParseCase{" " + kHex40, std::nullopt, std::nullopt}, ParseCase{"", std::nullopt, std::nullopt},
        ParseCase{"/usr/bin/orvane_monetization", std::nullopt, std::nullopt},
        ParseCase{"--automation", std::nullopt, std::nullopt},
        // an absolute URL without a qualifying pair still has its raw text tried
        ParseCase{"a:" + kHex40.substr(2), std::nullopt, std::nullopt}));

// The program path and "--verbose" match neither parser and are skipped, while the two matching
// arguments are emitted in argument order.
TEST(RouteArguments, SecondLaunchQueuesAnnouncesAndFocuses) {
    PendingSsoResults sso;
    PendingHandoffTickets tickets;
    const auto outcome = route_arguments(
        {"/usr/bin/orvane_monetization", "orvane-monetization://sso/result?code=abc&state=xyz",
         "--handoff=" + kHex40, "--verbose"},
        LaunchMode::queue_and_announce, sso, tickets);
    // The focus flag is set because at least one argument matched.
    EXPECT_EQ(
        outcome,
        (RoutingOutcome{{{kSsoResultEvent, "code=abc&state=xyz"}, {kLauncherHandoffEvent, kHex40}}, true}));
    EXPECT_EQ(sso.take(), std::vector<std::string>{"code=abc&state=xyz"});
    EXPECT_EQ(tickets.take(), std::vector<std::string>{kHex40});
}

// A link ending in "?" parses to an empty query, which is emitted but rejected by the queue.
TEST(RouteArguments, EmptySsoQueryIsAnnouncedButNotQueued) {
    PendingSsoResults sso;
    PendingHandoffTickets tickets;
    const auto outcome = route_arguments({"prog", "orvane-monetization://sso/result?"},
                                         LaunchMode::queue_and_announce, sso, tickets);
    EXPECT_EQ(outcome, (RoutingOutcome{{{kSsoResultEvent, ""}}, true}));
    EXPECT_TRUE(sso.take().empty());
}

// At start-up nothing is announced and focus is still requested; the UI collects the values later
// through take.
TEST(RouteArguments, StartUpQueuesWithoutAnnouncing) {
    PendingSsoResults sso;
    PendingHandoffTickets tickets;
    const auto outcome = route_arguments({"prog", "orvane-monetization://sso/result?code=1", kMixed40},
                                         LaunchMode::queue_only, sso, tickets);
    EXPECT_EQ(outcome, (RoutingOutcome{{}, true}));
    EXPECT_EQ(sso.take(), std::vector<std::string>{"code=1"});
    EXPECT_EQ(tickets.take(), std::vector<std::string>{kMixed40});
}

// A link without a query, a prefix with a non-ticket value and an empty string all leave the
// outcome default and both queues empty in either mode.
TEST(RouteArguments, NothingMatchingChangesNothing) {
    for (auto mode : {LaunchMode::queue_only, LaunchMode::queue_and_announce}) {
        PendingSsoResults sso;
        PendingHandoffTickets tickets;
        const auto outcome = route_arguments(
            {"prog", "orvane-monetization://sso/result", "--handoff=xyz", ""}, mode, sso, tickets);
        EXPECT_EQ(outcome, RoutingOutcome{});
        EXPECT_TRUE(sso.take().empty());
        EXPECT_TRUE(tickets.take().empty());
    }
}

// The ticket inside the SSO link's query is not queued as a handoff, because the ticket parser is
// never reached for that argument.
TEST(RouteArguments, SsoLinkWithTicketIsUsedOnceAsSsoResult) {
    PendingSsoResults sso;
    PendingHandoffTickets tickets;
    const auto outcome = route_arguments({"orvane-monetization://sso/result?ticket=" + kHex40},
                                         LaunchMode::queue_and_announce, sso, tickets);
    EXPECT_EQ(outcome, (RoutingOutcome{{{kSsoResultEvent, "ticket=" + kHex40}}, true}));
    EXPECT_TRUE(tickets.take().empty());
}

// Notification activation queues nothing and always yields exactly one console-route emission with
// focus set.
TEST(RouteNotificationActivation, AnnouncesTheRouteAndBringsTheWindowForward) {
    EXPECT_EQ(orvane::launch::route_notification_activation("/withdrawal?id=w-1"),
              (RoutingOutcome{{{orvane::launch::kConsoleRouteEvent, "/withdrawal?id=w-1"}}, true}));
}

// The queue does not deduplicate, so the same ticket from two launches is taken twice.
TEST(RouteArguments, RepeatedTicketsAreQueuedAsOftenAsTheyArrive) {
    PendingSsoResults sso;
    PendingHandoffTickets tickets;
    route_arguments({"prog", kHex40}, LaunchMode::queue_and_announce, sso, tickets);
    route_arguments({"prog", kHex40}, LaunchMode::queue_and_announce, sso, tickets);
    EXPECT_EQ(tickets.take(), (std::vector<std::string>{kHex40, kHex40}));
    EXPECT_TRUE(tickets.take().empty());
}

}  // namespace
