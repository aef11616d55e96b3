/*
 * Checks that money travels as whole micros, that is millionths of a unit. Amounts are parsed only
 * from plain decimal text and printed back with exactly six fractional digits.
 */
#include <gtest/gtest.h>

#include "money.h"

using sandbox::format_money;
using sandbox::parse_money;

// Only digits, optionally followed by a dot and one to six more digits, are accepted. A leading or
// trailing dot, a seventh fraction digit, an exponent, a sign, a comma or a space is refused. Ten
// trillion units is refused too: as micros it would be 10^19, past the int64 maximum of about
// 9.2×10^18.
TEST(Money, ParsesDecimalStringsIntoMicros) {
    struct Case {
        const char* text;
        std::optional<int64_t> micros;
    };
    const Case cases[] = {
        {"0", 0},
        {"1", 1000000},
        {"1.5", 1500000},
        {"0.000001", 1},
        {"12840.550000", 12840550000},
        {"1000000000000", 1000000000000LL * 1000000},
        {"", std::nullopt},
        {".5", std::nullopt},
        {"1.", std::nullopt},
        {"1.0000001", std::nullopt},
        {"1e3", std::nullopt},
        {"-1", std::nullopt},
        {"1,000", std::nullopt},
        {" 1", std::nullopt},
        {"10000000000000", std::nullopt},
        {"abc", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_money(c.text), c.micros) << c.text;
    // The second argument lets a leading minus through.
    EXPECT_EQ(parse_money("-2.5", true), -2500000);
}

TEST(Money, FormatsSixFractionalDigits) {
    struct Case {
        int64_t micros;
        const char* text;
    };
    const Case cases[] = {{0, "0.000000"},
                          {1, "0.000001"},
                          {1500000, "1.500000"},
                          {-2500000, "-2.500000"},
                          {12840550000, "12840.550000"}};
    for (const auto& c : cases) EXPECT_EQ(format_money(c.micros), c.text);
    // Round trips hold only for six-digit inputs, because formatting always pads: 1.5 would come
    // back as 1.500000.
    for (const char* t : {"0.000001", "42.123456", "999999.999999"})
        EXPECT_EQ(format_money(*parse_money(t)), t);
}
