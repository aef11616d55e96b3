// Money travels as decimal strings and is stored as whole micro-units, so sums never drift.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sandbox {

inline constexpr int64_t MICROS = 1000000;
// Largest amount we accept: a trillion units leaves room for sums in int64 micro-units.
inline constexpr int64_t MAX_MONEY_MICROS = 1000000000000LL * MICROS;

// "12", "12.5", "0.000001" -> micro-units. No exponent, no grouping, at most six fractional digits.
// A leading "-" is accepted only when allow_negative.
std::optional<int64_t> parse_money(std::string_view text, bool allow_negative = false);

// Micro-units -> "12.500000".
std::string format_money(int64_t micros);

}  // namespace sandbox
