#pragma once
// Code-point helpers shared by the URL parser's modules.
#include <string>
#include <string_view>

namespace orvane::url::detail {

inline constexpr char32_t kReplacement = 0xFFFD;

// UTF-8 decoding as the Encoding Standard does it: each maximal invalid subsequence becomes
// one U+FFFD; a byte-order mark is kept.
std::u32string utf8_decode(std::string_view bytes);
void append_utf8(std::string& out, char32_t cp);
std::string utf8_encode(std::u32string_view cps);

enum class EncodeSet {
    c0_control,
    fragment,
    query,
    special_query,
    path,
    userinfo,
};

bool in_encode_set(char32_t cp, EncodeSet set);
// Appends `cp`, percent-encoding each of its UTF-8 bytes when `cp` is in `set`.
void append_percent_encoded(std::string& out, char32_t cp, EncodeSet set);

inline bool is_ascii_digit(char32_t c) {
    return c >= '0' && c <= '9';
}
inline bool is_ascii_hex_digit(char32_t c) {
    return is_ascii_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
inline bool is_ascii_alpha(char32_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
inline bool is_ascii_alphanumeric(char32_t c) {
    return is_ascii_alpha(c) || is_ascii_digit(c);
}
inline char32_t ascii_lower(char32_t c) {
    return (c >= 'A' && c <= 'Z') ? c + 32 : c;
}
inline unsigned hex_value(char32_t c) {
    if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<unsigned>(c - 'a' + 10);
    return static_cast<unsigned>(c - 'A' + 10);
}

}  // namespace orvane::url::detail
