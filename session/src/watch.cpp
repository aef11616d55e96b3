#include "orvane/session/watch.hpp"

#include <pthread.h>

#include <cstdio>
#include <exception>
#include <thread>

#include "orvane/session/store.hpp"

namespace orvane::session::watch {

namespace {

// Linux keeps at most 15 bytes of a thread name.
constexpr char kThreadName[] = "orvane-session-watch";

std::optional<std::string> key_of(const std::optional<Session>& s) {
    if (!s) return std::nullopt;
    return user_key_of(*s);
}

void emit_change(EventSink& sink, const SessionChange& change) {
    try {
        sink.emit(kSessionChangedEvent, nullptr);
        if (change.identityChanged) {
            sink.emit(kIdentityChangedEvent,
                      change.userKey ? nlohmann::json(*change.userKey) : nlohmann::json(nullptr));
        }
    } catch (...) {
        // A failed emission is not the watcher's problem; the next change is announced as usual.
    }
}

void report(const char* what) {
    std::fprintf(stderr, "[session-watch] %s\n", what);
}

std::optional<Session> read_reporting() {
    try {
        return store::read();
    } catch (const std::exception& e) {
        report(e.what());
    }
    return std::nullopt;
}

}  // namespace

std::optional<SessionChange> session_change(const std::optional<Session>& previous,
                                            const std::optional<Session>& current) {
    if (!previous && !current) return std::nullopt;
    auto prev_key = key_of(previous);
    auto curr_key = key_of(current);
    if (prev_key != curr_key) return SessionChange{curr_key, true};
    const Session& a = *previous;
    const Session& b = *current;
    const bool differs = a.accessToken != b.accessToken || a.refreshToken != b.refreshToken ||
                         a.idToken != b.idToken || a.expiresAt != b.expiresAt || a.orgId != b.orgId ||
                         a.scopes != b.scopes;
    if (differs) return SessionChange{curr_key, false};
    return std::nullopt;
}

void spawn_session_watcher(std::chrono::milliseconds interval, std::shared_ptr<EventSink> app) {
    try {
        std::thread([interval, app = std::move(app)] {
            char name[16] = {};
            std::copy_n(kThreadName, sizeof name - 1, name);
            pthread_setname_np(pthread_self(), name);
            std::optional<Session> previous = read_reporting();
            for (;;) {
                std::this_thread::sleep_for(interval);
                // An exception must not end the process (an uncaught one in a thread does): report it
                // and keep the previous reading, so the change is announced on a later round.
                try {
                    std::optional<Session> current = store::read();
                    if (auto change = session_change(previous, current)) emit_change(*app, *change);
                    previous = std::move(current);
                } catch (const std::exception& e) {
                    report(e.what());
                } catch (...) {
                    report("unknown exception");
                }
            }
        }).detach();
    } catch (const std::exception&) {
        // Without the thread the host runs on, only without change events.
    }
}

}  // namespace orvane::session::watch
