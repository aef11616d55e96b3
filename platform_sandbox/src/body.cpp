/*
 * Parses and validates JSON request bodies, turning every refusal into an ApiError with a
 * client-facing message. parse_json_body yields an object. A BodyReader then refuses unknown
 * members at construction and reads each allowed key through typed getters, where required decides
 * between an error and an empty optional. trim, is_http_url and one_of are shared helpers. The
 * reader holds only a reference, so the parsed body must outlive it.
 */
#include "body.h"

#include <algorithm>

#include "errors.h"
#include "money.h"

namespace sandbox {

nlohmann::json parse_json_body(std::string_view text, bool allow_empty) {
    // The size limit is checked on the raw text before anything else, so whitespace padding counts
    // toward it.
    if (text.size() > MAX_JSON_BODY) throw ApiError(413, "request body too large (limit 64 KiB)");
    // A whitespace-only body is treated as empty.
    if (trim(text).empty()) {
        if (allow_empty) return nlohmann::json::object();
        throw bad_request("a JSON object body is required");
    }
    // Parsing with exceptions off yields a discarded value on bad input instead of throwing.
    auto j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded()) throw bad_request("body is not valid JSON");
    if (!j.is_object()) throw bad_request("body must be a JSON object");
    return j;
}

namespace {

void check_members(const nlohmann::json& body, const std::string_view* begin, const std::string_view* end) {
    if (!body.is_object()) throw bad_request("body must be a JSON object");
    // The offending key is cut to 64 bytes in the message.
    for (const auto& item : body.items())
        if (std::find(begin, end, item.key()) == end)
            throw bad_request("unknown field: " + item.key().substr(0, 64));
}

}  // namespace

BodyReader::BodyReader(const nlohmann::json& body, std::initializer_list<std::string_view> allowed)
    : body_(body) {
    check_members(body_, allowed.begin(), allowed.end());
}

BodyReader::BodyReader(const nlohmann::json& body, const std::vector<std::string_view>& allowed)
    : body_(body) {
    check_members(body_, allowed.data(), allowed.data() + allowed.size());
}

bool BodyReader::has(const std::string& key) const {
    // contains is checked first because const operator[] needs the key to exist; an explicit null
    // reads as absent.
    return body_.contains(key) && !body_[key].is_null();
}

bool BodyReader::given(const std::string& key, bool required) const {
    if (has(key)) return true;
    if (required) throw bad_request(key + " is required");
    return false;
}

// Throws the library's out-of-range error, not an ApiError, for a missing key; callers check has
// first.
const nlohmann::json& BodyReader::raw(const std::string& key) const {
    return body_.at(key);
}

std::optional<std::string> BodyReader::str(const std::string& key, bool required, size_t max_len) const {
    if (!given(key, required)) return std::nullopt;
    if (!body_[key].is_string()) throw bad_request(key + " must be a string");
    std::string v = body_[key].get<std::string>();
    // Length is in bytes of the untrimmed value; newline and tab are the only control characters
    // allowed.
    if (v.size() > max_len)
        throw bad_request(key + " is too long (at most " + std::to_string(max_len) + " bytes)");
    for (unsigned char c : v)
        if (c < 0x20 && c != '\n' && c != '\t') throw bad_request(key + " contains control characters");
    return v;
}

std::optional<std::string> BodyReader::text(const std::string& key, bool required, size_t max_len) const {
    // str is called as optional so that a missing value and a blank one both end in the same
    // is-required error; the length limit applies before trimming.
    auto v = str(key, false, max_len);
    if (v) *v = trim(*v);
    if (!v || v->empty()) {
        if (required) throw bad_request(key + " is required");
        return std::nullopt;
    }
    return v;
}

std::optional<std::string> BodyReader::word(const std::string& key, bool required, size_t max_len,
                                            std::initializer_list<const char*> words) const {
    auto v = text(key, required, max_len);
    // Words match exactly after trimming; for a, b and c the message reads must be a, b or c, and
    // for two words a or b.
    if (v && !one_of(*v, words)) {
        std::string listed;
        for (auto w = words.begin(); w != words.end(); ++w)
            listed += (w == words.begin() ? "" : w + 1 == words.end() ? " or " : ", ") + std::string(*w);
        throw bad_request(key + " must be " + listed);
    }
    return v;
}

std::optional<int64_t> BodyReader::money(const std::string& key, bool required, bool allow_zero) const {
    if (!given(key, required)) return std::nullopt;
    // Money must arrive as a string; its surrounding whitespace is trimmed before parse_money,
    // whose empty result means refusal.
    if (!body_[key].is_string()) throw bad_request(key + " must be a decimal string such as \"1.000000\"");
    auto v = parse_money(trim(body_[key].get<std::string>()));
    if (!v) throw bad_request(key + " must be a non-negative decimal with at most 6 fractional digits");
    if (!allow_zero && *v == 0) throw bad_request(key + " must be greater than 0");
    return v;
}

std::optional<bool> BodyReader::boolean(const std::string& key, bool required) const {
    if (!given(key, required)) return std::nullopt;
    if (!body_[key].is_boolean()) throw bad_request(key + " must be true or false");
    return body_[key].get<bool>();
}

std::optional<int64_t> BodyReader::integer(const std::string& key, int64_t lo, int64_t hi,
                                           bool required) const {
    if (!given(key, required)) return std::nullopt;
    const auto& v = body_[key];
    if (!v.is_number_integer()) throw bad_request(key + " must be an integer");
    // An unsigned value above INT64_MAX is clamped to INT64_MAX, so the range check refuses it
    // instead of it wrapping negative.
    int64_t n = v.is_number_unsigned() && v.get<uint64_t>() > static_cast<uint64_t>(INT64_MAX)
                    ? INT64_MAX
                    : v.get<int64_t>();
    if (n < lo || n > hi)
        throw bad_request(key + " must be between " + std::to_string(lo) + " and " + std::to_string(hi));
    return n;
}

std::optional<std::vector<std::string>> BodyReader::str_list(const std::string& key, bool required,
                                                             size_t max_items, size_t max_len) const {
    if (!given(key, required)) return std::nullopt;
    const auto& v = body_[key];
    if (!v.is_array()) throw bad_request(key + " must be a list of strings");
    // The item count is checked before any item is read.
    if (v.size() > max_items)
        throw bad_request(key + " has too many items (at most " + std::to_string(max_items) + ")");
    std::vector<std::string> out;
    for (const auto& item : v) {
        if (!item.is_string()) throw bad_request(key + " must be a list of strings");
        // Items are trimmed before the length check, so padding does not count against max_len.
        std::string s = trim(item.get<std::string>());
        if (s.size() > max_len) throw bad_request(key + " has an item that is too long");
        out.push_back(s);
    }
    return out;
}

// Strips only space, tab, newline and carriage return from both ends, so ab padded by a space and
// a tab in front and CR LF behind becomes ab, and trimming twice changes nothing.
std::string trim(std::string_view s) {
    size_t b = 0;
    size_t e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\n' || s[b] == '\r')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\n' || s[e - 1] == '\r')) --e;
    return std::string(s.substr(b, e - b));
}

// The scheme prefix is matched case-sensitively.
bool is_http_url(std::string_view url) {
    std::string_view rest;
    if (url.rfind("https://", 0) == 0)
        rest = url.substr(8);
    else if (url.rfind("http://", 0) == 0)
        rest = url.substr(7);
    else
        return false;
    if (rest.empty() || rest[0] == '/' || url.size() > 2048) return false;
    // Spaces, control characters, DEL, double quote, angle brackets and backslash are refused
    // anywhere, scheme included.
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f || c == '"' || c == '<' || c == '>' || c == '\\') return false;
    return true;
}

// Exact comparison against each word; an empty set matches nothing.
bool one_of(const std::string& v, std::initializer_list<const char*> set) {
    return std::any_of(set.begin(), set.end(), [&](const char* s) { return v == s; });
}

}  // namespace sandbox
