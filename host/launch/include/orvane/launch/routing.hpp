#pragma once
// Launch routing: SSO result links and launcher handoff tickets found in command-line arguments,
// queued until the UI takes them. GUI-free: the host performs the emissions and the focusing that
// route_arguments asks for.
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::launch {

inline constexpr std::string_view kSsoResultScheme = "orvane-monetization";
inline constexpr std::string_view kSsoResultEvent = "sso-result";
inline constexpr std::string_view kLauncherHandoffEvent = "launcher-handoff";
inline constexpr std::string_view kConsoleRouteEvent = "console-route";

// The query of an "orvane-monetization://sso/result?..." link, as the URL parser serialises it
// (percent-encoding kept, no leading "?"); may be empty. None for any other argument.
std::optional<std::string> parse_sso_result_query(std::string_view argument);

// A 40-hex-digit launcher ticket, case kept: from a "ticket" query pair of any absolute URL, from
// "--handoff=<ticket>", or the bare argument. None otherwise.
std::optional<std::string> parse_handoff_ticket(std::string_view argument);

// An ordered list of text values behind one lock. Empty values are never queued. Shared through
// std::shared_ptr by the command table, the setup step and the second-launch handler.
class PendingValues {
  public:
    PendingValues() = default;
    PendingValues(const PendingValues&) = delete;
    PendingValues& operator=(const PendingValues&) = delete;

    // Appends `value` unless it is empty; returns whether it was queued.
    bool push(std::string value);
    // Returns every value, oldest first, and leaves the list empty.
    std::vector<std::string> take();

  private:
    std::mutex mutex_;
    std::vector<std::string> values_;
};

// Distinct types so that each can be registered once as managed state.
class PendingSsoResults final : public PendingValues {};
class PendingHandoffTickets final : public PendingValues {};

enum class LaunchMode {
    queue_only,          // the program's own arguments at start-up: the UI is not listening yet
    queue_and_announce,  // a second launch: the running UI is told at once
};

struct Emission {
    std::string_view event;  // kSsoResultEvent, kLauncherHandoffEvent or kConsoleRouteEvent
    std::string value;       // the payload, to be sent as a JSON string
    bool operator==(const Emission&) const = default;
};

struct RoutingOutcome {
    std::vector<Emission> emissions;  // in argument order; empty in queue_only mode
    bool focus_main = false;          // true when any argument matched
    bool operator==(const RoutingOutcome&) const = default;
};

// Routes every argument in order (the program path included): an SSO result link queues its query
// (an empty query is announced but not queued), otherwise a handoff ticket queues the ticket,
// otherwise the argument is ignored. Queues first, then reports what the caller must emit.
RoutingOutcome route_arguments(const std::vector<std::string>& arguments, LaunchMode mode,
                               PendingSsoResults& sso_results, PendingHandoffTickets& handoff_tickets);

// A desktop notification the user activated: the UI is told to show `route` and the window comes
// forward, as for any launch. The shell has checked that the route is a path of the app.
RoutingOutcome route_notification_activation(std::string route);

}  // namespace orvane::launch
