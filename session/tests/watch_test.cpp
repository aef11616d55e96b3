/*
 * Tests of session change detection: the pure comparison that decides what two successive readings
 * of the session mean, and the polling watcher thread that reports such changes to an event sink.
 * A recording sink collects events under a mutex and lets the test block until a given count has
 * arrived, so checks run on the test thread while events come from the watcher thread.
 */
#include <condition_variable>
#include <mutex>
#include <vector>

#include <gtest/gtest.h>

#include "orvane/session/store.hpp"
#include "orvane/session/watch.hpp"
#include "test_support.hpp"

namespace orvane::session {
namespace {

using testing::make_session;
using watch::SessionChange;

// The cases show the rule: a different identity (the userKey, or the key derived from orgId) gives
// a change flagged true, carrying the new key or nullopt on sign-out; differing credentials under
// the same identity give a change flagged false; differences only in updatedAt, updatedBy or
// version, and two absent sessions, give none.
TEST(SessionChange, ComparesIdentityThenCredentials) {
    const Session base = make_session("a", "r", 10, "u1");
    // Copies base, applies the edit and wraps the result, so each case differs from base only in
    // what it edits.
    auto with = [&](auto edit) {
        Session s = base;
        edit(s);
        return std::optional<Session>(s);
    };
    const std::optional<Session> none;
    struct Case {
        const char* what;
        std::optional<Session> previous, current;
        std::optional<SessionChange> expected;
    };
    const Case cases[] = {
        {"both none", none, none, std::nullopt},
        {"sign-in", none, base, SessionChange{"u1", true}},
        {"sign-out", base, none, SessionChange{std::nullopt, true}},
        {"other user", base, with([](Session& s) { s.userKey = "u2"; }), SessionChange{"u2", true}},
        {"renewal", base, with([](Session& s) {
             s.accessToken = "a2";
             s.expiresAt = 11;
         }),
         SessionChange{"u1", false}},
        {"idToken only", base, with([](Session& s) { s.idToken = "id"; }), SessionChange{"u1", false}},
        {"scopes reordered", with([](Session& s) {
             // Reordered scopes count as a change, so the scopes comparison depends on order.
             s.scopes = {"x", "y"};
         }),
         with([](Session& s) {
             s.scopes = {"y", "x"};
         }),
         SessionChange{"u1", false}},
        {"only updatedAt/updatedBy/version", base, with([](Session& s) {
             s.updatedAt = 99;
             s.updatedBy = "other";
             s.version = 2;
         }),
         std::nullopt},
        {"orgId change without userKey changes identity", with([](Session& s) {
             s.userKey.reset();
             s.orgId = "1";
         }),
         with([](Session& s) {
             s.userKey.reset();
             s.orgId = "2";
         }),
         SessionChange{":2", true}},
        {"orgId change with userKey is a plain change", with([](Session& s) { s.orgId = "1"; }),
         with([](Session& s) { s.orgId = "2"; }), SessionChange{"u1", false}},
        {"stored userKey equal to the derived one", with([](Session& s) {
             s.userKey.reset();
             s.orgId = "1";
         }),
         with([](Session& s) {
             // A stored ":1" equals the key derived from orgId "1", so the identity is the same
             // and nothing else differs.
             s.userKey = ":1";
             s.orgId = "1";
         }),
         std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(watch::session_change(c.previous, c.current), c.expected) << c.what;
    }
}

class RecordingSink final : public watch::EventSink {
  public:
    // Called on the watcher thread; the mutex guards the list and notify_all wakes any wait_for in
    // the test.
    void emit(std::string_view event, const nlohmann::json& payload) override {
        std::lock_guard<std::mutex> guard(mutex_);
        events_.emplace_back(std::string(event), payload);
        cv_.notify_all();
    }
    // Waits until at least `count` events arrived; returns them.
    std::vector<std::pair<std::string, nlohmann::json>> wait_for(std::size_t count) {
        std::unique_lock<std::mutex> lock(mutex_);
        // Gives up after 30 seconds even with fewer events, so a missing event fails the size
        // check that follows instead of hanging; the list is copied while the lock is held.
        cv_.wait_for(lock, std::chrono::seconds(30), [&] { return events_.size() >= count; });
        return events_;
    }

  private:
    std::mutex mutex_;
    std::condition_variable cv_;
    std::vector<std::pair<std::string, nlohmann::json>> events_;
};

// The session written before the watcher starts is its first reading, so only later writes, by any
// writer, produce events.
TEST(Watcher, AnnouncesChangesOfAnyWriterOnItsThread) {
    testing::TempRuntimeDir dir;
    ASSERT_TRUE(store::write_unlocked(make_session("a", "r", 10, "u1")));  // before start: not announced
    auto sink = std::make_shared<RecordingSink>();
    watch::spawn_session_watcher(std::chrono::milliseconds(20), sink);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // let the first reading happen

    // A rewrite with a new updatedAt only, then a renewal: exactly one event, for the renewal.
    Session same = make_session("a", "r", 10, "u1");
    same.updatedAt = 5000;
    ASSERT_TRUE(store::write_unlocked(same));
    // The pause lets the watcher read the updatedAt-only rewrite on its own before the renewal
    // replaces it.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(store::write_unlocked(make_session("a2", "r2", 11, "u1")));
    auto events = sink->wait_for(1);
    // Exactly one event shows the updatedAt-only rewrite produced none, and the renewal produced a
    // session change with a null payload.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].first, "orvane-session-changed");
    EXPECT_TRUE(events[0].second.is_null());

    ASSERT_TRUE(store::write_unlocked(make_session("b", "s", 1, "u2")));
    // A switch to another user produces two events, the session change first and then the identity
    // change with the new key.
    events = sink->wait_for(3);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[1].first, "orvane-session-changed");
    EXPECT_EQ(events[2].first, "orvane-identity-changed");
    EXPECT_EQ(events[2].second, "u2");

    ASSERT_TRUE(store::clear());
    // Clearing is a sign-out: another session change, then an identity change with a null payload.
    events = sink->wait_for(5);
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events[4].first, "orvane-identity-changed");
    EXPECT_TRUE(events[4].second.is_null());
}

}  // namespace
}  // namespace orvane::session
