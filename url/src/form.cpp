/*
 * Splits application/x-www-form-urlencoded text into name/value pairs. Sequences are separated by
 * "&", and each is split at its first "=". Both sides are decoded by turning "+" into a space and
 * percent-decoding, then passing the bytes through UTF-8 decode and re-encode, so invalid
 * sequences become U+FFFD.
 */
#include "orvane/url/url.hpp"
#include "text.hpp"

namespace orvane::url {

std::string percent_decode(std::string_view input) {
    std::string out;
    out.reserve(input.size());
    for (std::size_t i = 0; i < input.size(); ++i) {
        const auto c = static_cast<unsigned char>(input[i]);
        // A "%" not followed by two hex digits, such as "%4" at the end or "%zz", is copied
        // through as a literal byte rather than rejected.
        if (c == '%' && i + 2 < input.size() &&
            detail::is_ascii_hex_digit(static_cast<unsigned char>(input[i + 1])) &&
            detail::is_ascii_hex_digit(static_cast<unsigned char>(input[i + 2]))) {
            out.push_back(static_cast<char>(detail::hex_value(static_cast<unsigned char>(input[i + 1])) * 16 +
                                            detail::hex_value(static_cast<unsigned char>(input[i + 2]))));
            // Skips the two hex digits, and the loop's ++i moves past the last one, so "%41b"
            // yields "Ab".
            i += 2;
        } else {
            out.push_back(static_cast<char>(c));
        }
    }
    return out;
}

std::vector<NameValue> parse_form_urlencoded(std::string_view input) {
    const auto decode = [](std::string_view bytes) {
        // "+" is replaced before percent-decoding, so "%2B" survives as a literal plus while "+"
        // becomes a space.
        std::string plus_as_space(bytes);
        for (char& ch : plus_as_space) {
            if (ch == '+') ch = ' ';
        }
        return detail::utf8_encode(detail::utf8_decode(percent_decode(plus_as_space)));
    };
    std::vector<NameValue> pairs;
    std::size_t start = 0;
    // The <= lets an input ending in "&" reach one more, empty, sequence, which the empty check
    // drops; empty input yields no pairs.
    while (start <= input.size()) {
        auto end = input.find('&', start);
        if (end == std::string_view::npos) end = input.size();
        const auto sequence = input.substr(start, end - start);
        if (!sequence.empty()) {
            const auto eq = sequence.find('=');
            if (eq == std::string_view::npos) {
                pairs.emplace_back(decode(sequence), std::string());
            } else {
                pairs.emplace_back(decode(sequence.substr(0, eq)), decode(sequence.substr(eq + 1)));
            }
        }
        start = end + 1;
    }
    return pairs;
}

}  // namespace orvane::url
