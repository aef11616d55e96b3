/*
 * Turns the host text of a URL into its serialized form, returning nullopt when the host is
 * invalid. parse_host sends bracketed input to IPv6 parsing and serialization. An opaque host is
 * checked for forbidden code points and percent-encoded. Any other host is percent-decoded and
 * mapped to ASCII. If its last label looks numeric, it is then reparsed as IPv4, and a failure
 * there rejects the whole host.
 */
#include "url_host.hpp"

#include <array>
#include <cstdint>
#include <vector>

#include "orvane/url/url.hpp"
#include "text.hpp"

namespace orvane::url::detail {
namespace {

// No host may contain these. "%" is absent so opaque hosts can carry escapes.
bool is_forbidden_host_code_point(char32_t c) {
    switch (c) {
        case 0x00:
        case 0x09:
        case 0x0A:
        case 0x0D:
        case ' ':
        case '#':
        case '/':
        case ':':
        case '<':
        case '>':
        case '?':
        case '@':
        case '[':
        case '\\':
        case ']':
        case '^':
        case '|':
            return true;
        default:
            return false;
    }
}

// Domains also refuse controls, "%" and DEL.
bool is_forbidden_domain_code_point(char32_t c) {
    return is_forbidden_host_code_point(c) || c <= 0x1F || c == '%' || c == 0x7F;
}

// Always returns at least one part; "a..b." gives "a", "", "b", "".
std::vector<std::string_view> split_dots(std::string_view s) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        const auto dot = s.find('.', start);
        if (dot == std::string_view::npos) {
            parts.push_back(s.substr(start));
            return parts;
        }
        parts.push_back(s.substr(start, dot - start));
        start = dot + 1;
    }
}

// Values above 2^32 all fail the same way, so accumulation saturates instead of overflowing.
constexpr std::uint64_t kSaturated = std::uint64_t{1} << 40;

// Reads one IPv4 part: decimal, octal after a leading "0", or hex after "0x" or "0X". "010" is 8
// and "0x1F" is 31. "0x" alone yields 0, and "08" fails.
std::optional<std::uint64_t> parse_ipv4_number(std::string_view input) {
    if (input.empty()) return std::nullopt;
    unsigned radix = 10;
    if (input.size() >= 2 && input[0] == '0' && (input[1] == 'x' || input[1] == 'X')) {
        input.remove_prefix(2);
        radix = 16;
    } else if (input.size() >= 2 && input[0] == '0') {
        input.remove_prefix(1);
        radix = 8;
    }
    std::uint64_t value = 0;
    for (char ch : input) {
        const auto c = static_cast<char32_t>(static_cast<unsigned char>(ch));
        unsigned digit = 0;
        if (radix == 16 && is_ascii_hex_digit(c)) {
            digit = hex_value(c);
        } else if (is_ascii_digit(c) && static_cast<unsigned>(c - '0') < radix) {
            digit = static_cast<unsigned>(c - '0');
        } else {
            return std::nullopt;
        }
        value = value * radix + digit;
        // The clamp keeps value * radix far below 2^64.
        if (value > kSaturated) value = kSaturated;
    }
    return value;
}

// Decides whether the host must be IPv4. After dropping one trailing empty label, the last label
// counts if it is all decimal digits or parses as an IPv4 number. "a.0x" counts, since "0x" parses
// as zero.
bool ends_in_a_number(std::string_view domain) {
    auto parts = split_dots(domain);
    if (parts.back().empty()) {
        if (parts.size() == 1) return false;
        parts.pop_back();
    }
    const auto last = parts.back();
    if (!last.empty() && last.find_first_not_of("0123456789") == std::string_view::npos) return true;
    return parse_ipv4_number(last).has_value();
}

std::optional<std::string> parse_ipv4(std::string_view input) {
    auto parts = split_dots(input);
    // One trailing dot is allowed, so "1.2.3.4." parses; an extra empty part fails in the loop.
    if (parts.back().empty() && parts.size() > 1) parts.pop_back();
    if (parts.size() > 4) return std::nullopt;
    std::vector<std::uint64_t> numbers;
    for (auto part : parts) {
        auto n = parse_ipv4_number(part);
        if (!n) return std::nullopt;
        numbers.push_back(*n);
    }
    for (std::size_t i = 0; i + 1 < numbers.size(); ++i) {
        // Every part except the last must fit in one byte.
        if (numbers[i] > 255) return std::nullopt;
    }
    // With n parts, the last fills 5 - n bytes. "1.65535" is valid and becomes 1.0.255.255.
    if (numbers.back() >= (std::uint64_t{1} << (8 * (5 - numbers.size())))) return std::nullopt;
    std::uint64_t address = numbers.back();
    // Part i goes into byte 3 - i, counted from the lowest.
    for (std::size_t i = 0; i + 1 < numbers.size(); ++i) address += numbers[i] << (8 * (3 - i));
    std::string out;
    for (int shift = 24; shift >= 0; shift -= 8) {
        out += std::to_string((address >> shift) & 0xFF);
        if (shift != 0) out.push_back('.');
    }
    return out;
}

// Fills pieces left to right. compress records the piece index just after "::", and the pieces
// written after it are moved to the end at the finish.
std::optional<std::array<std::uint16_t, 8>> parse_ipv6(std::u32string_view input) {
    std::array<std::uint16_t, 8> address{};
    std::size_t piece = 0;
    std::optional<std::size_t> compress;
    std::size_t p = 0;
    auto at = [&](std::size_t i) -> char32_t { return i < input.size() ? input[i] : char32_t{0xFFFFFFFF}; };
    constexpr char32_t kEof = 0xFFFFFFFF;

    // A leading ":" must be part of "::", so ":1::" is refused.
    if (at(p) == ':') {
        if (at(p + 1) != ':') return std::nullopt;
        p += 2;
        compress = ++piece;
    }
    while (at(p) != kEof) {
        if (piece == 8) return std::nullopt;
        if (at(p) == ':') {
            // A second "::" is refused.
            if (compress) return std::nullopt;
            ++p;
            compress = ++piece;
            continue;
        }
        unsigned value = 0;
        std::size_t length = 0;
        // Takes at most four hex digits per piece. A fifth leaves p on a digit, which the checks
        // below reject.
        while (length < 4 && is_ascii_hex_digit(at(p))) {
            value = value * 16 + hex_value(at(p));
            ++p;
            ++length;
        }
        // A "." means the digits just read began an embedded IPv4 address, so p moves back to
        // reread them as decimal.
        if (at(p) == '.') {
            if (length == 0) return std::nullopt;
            p -= length;
            // The IPv4 part fills two pieces, so it may start at piece 6 at the latest.
            if (piece > 6) return std::nullopt;
            int numbers_seen = 0;
            while (at(p) != kEof) {
                std::optional<unsigned> v4;
                if (numbers_seen > 0) {
                    if (at(p) == '.' && numbers_seen < 4) {
                        ++p;
                    } else {
                        return std::nullopt;
                    }
                }
                if (!is_ascii_digit(at(p))) return std::nullopt;
                while (is_ascii_digit(at(p))) {
                    const unsigned number = static_cast<unsigned>(at(p) - '0');
                    if (!v4) {
                        v4 = number;
                    } else if (*v4 == 0) {
                        return std::nullopt;
                    } else {
                        v4 = *v4 * 10 + number;
                    }
                    if (*v4 > 255) return std::nullopt;
                    ++p;
                }
                address[piece] = static_cast<std::uint16_t>(address[piece] * 0x100 + *v4);
                ++numbers_seen;
                if (numbers_seen == 2 || numbers_seen == 4) ++piece;
            }
            if (numbers_seen != 4) return std::nullopt;
            break;
        }
        if (at(p) == ':') {
            ++p;
            // A trailing single ":", as in "1::2:", fails.
            if (at(p) == kEof) return std::nullopt;
        } else if (at(p) != kEof) {
            return std::nullopt;
        }
        address[piece] = static_cast<std::uint16_t>(value);
        ++piece;
    }
    // For "1::2", compress is 2 and piece is 3, so [1,0,2,0,0,0,0,0] becomes [1,0,0,0,0,0,0,2].
    if (compress) {
        std::size_t swaps = piece - *compress;
        piece = 7;
        while (piece != 0 && swaps > 0) {
            std::swap(address[piece], address[*compress + swaps - 1]);
            --piece;
            --swaps;
        }
    } else if (piece != 8) {
        return std::nullopt;
    }
    return address;
}

std::string serialize_ipv6(const std::array<std::uint16_t, 8>& a) {
    // Compress the first longest run of two or more zero pieces.
    std::size_t best_start = 8, best_len = 1;
    for (std::size_t i = 0; i < 8;) {
        if (a[i] != 0) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < 8 && a[j] == 0) ++j;
        // Because best_len starts at 1, a lone zero piece is never compressed. The strict > keeps
        // the first of equal runs, so 1:0:0:2:0:0:3:4 compresses its first pair.
        if (j - i > best_len) {
            best_start = i;
            best_len = j - i;
        }
        i = j;
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out = "[";
    bool ignore0 = false;
    for (std::size_t i = 0; i < 8; ++i) {
        // Skips the zeros covered by "::".
        if (ignore0 && a[i] == 0) continue;
        ignore0 = false;
        if (i == best_start) {
            // At i == 0 both colons are written; otherwise the previous piece already wrote one.
            out += (i == 0) ? "::" : ":";
            ignore0 = true;
            continue;
        }
        bool started = false;
        // Leading zeros are dropped, but a zero piece still prints "0".
        for (int shift = 12; shift >= 0; shift -= 4) {
            const unsigned digit = (a[i] >> shift) & 0xF;
            if (digit != 0 || started || shift == 0) {
                out.push_back(kHex[digit]);
                started = true;
            }
        }
        if (i != 7) out.push_back(':');
    }
    out.push_back(']');
    return out;
}

std::optional<std::string> domain_to_ascii(const std::string& domain) {
    bool ascii = true;
    for (char ch : domain) ascii = ascii && static_cast<unsigned char>(ch) < 0x80;
    std::string result;
    if (ascii) {
        // An ASCII name is only lower-cased: what UTS #46 would refuse in it (an "xn--" label that is
        // not valid Punycode or decodes to something invalid) is kept as written, for compatibility
        // with the names already in use.
        result = domain;
        for (char& ch : result) ch = static_cast<char>(ascii_lower(static_cast<unsigned char>(ch)));
    } else {
        auto mapped = domain_to_ascii_unicode(domain);
        if (!mapped) return std::nullopt;
        result = std::move(*mapped);
    }
    // Mapping can delete code points, so a non-empty input may still come out empty.
    if (result.empty()) return std::nullopt;
    for (char ch : result) {
        // Checked on the final ASCII form, so a "%2F" decoded to "/" is refused here.
        if (is_forbidden_domain_code_point(static_cast<unsigned char>(ch))) return std::nullopt;
    }
    return result;
}

}  // namespace

std::optional<std::string> parse_host(std::u32string_view input, bool is_opaque) {
    if (!input.empty() && input.front() == '[') {
        // A "[" without a closing "]" is refused; the brackets are stripped before parsing.
        if (input.back() != ']' || input.size() < 2) return std::nullopt;
        auto address = parse_ipv6(input.substr(1, input.size() - 2));
        if (!address) return std::nullopt;
        return serialize_ipv6(*address);
    }
    // Forbidden code points fail, and only controls and non-ASCII are encoded, so escapes such as
    // "%zz" pass through.
    if (is_opaque) {
        std::string out;
        for (char32_t c : input) {
            if (is_forbidden_host_code_point(c)) return std::nullopt;
            append_percent_encoded(out, c, EncodeSet::c0_control);
        }
        return out;
    }
    if (input.empty()) return std::nullopt;
    // Percent-decodes the UTF-8 bytes, then decodes and re-encodes so that invalid bytes from
    // escapes like "%FF" become U+FFFD.
    const std::string domain = utf8_encode(utf8_decode(percent_decode(utf8_encode(input))));
    auto ascii_domain = domain_to_ascii(domain);
    if (!ascii_domain) return std::nullopt;
    if (ends_in_a_number(*ascii_domain)) return parse_ipv4(*ascii_domain);
    return ascii_domain;
}

}  // namespace orvane::url::detail
