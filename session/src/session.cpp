/*
 * Locates the per-user runtime directory, derives the identity key that host-side comparisons use,
 * and converts a Session to and from the session file's JSON. parse_session checks each known
 * field's type and range and ignores unknown keys. serialize_session writes a fixed key order and
 * leaves absent optional fields out. parse_session reads those back as none, so a record that
 * serialises comes back equal.
 */
#include "orvane/session/session.hpp"

#include <pwd.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <limits>

namespace orvane::session {

using nlohmann::json;

std::optional<std::filesystem::path> runtime_dir() {
    // The variable wins whenever it is set, even empty or relative; an empty value gives an empty
    // path, which the store treats as the working directory.
    if (const char* dir = std::getenv(std::string(kRuntimeDirEnv).c_str())) {
        return std::filesystem::path(dir);
    }
    // Only an absolute home: a relative one (or ".") would put the tokens wherever the process was started.
    std::filesystem::path home;
    // HOME counts only when absolute, otherwise the password entry of the effective user:
    // HOME=/home/u gives /home/u/.orvane/runtime, while HOME=. falls back to the password entry.
    if (const char* env_home = std::getenv("HOME"); env_home != nullptr && env_home[0] == '/') {
        home = env_home;
    } else if (const passwd* pw = getpwuid(geteuid());
               pw != nullptr && pw->pw_dir != nullptr && pw->pw_dir[0] == '/') {
        home = pw->pw_dir;
    } else {
        return std::nullopt;
    }
    return home / ".orvane" / "runtime";
}

std::string user_key_of(const Session& session) {
    // Precedence: a non-empty userKey as it is, then a non-empty orgId behind a colon (orgId "o1"
    // gives ":o1"), then the legacy key; empty texts count as absent, so the result is never
    // empty.
    if (session.userKey && !session.userKey->empty()) return *session.userKey;
    if (session.orgId && !session.orgId->empty()) return ":" + *session.orgId;
    return std::string(kLegacyUserKey);
}

namespace {

using ParseError = std::string;

// Missing and wrong-typed fields get different messages; an empty string is accepted.
Expected<std::string, ParseError> required_text(const json& obj, const char* key) {
    auto it = obj.find(key);
    if (it == obj.end()) return unexpected(std::string("missing field `") + key + "`");
    if (!it->is_string()) return unexpected(std::string("field `") + key + "` is not a string");
    return it->get<std::string>();
}

Expected<std::optional<std::string>, ParseError> optional_text(const json& obj, const char* key) {
    auto it = obj.find(key);
    // Missing and null both give none.
    if (it == obj.end() || it->is_null()) return std::optional<std::string>{};
    if (!it->is_string()) return unexpected(std::string("field `") + key + "` is not a string or null");
    return std::optional<std::string>{it->get<std::string>()};
}

Expected<std::int64_t, ParseError> required_i64(const json& obj, const char* key) {
    auto it = obj.find(key);
    if (it == obj.end()) return unexpected(std::string("missing field `") + key + "`");
    // The JSON library holds non-negative numbers as unsigned, so they are range-checked; a
    // negative one is read as signed, and a float is rejected.
    if (it->is_number_unsigned()) {
        auto v = it->get<std::uint64_t>();
        if (v > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            return unexpected(std::string("field `") + key + "` is out of range");
        }
        return static_cast<std::int64_t>(v);
    }
    if (it->is_number_integer()) return it->get<std::int64_t>();
    return unexpected(std::string("field `") + key + "` is not an integer");
}

}  // namespace

Expected<Session, std::string> parse_session(std::string_view text) {
    // With exceptions disabled, a syntax error, or an empty text, yields a discarded value instead
    // of throwing.
    json doc = json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded()) return unexpected(std::string("malformed JSON"));
    if (!doc.is_object()) return unexpected(std::string("session is not a JSON object"));

    Session s;
    auto version = doc.find("version");
    if (version == doc.end()) return unexpected(std::string("missing field `version`"));
    // Any unsigned 32-bit version is accepted, not only 1; a negative number, a float or
    // 4294967296 is rejected.
    if (!version->is_number_unsigned() ||
        version->get<std::uint64_t>() > std::numeric_limits<std::uint32_t>::max()) {
        return unexpected(std::string("field `version` is not an unsigned 32-bit integer"));
    }
    s.version = static_cast<std::uint32_t>(version->get<std::uint64_t>());

    // Fields are checked in this order and the first failure is reported.
    s.accessToken = TRY(required_text(doc, "accessToken"));
    s.refreshToken = TRY(required_text(doc, "refreshToken"));
    s.idToken = TRY(optional_text(doc, "idToken"));
    s.expiresAt = TRY(required_i64(doc, "expiresAt"));
    s.orgId = TRY(optional_text(doc, "orgId"));
    s.userKey = TRY(optional_text(doc, "userKey"));
    s.updatedAt = TRY(required_i64(doc, "updatedAt"));
    s.updatedBy = TRY(required_text(doc, "updatedBy"));

    // scopes may be missing, giving an empty list, but when present must be a list of strings.
    if (auto scopes = doc.find("scopes"); scopes != doc.end()) {
        if (!scopes->is_array()) return unexpected(std::string("field `scopes` is not a list"));
        for (const auto& scope : *scopes) {
            if (!scope.is_string()) return unexpected(std::string("field `scopes` holds a non-string"));
            s.scopes.push_back(scope.get<std::string>());
        }
    }
    return s;
}

std::string serialize_session(const Session& s) {
    // ordered_json keeps the declaration order, which is the file's key order.
    nlohmann::ordered_json doc;
    doc["version"] = s.version;
    doc["accessToken"] = s.accessToken;
    doc["refreshToken"] = s.refreshToken;
    // Absent optionals are left out rather than written as null; scopes is always written, even
    // when empty.
    if (s.idToken) doc["idToken"] = *s.idToken;
    doc["expiresAt"] = s.expiresAt;
    if (s.orgId) doc["orgId"] = *s.orgId;
    if (s.userKey) doc["userKey"] = *s.userKey;
    doc["scopes"] = s.scopes;
    doc["updatedAt"] = s.updatedAt;
    doc["updatedBy"] = s.updatedBy;
    // Strict: a text that is not UTF-8 is an error of the writer, reported to the caller.
    return doc.dump(2);
}

std::int64_t now_millis() {
    // Read from the wall clock, so the value follows clock changes, unlike the steady clock behind
    // the lock deadline.
    auto since = std::chrono::system_clock::now().time_since_epoch();
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
    return ms < 0 ? 0 : static_cast<std::int64_t>(ms);
}

}  // namespace orvane::session
