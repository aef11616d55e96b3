/*
 * Exercises the session commands in ipc: the JSON view the read command returns, the
 * expectedSession guard that lets a write through only against the session its writer last read,
 * sign-out with its marker and audit files, and the refusal of malformed arguments or an
 * unwritable directory. Each test gets a fresh runtime directory from TempRuntimeDir, changes
 * state only through ipc::write_session_credential and ipc::clear_session_credential, and then
 * inspects orvane-session.json, orvane-session.logout and orvane-session.audit.jsonl directly.
 * guard_from turns a read view into a guard, so a write names exactly what it saw.
 */
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <regex>

#include <gtest/gtest.h>

#include "orvane/session/ipc.hpp"
#include "orvane/session/store.hpp"
#include "test_support.hpp"

namespace orvane::session {
namespace {

using nlohmann::json;
using testing::read_text;
using testing::TempRuntimeDir;

// With user_key left at its default the record names its key; passing nullptr stores a record
// without userKey, which the read view then reports as a key derived from orgId.
json write_args(const std::string& access, const std::string& refresh, std::int64_t expires_at,
                const json& user_key = "user-1:org-1") {
    return {{"accessToken", access},
            {"refreshToken", refresh},
            {"idToken", nullptr},
            {"expiresAt", expires_at},
            {"orgId", "org-1"},
            {"userKey", user_key},
            {"scopes", {"monetization:reports:read"}},
            {"updatedBy", "monetization"}};
}

// Copies the four fields a guard compares. updatedAt comes from the read view, where the write set
// it, not from the writer's own arguments.
json guard_from(const json& view) {
    return {{"accessToken", view["accessToken"]},
            {"refreshToken", view["refreshToken"]},
            {"userKey", view["userKey"]},
            {"updatedAt", view["updatedAt"]}};
}

// Re-parsing the dump turns the ordered_json view into plain json, so tests can index it and
// compare against json values.
json read_now() {
    auto view = ipc::read_session_credential();
    EXPECT_TRUE(view);
    return json::parse(view->dump());
}

// Success maps to "<success>", so a single EXPECT_EQ against an error text also reports the case
// where no error came back.
std::string error_of(const ipc::CommandResult& r) {
    return r ? std::string("<success>") : r.error();
}

TEST(ReadView, KeysInOrderForRecordsAndSignOut) {
    TempRuntimeDir dir;
    EXPECT_EQ(ipc::read_session_credential()->dump(), "null");

    ASSERT_TRUE(ipc::write_session_credential(write_args("a", "r", 5, nullptr)));
    auto view = ipc::read_session_credential();
    // updatedAt is set by the write, so it is read back and spliced into the expected text rather
    // than fixed in it.
    const std::string updated_at = std::to_string((*view)["updatedAt"].get<std::int64_t>());
    // Stored without userKey: reported with the key derived from orgId.
    EXPECT_EQ(view->dump(),
              R"({"loggedOut":false,"accessToken":"a","refreshToken":"r","idToken":null,)"
              R"("expiresAt":5,"orgId":"org-1","userKey":":org-1",)"
              R"("scopes":["monetization:reports:read"],"updatedBy":"monetization","updatedAt":)" +
                  updated_at + "}");
    // The stored file has no userKey; ":org-1" is derived at read time as an empty user part, a
    // colon and the orgId.
    EXPECT_EQ(read_text(dir.file("orvane-session.json")).find("userKey"), std::string::npos);

    // After sign-out the view is a fixed placeholder: loggedOut true, empty tokens, zero times, in
    // the same key order as a record.
    ASSERT_TRUE(ipc::clear_session_credential());
    EXPECT_EQ(ipc::read_session_credential()->dump(),
              R"({"loggedOut":true,"accessToken":"","refreshToken":"","idToken":null,"expiresAt":0,)"
              R"("orgId":null,"userKey":"","scopes":[],"updatedBy":"logout","updatedAt":0})");
}

TEST(WriteGuard, MatchesOnlyTheSessionTheWriterLastRead) {
    const json all_none = {
        {"accessToken", nullptr}, {"refreshToken", nullptr}, {"userKey", nullptr}, {"updatedAt", nullptr}};
    struct Case {
        const char* what;
        bool seed;        // a session exists before the guarded write
        bool signed_out;  // a clear ran before it
        std::function<json(const json& view)> guard;
        bool accepted;
    };
    // An empty object counts as all-none, so missing guard fields act as null. After a sign-out
    // the marker makes even the all-none guard fail.
    const Case cases[] = {
        {"no session, all-none guard", false, false, [&](const json&) { return all_none; }, true},
        {"empty object guard = all none", false, false, [&](const json&) { return json::object(); }, true},
        {"signed out, all-none guard", false, true, [&](const json&) { return all_none; }, false},
        {"exact match", true, false, [](const json& v) { return guard_from(v); }, true},
        {"updatedAt null", true, false,
         [](const json& v) {
             auto g = guard_from(v);
             g["updatedAt"] = nullptr;
             return g;
         },
         false},
        {"older updatedAt", true, false,
         [](const json& v) {
             auto g = guard_from(v);
             // One second short of the record's updatedAt, e.g. 999 against 1000, is refused: the
             // guard needs the exact value, not a lower bound.
             g["updatedAt"] = v["updatedAt"].get<std::int64_t>() - 1;
             return g;
         },
         false},
        {"other refresh token", true, false,
         [](const json& v) {
             auto g = guard_from(v);
             g["refreshToken"] = "other";
             return g;
         },
         false},
        {"all-none guard while a session exists", true, false, [&](const json&) { return all_none; }, false},
    };
    for (const auto& c : cases) {
        TempRuntimeDir dir;
        if (c.seed) {
            ASSERT_TRUE(ipc::write_session_credential(write_args("a", "r", 5)));
        }
        if (c.signed_out) {
            ASSERT_TRUE(ipc::clear_session_credential());
        }
        // A refused write must leave this text byte for byte the same.
        const std::string before = read_text(dir.file("orvane-session.json"));
        json args = write_args("a2", "r2", 10);
        // The guard is built from a fresh read, so it reflects the seeded or signed-out state of
        // this case.
        args["expectedSession"] = c.guard(read_now());
        auto result = ipc::write_session_credential(args);
        if (c.accepted) {
            EXPECT_TRUE(result) << c.what << ": " << error_of(result);
            EXPECT_EQ(read_now()["accessToken"], "a2") << c.what;
        } else {
            EXPECT_EQ(error_of(result), "session changed") << c.what;
            EXPECT_EQ(read_text(dir.file("orvane-session.json")), before) << c.what;
        }
    }
}

TEST(WriteGuard, DerivedKeyMustBeNamedForRecordsWithoutUserKey) {
    TempRuntimeDir dir;
    json seed = write_args("a", "r", 5, nullptr);
    seed["orgId"] = "7";
    ASSERT_TRUE(ipc::write_session_credential(seed));
    json view = read_now();
    ASSERT_EQ(view["userKey"], ":7");
    json args = write_args("a2", "r2", 6, nullptr);
    args["orgId"] = "7";
    args["expectedSession"] = guard_from(view);
    // With orgId "7" and no stored userKey the read reports ":7". A null key in the guard is
    // refused; the derived ":7" must be named, and the next write with it succeeds.
    args["expectedSession"]["userKey"] = nullptr;
    EXPECT_EQ(error_of(ipc::write_session_credential(args)), "session changed");
    args["expectedSession"]["userKey"] = ":7";
    EXPECT_TRUE(ipc::write_session_credential(args));
}

TEST(SignOut, UnguardedWriteAfterClearSignsInAndRemovesTheMarker) {
    TempRuntimeDir dir;
    ASSERT_TRUE(ipc::write_session_credential(write_args("a", "r", 5)));
    ASSERT_TRUE(ipc::clear_session_credential());
    EXPECT_FALSE(testing::exists(dir.file("orvane-session.json")));
    // The marker holds only digits.
    EXPECT_TRUE(std::regex_match(read_text(dir.file("orvane-session.logout")), std::regex("[0-9]+")));
    EXPECT_EQ(read_now()["loggedOut"], true);

    // A write without expectedSession is accepted after a sign-out and removes the marker, whereas
    // an all-none guard is refused while the marker exists.
    ASSERT_TRUE(ipc::write_session_credential(write_args("a", "r", 5)));
    EXPECT_FALSE(testing::exists(dir.file("orvane-session.logout")));
    EXPECT_EQ(read_now()["loggedOut"], false);
}

TEST(SignOut, EveryClearAppendsOneCompactAuditLine) {
    TempRuntimeDir dir;
    // A sign-out with no session file still counts and appends its line.
    ASSERT_TRUE(ipc::clear_session_credential());  // no session file: still a sign-out
    ASSERT_TRUE(ipc::write_session_credential(write_args("a", "r", 5)));
    ASSERT_TRUE(ipc::clear_session_credential());
    const std::string log = read_text(dir.file("orvane-session.audit.jsonl"));
    const std::regex line(R"(\{"at":[0-9]+,"event":"explicit_logout","pid":)" + std::to_string(::getpid()) +
                          R"(,"process":"session_tests"\}\n)");
    // The first line includes its '\n'; the rest must match one line exactly, so two clears leave
    // exactly two lines.
    const std::string one = log.substr(0, log.find('\n') + 1);
    EXPECT_TRUE(std::regex_match(one, line)) << log;
    EXPECT_TRUE(std::regex_match(log.substr(one.size()), line)) << log;
}

TEST(SignOut, FailuresReportTheirCauseAndKeepTheRest) {
    TempRuntimeDir dir;
    ASSERT_TRUE(ipc::write_session_credential(write_args("a", "r", 5)));
    const std::string before = read_text(dir.file("orvane-session.json"));

    // Something that is not a file where the marker belongs: refused at once, session untouched.
    std::filesystem::create_directory(dir.file("orvane-session.logout"));
    // Refused before anything is removed, so the session file is unchanged.
    EXPECT_EQ(error_of(ipc::clear_session_credential()),
              "session io: orvane-session.logout is not a regular file");
    EXPECT_EQ(read_text(dir.file("orvane-session.json")), before);
    std::filesystem::remove(dir.file("orvane-session.logout"));

    // The session file cannot be removed: "session io: ...", the marker stays, no audit line.
    std::filesystem::remove(dir.file("orvane-session.json"));
    // A non-empty directory at the session name cannot be removed as a file, which yields the
    // system's "Is a directory" text.
    std::filesystem::create_directories(dir.file("orvane-session.json") / "x");
    EXPECT_EQ(error_of(ipc::clear_session_credential()), "session io: Is a directory");
    // The marker was written before the removal failed and is kept; the missing audit file shows a
    // line is appended only after the session is gone.
    EXPECT_TRUE(testing::exists(dir.file("orvane-session.logout")));
    EXPECT_FALSE(testing::exists(dir.file("orvane-session.audit.jsonl")));
}

TEST(WriteArguments, MalformedArgumentsAreRefusedBeforeAnythingChanges) {
    TempRuntimeDir dir;
    ASSERT_TRUE(ipc::write_session_credential(write_args("a", "r", 5)));
    const std::string before = read_text(dir.file("orvane-session.json"));

    std::vector<std::pair<std::string, json>> cases;
    auto with = [](const char* key, json value) {
        json a = write_args("b", "s", 50);
        if (value.is_discarded())
            a.erase(key);
        else
            a[key] = std::move(value);
        return a;
    };
    // A discarded value can never be a real argument, so with() uses it to mean "erase this key".
    const json gone = json(json::value_t::discarded);
    // "expiresAt beyond i64" passes 1 << 63, one more than the largest signed 64-bit value, so it
    // must be refused rather than wrapped.
    cases = {{"accessToken missing", with("accessToken", gone)},
             {"refreshToken number", with("refreshToken", 1)},
             {"expiresAt text", with("expiresAt", "50")},
             {"expiresAt fraction", with("expiresAt", 1.5)},
             {"expiresAt beyond i64", with("expiresAt", std::uint64_t{1} << 63)},
             {"scopes missing", with("scopes", gone)},
             {"scopes of numbers", with("scopes", {1, 2})},
             {"updatedBy null", with("updatedBy", nullptr)},
             {"orgId number", with("orgId", 3)},
             {"guard is text", with("expectedSession", "x")},
             {"guard updatedAt text", with("expectedSession", {{"updatedAt", "1"}})},
             {"not an object", json::array()}};
    for (const auto& [what, args] : cases) {
        auto result = ipc::write_session_credential(args);
        ASSERT_FALSE(result) << what;
        // Every refusal starts with "invalid argument" and leaves the session file untouched.
        EXPECT_EQ(result.error().rfind("invalid argument", 0), 0u) << what << ": " << result.error();
        EXPECT_EQ(read_text(dir.file("orvane-session.json")), before) << what;
    }
}

TEST(WriteFailure, UnwritableRuntimeDirectoryGivesSessionIo) {
    TempRuntimeDir dir;
    ASSERT_TRUE(ipc::write_session_credential(write_args("a", "r", 5)));
    const std::string before = read_text(dir.file("orvane-session.json"));
    // 0500 has no group or other bits, so the code has no reason to re-apply 0700, which would
    // make the directory writable again.
    ASSERT_EQ(::chmod(dir.path().c_str(), 0500), 0);  // private, so it is not made private (writable) again
    // Root ignores permission bits, so the write runs in a child that drops to an unprivileged user.
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(fds[0]);
        // As root, the child gives the directory and lock file to uid 65534 and becomes that user;
        // exit code 3 means this setup failed.
        if (::geteuid() == 0) {
            // The directory is that user's own (another user's is refused before any write) and the lock
            // file must stay usable for them, or the write never gets past the lock.
            if (::chown(dir.path().c_str(), 65534, 65534) != 0 ||
                ::chown(dir.file("orvane-session.lock").c_str(), 65534, 65534) != 0 || ::setgid(65534) != 0 ||
                ::setuid(65534) != 0) {
                ::_exit(3);
            }
        }
        auto result = ipc::write_session_credential(write_args("b", "s", 50));
        std::string text = error_of(result);
        (void)!::write(fds[1], text.data(), text.size());
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string text;
    char buf[256];
    // Reads until end of file, which comes once the child exits, since the parent has already
    // closed its own copy of the write end.
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // Only the error text crosses the pipe; the exit status checked above shows the child reached
    // _exit(0).
    EXPECT_EQ(text, "session io: Permission denied");
    EXPECT_EQ(read_text(dir.file("orvane-session.json")), before);
}

}  // namespace
}  // namespace orvane::session
