/*
 * Converts between UTF-8 bytes and code points, and decides which code points the URL serializer
 * must percent-encode. append_percent_encoded uses append_utf8 to get the bytes it writes as %XX
 * triples. As a result, an encoded non-ASCII code point always becomes one escape per UTF-8 byte.
 * The decoder tracks a partial sequence with a byte count and an allowed range for the next
 * continuation byte.
 */
#include "text.hpp"

#include <cstdint>

namespace orvane::url::detail {

std::u32string utf8_decode(std::string_view bytes) {
    std::u32string out;
    out.reserve(bytes.size());
    char32_t cp = 0;
    int needed = 0;
    int seen = 0;
    // lower and upper bound the next continuation byte. They are narrowed only for the first
    // continuation after E0, ED, F0 or F4, which excludes overlong forms, surrogates and values
    // above U+10FFFF. They are reset to 80..BF after that byte.
    unsigned lower = 0x80;
    unsigned upper = 0xBF;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (needed == 0) {
            if (b <= 0x7F) {
                out.push_back(b);
            } else if (b >= 0xC2 && b <= 0xDF) {
                needed = 1;
                cp = b & 0x1Fu;
            } else if (b >= 0xE0 && b <= 0xEF) {
                if (b == 0xE0) lower = 0xA0;
                if (b == 0xED) upper = 0x9F;
                needed = 2;
                cp = b & 0x0Fu;
            } else if (b >= 0xF0 && b <= 0xF4) {
                if (b == 0xF0) lower = 0x90;
                if (b == 0xF4) upper = 0x8F;
                needed = 3;
                cp = b & 0x07u;
            } else {
                out.push_back(kReplacement);
            }
            continue;
        }
        // For example, with E0 41, E0 expects A0..BF and 41 is out of range. One U+FFFD is emitted
        // and 41 is reread as ASCII "A".
        if (b < lower || b > upper) {
            // The offending byte is not consumed: it may start the next sequence.
            cp = 0;
            needed = seen = 0;
            lower = 0x80;
            upper = 0xBF;
            out.push_back(kReplacement);
            --i;
            continue;
        }
        lower = 0x80;
        upper = 0xBF;
        cp = (cp << 6) | (b & 0x3Fu);
        if (++seen == needed) {
            out.push_back(cp);
            cp = 0;
            needed = seen = 0;
        }
    }
    // A truncated sequence at the end, such as a lone E2 82, yields a single U+FFFD.
    if (needed != 0) out.push_back(kReplacement);
    return out;
}

void append_utf8(std::string& out, char32_t cp) {
    auto put = [&out](std::uint32_t v) { out.push_back(static_cast<char>(static_cast<unsigned char>(v))); };
    if (cp < 0x80) {
        put(cp);
    } else if (cp < 0x800) {
        put(0xC0 | (cp >> 6));
        put(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        put(0xE0 | (cp >> 12));
        put(0x80 | ((cp >> 6) & 0x3F));
        put(0x80 | (cp & 0x3F));
    } else {
        // Values from 0x10000 up take the four-byte form; for example, U+1F600 gives F0 9F 98 80.
        put(0xF0 | (cp >> 18));
        put(0x80 | ((cp >> 12) & 0x3F));
        put(0x80 | ((cp >> 6) & 0x3F));
        put(0x80 | (cp & 0x3F));
    }
}

std::string utf8_encode(std::u32string_view cps) {
    std::string out;
    out.reserve(cps.size());
    for (char32_t cp : cps) append_utf8(out, cp);
    return out;
}

bool in_encode_set(char32_t c, EncodeSet set) {
    if (c < 0x20 || c > 0x7E) return true;  // the C0 control set is part of every set
    switch (set) {
        case EncodeSet::c0_control:
            return false;
        case EncodeSet::fragment:
            return c == ' ' || c == '"' || c == '<' || c == '>' || c == '`';
        case EncodeSet::query:
            return c == ' ' || c == '"' || c == '#' || c == '<' || c == '>';
        case EncodeSet::special_query:
            // Wider sets extend narrower ones: special_query and path build on query, and userinfo
            // builds on path. A change to query therefore changes all three.
            return in_encode_set(c, EncodeSet::query) || c == '\'';
        case EncodeSet::path:
            return in_encode_set(c, EncodeSet::query) || c == '?' || c == '^' || c == '`' || c == '{' ||
                   c == '}';
        case EncodeSet::userinfo:
            // The range "[" to "^" covers "[", "\", "]" and "^".
            return in_encode_set(c, EncodeSet::path) || c == '/' || c == ':' || c == ';' || c == '=' ||
                   c == '@' || (c >= '[' && c <= '^') || c == '|';
    }
    // Reached only with a value outside the enumerators, in which case every code point is
    // encoded.
    return true;
}

void append_percent_encoded(std::string& out, char32_t cp, EncodeSet set) {
    if (!in_encode_set(cp, set)) {
        // Not being in the set implies cp is within 0x20..0x7E, so it fits in one byte.
        out.push_back(static_cast<char>(cp));
        return;
    }
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string bytes;
    append_utf8(bytes, cp);
    for (char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        out.push_back('%');
        // Hex digits are upper-case, so "é" (U+00E9), when in the set, becomes "%C3%A9".
        out.push_back(kHex[b >> 4]);
        out.push_back(kHex[b & 0x0F]);
    }
}

}  // namespace orvane::url::detail
