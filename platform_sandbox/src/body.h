// Strict reading of JSON request bodies: known members only, typed getters, clear 400 messages.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sandbox {

inline constexpr size_t MAX_JSON_BODY = 64 * 1024;

// Parses the text as a JSON object (an empty text counts as {} when allow_empty).
nlohmann::json parse_json_body(std::string_view text, bool allow_empty = false);

class BodyReader {
  public:
    BodyReader(const nlohmann::json& body, std::initializer_list<std::string_view> allowed);
    BodyReader(const nlohmann::json& body, const std::vector<std::string_view>& allowed);

    bool has(const std::string& key) const;  // present and not null
    std::optional<std::string> str(const std::string& key, bool required = false, size_t max_len = 256) const;
    // Like str, but a blank value counts as missing and the result is trimmed.
    std::optional<std::string> text(const std::string& key, bool required = false,
                                    size_t max_len = 256) const;
    std::optional<int64_t> money(const std::string& key, bool required = false, bool allow_zero = true) const;
    // Like text, but the value must be one of a closed set of words ("KEY must be a, b or c" otherwise).
    std::optional<std::string> word(const std::string& key, bool required, size_t max_len,
                                    std::initializer_list<const char*> words) const;
    std::optional<bool> boolean(const std::string& key, bool required = false) const;
    std::optional<int64_t> integer(const std::string& key, int64_t lo, int64_t hi,
                                   bool required = false) const;
    std::optional<std::vector<std::string>> str_list(const std::string& key, bool required = false,
                                                     size_t max_items = 100, size_t max_len = 256) const;
    const nlohmann::json& raw(const std::string& key) const;

  private:
    // Whether `key` has a value; a missing one is refused when it is required.
    bool given(const std::string& key, bool required) const;

    const nlohmann::json& body_;
};

std::string trim(std::string_view s);
bool is_http_url(std::string_view url);
// Whether a value is one of a closed set of words.
bool one_of(
    const std::string& v,
    std::initializer_list<const char*> set);  // http:// or https:// with a host, no spaces or controls

}  // namespace sandbox
