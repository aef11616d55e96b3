/*
 * Unit tests of the session store: where the runtime directory comes from, how the identity key is
 * derived, the exact text written, which texts parse, and when a write replaces the stored record.
 * Each test that touches files builds a TempRuntimeDir, so every path resolves inside a fresh
 * directory. The table-driven tests loop over a case array and tag each failure with its case
 * text. Writes go through store::write_to or store::write_unlocked directly, with no session lock
 * taken.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "orvane/session/store.hpp"
#include "test_support.hpp"

namespace orvane::session {
namespace {

using testing::make_session;
using testing::read_text;
using testing::TempRuntimeDir;
using testing::write_text;

// The variable wins whenever it is set, even to an empty string; only when it is unset does the
// directory fall back to HOME plus "/.orvane/runtime".
TEST(RuntimeDir, FollowsTheEnvironment) {
    ::setenv("ORVANE_SESSION_RUNTIME_DIR", "/some/where", 1);
    EXPECT_EQ(runtime_dir(), std::filesystem::path("/some/where"));
    ::setenv("ORVANE_SESSION_RUNTIME_DIR", "", 1);  // set but empty: the working directory itself
    EXPECT_EQ(runtime_dir(), std::filesystem::path(""));
    // With an empty directory the session path is the bare file name, so it is resolved against
    // the working directory.
    EXPECT_EQ(store::session_path(), std::filesystem::path("orvane-session.json"));
    ::unsetenv("ORVANE_SESSION_RUNTIME_DIR");
    ::setenv("HOME", "/home/someone", 1);
    EXPECT_EQ(runtime_dir(), std::filesystem::path("/home/someone/.orvane/runtime"));
}

TEST(RuntimeDir, EmptyVariableWritesIntoTheWorkingDirectory) {
    TempRuntimeDir dir;
    const auto old_cwd = std::filesystem::current_path();
    // The working directory is moved into the temporary directory so the relative path lands
    // there, and is moved back before the check so later tests keep their own. The empty variable
    // set next overrides the one TempRuntimeDir set.
    std::filesystem::current_path(dir.path());
    ::setenv("ORVANE_SESSION_RUNTIME_DIR", "", 1);
    ASSERT_TRUE(store::write_unlocked(make_session("a", "r", 1)));
    std::filesystem::current_path(old_cwd);
    EXPECT_TRUE(testing::exists(dir.file("orvane-session.json")));
}

// The key is the userKey when it is non-empty, else ":" plus a non-empty orgId (orgId "42" gives
// ":42"), else "__legacy__"; an empty string counts the same as an absent value in both fields.
TEST(UserKey, DerivedFromUserKeyThenOrgThenLegacy) {
    struct Case {
        std::optional<std::string> user_key, org_id;
        std::string expected;
    };
    const Case cases[] = {
        {"u:1", "9", "u:1"},
        {"", "42", ":42"},
        {std::nullopt, "42", ":42"},
        {"", "", "__legacy__"},
        {std::nullopt, std::nullopt, "__legacy__"},
    };
    for (const auto& c : cases) {
        // The user key is passed explicitly, including nullopt, so make_session's default key does
        // not apply.
        Session s = make_session("a", "r", 1, c.user_key);
        s.orgId = c.org_id;
        EXPECT_EQ(user_key_of(s), c.expected);
    }
}

// The exact expected text pins the format: two-space indentation, version first, fields in a fixed
// order, optional fields with no value left out, and quotes in values escaped.
TEST(FileFormat, PrettyPrintedInDeclarationOrderWithoutNulls) {
    Session full = make_session("acc\"ess", "ref", -5, "u:o");
    full.idToken = "id";
    full.orgId = "o";
    full.scopes = {"a", "b"};
    full.updatedAt = 1700000000000;
    full.updatedBy = "monetization";
    // expiresAt -5 shows that negative values are written as they are.
    EXPECT_EQ(serialize_session(full),
              "{\n"
              "  \"version\": 1,\n"
              "  \"accessToken\": \"acc\\\"ess\",\n"
              "  \"refreshToken\": \"ref\",\n"
              "  \"idToken\": \"id\",\n"
              "  \"expiresAt\": -5,\n"
              "  \"orgId\": \"o\",\n"
              "  \"userKey\": \"u:o\",\n"
              "  \"scopes\": [\n"
              "    \"a\",\n"
              "    \"b\"\n"
              "  ],\n"
              "  \"updatedAt\": 1700000000000,\n"
              "  \"updatedBy\": \"monetization\"\n"
              "}");

    // With no idToken, orgId or userKey those keys disappear, but an empty scopes list is still
    // written as "[]"; updatedAt 1000 and updatedBy "test" come from make_session.
    Session bare = make_session("a", "r", 7, std::nullopt);
    bare.scopes.clear();
    EXPECT_EQ(serialize_session(bare),
              "{\n  \"version\": 1,\n  \"accessToken\": \"a\",\n  \"refreshToken\": \"r\",\n"
              "  \"expiresAt\": 7,\n  \"scopes\": [],\n  \"updatedAt\": 1000,\n  \"updatedBy\": \"test\"\n}");
}

// write_to must create the missing "nested" directory, and the record must read back equal to what
// was written.
TEST(FileFormat, RoundTripsThroughTheStoreWithPrivatePermissions) {
    TempRuntimeDir dir;
    const auto path = dir.path() / "nested" / "orvane-session.json";
    Session s = make_session("a", "r", 10);
    s.idToken = "id";
    ASSERT_TRUE(store::write_to(path, s));
    auto back = store::read_from(path);
    ASSERT_TRUE(back) << back.error().message;
    EXPECT_EQ(*back, s);

    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // Only the permission bits are compared: the file must be 0600 and the directory created for
    // it 0700.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(path.parent_path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // No "orvane-session.tmp.<pid>" file may be left next to the session file after the write.
    EXPECT_FALSE(
        testing::exists(dir.path() / "nested" / ("orvane-session.tmp." + std::to_string(::getpid()))));
}

TEST(Parse, ToleratesWhatTheFormatAllowsAndRejectsTheRest) {
    // The shared tail supplies the remaining required fields, so most cases differ from the
    // accepted one in a single field.
    const std::string base_tail = R"("expiresAt": 5, "updatedAt": 1, "updatedBy": "x")";
    struct Case {
        std::string text;
        bool parses;
    };
    // Accepted: the minimal record, and one with null optional fields and an unknown key.
    // Rejected: a missing updatedBy, version negative, 2^32 or a string, a numeric token, scopes
    // null or holding a number, fractional expiresAt, expiresAt 2^63 (one past the int64 maximum),
    // raw high bytes in a string, a non-object, truncated text and empty text.
    const Case cases[] = {
        {R"({"version": 1, "accessToken": "a", "refreshToken": "r", )" + base_tail + "}", true},
        {R"({"version": 1, "accessToken": "a", "refreshToken": "r", "idToken": null, "orgId": null,
             "userKey": null, "extra": {"x": [1]}, )" +
             base_tail + "}",
         true},
        {R"({"version": 1, "accessToken": "a", "refreshToken": "r", "expiresAt": 5, "updatedAt": 1})", false},
        {R"({"version": -1, "accessToken": "a", "refreshToken": "r", )" + base_tail + "}", false},
        {R"({"version": 4294967296, "accessToken": "a", "refreshToken": "r", )" + base_tail + "}", false},
        {R"({"version": "1", "accessToken": "a", "refreshToken": "r", )" + base_tail + "}", false},
        {R"({"version": 1, "accessToken": 3, "refreshToken": "r", )" + base_tail + "}", false},
        {R"({"version": 1, "accessToken": "a", "refreshToken": "r", "scopes": null, )" + base_tail + "}",
         false},
        {R"({"version": 1, "accessToken": "a", "refreshToken": "r", "scopes": [1], )" + base_tail + "}",
         false},
        {R"({"version": 1, "accessToken": "a", "refreshToken": "r", "expiresAt": 1.5, "updatedAt": 1,
             "updatedBy": "x"})",
         false},
        {R"({"version": 1, "accessToken": "a", "refreshToken": "r", "expiresAt": 9223372036854775808,
             "updatedAt": 1, "updatedBy": "x"})",
         false},
        {"{\"version\": 1, \"accessToken\": \"\xff\xfe\", \"refreshToken\": \"r\", " + base_tail + "}",
         false},
        {"[1, 2]", false},
        {"{\"version\": 1,", false},
        {"", false},
    };
    for (const auto& c : cases) {
        auto parsed = parse_session(c.text);
        EXPECT_EQ(parsed.has_value(), c.parses) << c.text;
    }
    // A record without a scopes key parses with an empty list, while an explicit "scopes": null is
    // rejected above.
    auto no_scopes = parse_session(cases[0].text);
    ASSERT_TRUE(no_scopes);
    EXPECT_TRUE(no_scopes->scopes.empty());
}

// Every unreadable case reads as no session rather than as an error the caller must handle.
TEST(Parse, UnreadableFilesReadAsNoSession) {
    TempRuntimeDir dir;
    const auto path = dir.file("orvane-session.json");
    EXPECT_FALSE(store::read());  // missing
    write_text(path, "{ not json");
    EXPECT_FALSE(store::read());
    // A huge file is refused without reading it whole into memory.
    std::string huge(5 * 1024 * 1024, ' ');
    // Leading whitespace is valid JSON, so the record after it would parse; only the size can make
    // this read fail.
    write_text(path, huge + serialize_session(make_session("a", "r", 1)));
    EXPECT_FALSE(store::read());
    std::filesystem::create_directory(dir.file("orvane-session.json.d"));
    // A directory at the session path also fails to read.
    EXPECT_FALSE(store::read_from(dir.file("orvane-session.json.d")));
}

// Each case gets a fresh directory; the incoming record is marked updatedBy "incoming" so the
// read-back shows whether it replaced the stored one. The cases show the rule: for the same user
// and token pair, an equal or later expiresAt is written; a new pair must have a strictly later
// expiresAt; a different user is written whatever its expiry; -1 against 0 compares as signed
// numbers.
TEST(StaleWrite, OnlyForwardMovesOfTheSameUserAreWritten) {
    struct Case {
        const char* what;
        Session stored, incoming;
        bool written;
    };
    const Case cases[] = {
        {"same pair, same expiry: rewritten", make_session("a", "r", 100), make_session("a", "r", 100), true},
        {"same pair, later expiry", make_session("a", "r", 100), make_session("a", "r", 101), true},
        {"same pair, earlier expiry: kept", make_session("a", "r", 100), make_session("a", "r", 99), false},
        {"new pair, same expiry: kept", make_session("a", "r", 100), make_session("a2", "r2", 100), false},
        {"new pair, earlier expiry: kept", make_session("a", "r", 100), make_session("a", "r2", 50), false},
        {"new pair, later expiry", make_session("a", "r", 100), make_session("a2", "r2", 101), true},
        {"negative expiries compare signed", make_session("a", "r", -1), make_session("a2", "r2", 0), true},
        {"other user, earlier expiry", make_session("a", "r", 100, "u1"), make_session("b", "s", 1, "u2"),
         true},
    };
    for (const auto& c : cases) {
        TempRuntimeDir dir;
        const auto path = dir.file("orvane-session.json");
        ASSERT_TRUE(store::write_to(path, c.stored));
        Session incoming = c.incoming;
        incoming.updatedBy = "incoming";
        ASSERT_TRUE(store::write_to(path, incoming)) << c.what;  // a skipped write is still a success
        EXPECT_EQ(store::read_from(path)->updatedBy == "incoming", c.written) << c.what;
    }
}

// A stored file missing required fields fails to parse, so it does not block a write: expiresAt 1
// replaces the stored 999.
TEST(StaleWrite, UnparsableFileIsReplacedAndUnknownKeysDropped) {
    TempRuntimeDir dir;
    const auto path = dir.file("orvane-session.json");
    write_text(path, R"({"version": 1, "accessToken": "a", "refreshToken": "r", "expiresAt": 999})");
    ASSERT_TRUE(store::write_to(path, make_session("a", "r", 1)));
    EXPECT_EQ(store::read_from(path)->expiresAt, 1);

    // This stored record parses, and the incoming expiresAt 2 is later than 1, so it replaces the
    // file.
    write_text(path, R"({"version": 1, "accessToken": "a", "refreshToken": "r", "expiresAt": 1,
                         "userKey": "user-1:org-1", "updatedAt": 1, "updatedBy": "x", "legacyField": true})");
    ASSERT_TRUE(store::write_to(path, make_session("a", "r", 2)));
    // The rewritten file comes from the Session fields only, so the unknown key is gone.
    EXPECT_EQ(read_text(path).find("legacyField"), std::string::npos);
}

// Clearing a path with no file succeeds, clearing an existing file removes it, and any other
// failure returns the system error text.
TEST(Clear, MissingFileIsSuccessAndOtherFailuresCarryTheMessage) {
    TempRuntimeDir dir;
    const auto path = dir.file("orvane-session.json");
    EXPECT_TRUE(store::clear_at(path));
    ASSERT_TRUE(store::write_to(path, make_session("a", "r", 1)));
    EXPECT_TRUE(store::clear_at(path));
    EXPECT_FALSE(testing::exists(path));
    // The child directory makes the path a non-empty directory, which clear_at cannot remove.
    std::filesystem::create_directories(path / "child");
    auto failed = store::clear_at(path);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().message, "Is a directory");
}

}  // namespace
}  // namespace orvane::session
