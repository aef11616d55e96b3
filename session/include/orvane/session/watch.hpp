#pragma once
// Polls the shared session file and reports changes made by any process.
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "orvane/session/session.hpp"

namespace orvane::session::watch {

inline constexpr std::string_view kSessionChangedEvent = "orvane-session-changed";
inline constexpr std::string_view kIdentityChangedEvent = "orvane-identity-changed";

struct SessionChange {
    std::optional<std::string> userKey;  // derived key of the current reading; none when signed out
    bool identityChanged = false;
    bool operator==(const SessionChange&) const = default;
};

// Pure comparison of two readings.
std::optional<SessionChange> session_change(const std::optional<Session>& previous,
                                            const std::optional<Session>& current);

// Where the watcher sends its events. Implementations must be callable from the watcher thread;
// the desktop host marshals onto its main loop.
class EventSink {
  public:
    virtual ~EventSink() = default;
    virtual void emit(std::string_view event, const nlohmann::json& payload) = 0;
};

// Starts the detached "orvane-session-watch" thread and returns at once. The first reading is taken on
// the new thread; changes made before it are not announced. A thread that cannot start is ignored.
void spawn_session_watcher(std::chrono::milliseconds interval, std::shared_ptr<EventSink> app);

}  // namespace orvane::session::watch
