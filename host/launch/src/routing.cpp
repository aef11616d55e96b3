/*
 * Classifies command-line arguments as SSO result links or handoff tickets and keeps the values
 * found in shared, locked queues. route_arguments tries the SSO parser first and the ticket parser
 * only when it fails, so one argument yields at most one value. Matched values are pushed into the
 * queues before any emission is recorded. The UI later drains each queue with take().
 */
#include "orvane/launch/routing.hpp"

#include <algorithm>
#include <utility>

#include "orvane/url/url.hpp"

namespace orvane::launch {
namespace {

constexpr std::size_t kTicketLength = 40;
constexpr std::string_view kHandoffPrefix = "--handoff=";

// True only for exactly 40 ASCII hex digits in either case; any other byte, including a non-ASCII
// one, fails.
bool is_ticket(std::string_view s) {
    return s.size() == kTicketLength && std::all_of(s.begin(), s.end(), [](char ch) {
               return (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F');
           });
}

}  // namespace

std::optional<std::string> parse_sso_result_query(std::string_view argument) {
    auto parsed = url::parse(argument);
    // Only the scheme is compared here, and the URL parser has already lower-cased it, so an
    // upper-case scheme in the argument still matches.
    if (!parsed || parsed->scheme != kSsoResultScheme) return std::nullopt;
    // The host and path comparisons are exact and case-sensitive, so "SSO", "/Result" or a
    // trailing "/result/" all fail.
    if (parsed->host != "sso" || parsed->pathname() != "/result") return std::nullopt;
    // This can be an empty string for a link ending in "?", or none when the link has no query at
    // all; none makes the argument count as unmatched.
    return parsed->query;
}

std::optional<std::string> parse_handoff_ticket(std::string_view argument) {
    if (auto parsed = url::parse(argument)) {
        // Pairs are percent-decoded before the check, and the first qualifying pair wins, so in
        // "ticket=short&ticket=<40 hex>" the second pair is returned.
        for (auto& [name, value] : url::parse_form_urlencoded(parsed->query.value_or(std::string()))) {
            if (name == "ticket" && is_ticket(value)) return std::move(value);
        }
    }
    // Ten is the length of "--handoff=". Anything shorter can be neither a prefixed ticket nor a
    // bare 40-character one.
    if (argument.size() < 10) return std::nullopt;
    // Once the prefix is present the remainder must be a ticket, and the bare-argument check below
    // is skipped.
    if (argument.substr(0, kHandoffPrefix.size()) == kHandoffPrefix) {
        const auto ticket = argument.substr(kHandoffPrefix.size());
        if (is_ticket(ticket)) return std::string(ticket);
        return std::nullopt;
    }
    if (is_ticket(argument)) return std::string(argument);
    return std::nullopt;
}

bool PendingValues::push(std::string value) {
    if (value.empty()) return false;
    std::lock_guard lock(mutex_);
    // push_back either appends or, when it throws, leaves the list as it was: a failed append can
    // never leave the list half-changed, which is what a poisoned lock guards against elsewhere.
    values_.push_back(std::move(value));
    return true;
}

std::vector<std::string> PendingValues::take() {
    std::vector<std::string> taken;
    std::lock_guard lock(mutex_);
    // The swap happens under the lock, so a concurrent push lands either in the returned batch or
    // in the next one, never in both.
    taken.swap(values_);
    return taken;
}

RoutingOutcome route_arguments(const std::vector<std::string>& arguments, LaunchMode mode,
                               PendingSsoResults& sso_results, PendingHandoffTickets& handoff_tickets) {
    RoutingOutcome outcome;
    const bool announce = mode == LaunchMode::queue_and_announce;
    for (const auto& argument : arguments) {
        // The SSO check comes first, so an SSO link that carries a "ticket" pair is routed only as
        // an SSO result.
        if (auto query = parse_sso_result_query(argument)) {
            // push drops an empty query, while the announcement below still carries it, so an
            // empty result is announced but never queued.
            sso_results.push(*query);
            if (announce) outcome.emissions.push_back({kSsoResultEvent, std::move(*query)});
            outcome.focus_main = true;
        } else if (auto ticket = parse_handoff_ticket(argument)) {
            handoff_tickets.push(*ticket);
            if (announce) outcome.emissions.push_back({kLauncherHandoffEvent, std::move(*ticket)});
            outcome.focus_main = true;
        }
    }
    return outcome;
}

RoutingOutcome route_notification_activation(std::string route) {
    RoutingOutcome outcome;
    outcome.emissions.push_back({kConsoleRouteEvent, std::move(route)});
    outcome.focus_main = true;
    return outcome;
}

}  // namespace orvane::launch
