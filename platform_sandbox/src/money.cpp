/*
 * parse_money reads decimal text into integer micro-units digit by digit, and format_money renders
 * micro-units back as text with exactly six decimals.
 */
#include "money.h"

namespace sandbox {

std::optional<int64_t> parse_money(std::string_view text, bool allow_negative) {
    bool negative = false;
    if (!text.empty() && text.front() == '-') {
        if (!allow_negative) return std::nullopt;
        negative = true;
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    int64_t whole = 0;
    size_t i = 0;
    size_t int_digits = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++int_digits) {
        whole = whole * 10 + (text[i] - '0');
        // The whole part is capped at 10^12 (MAX_MONEY_MICROS / MICROS) after each digit, so whole
        // * 10 never overflows.
        if (whole > MAX_MONEY_MICROS / MICROS) return std::nullopt;
    }
    if (int_digits == 0) return std::nullopt;
    int64_t frac = 0;
    int frac_digits = 0;
    if (i < text.size()) {
        if (text[i] != '.') return std::nullopt;
        ++i;
        if (i == text.size()) return std::nullopt;
        for (; i < text.size(); ++i) {
            // A seventh fractional digit is refused rather than rounded.
            if (text[i] < '0' || text[i] > '9' || frac_digits == 6) return std::nullopt;
            frac = frac * 10 + (text[i] - '0');
            ++frac_digits;
        }
    }
    // For example, "12.5" gives frac 5, which is padded to 500000, so the result is 12500000.
    for (; frac_digits < 6; ++frac_digits) frac *= 10;
    int64_t micros = whole * MICROS + frac;
    return negative ? -micros : micros;
}

std::string format_money(int64_t micros) {
    bool negative = micros < 0;
    // Magnitudes stay far below INT64_MIN by construction (MAX_MONEY_MICROS).
    uint64_t m = negative ? static_cast<uint64_t>(-micros) : static_cast<uint64_t>(micros);
    std::string frac = std::to_string(m % MICROS);
    // For example, 5 micros gives the fraction "000005".
    frac.insert(0, 6 - frac.size(), '0');
    return (negative ? "-" : "") + std::to_string(m / MICROS) + "." + frac;
}

}  // namespace sandbox
