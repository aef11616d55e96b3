#include <string>

#include <gtest/gtest.h>
#include <orvane/expected.hpp>

namespace {

using orvane::Error;
using orvane::Expected;

Expected<int> parse_digit(char c) {
    if (c < '0' || c > '9') return Error{std::string("not a digit: ") + c};
    return c - '0';
}

// Two digits through TRY: the first error ends the function with that error.
Expected<int> parse_two(const std::string& s) {
    if (s.size() != 2) return Error{"need two characters"};
    int tens = TRY(parse_digit(s[0]));
    int ones = TRY(parse_digit(s[1]));
    return tens * 10 + ones;
}

// TRY hands an error on into a function of another value type.
orvane::Status check_two(const std::string& s) {
    TRY(parse_two(s));
    return orvane::ok();
}

TEST(Expected, TryYieldsTheValueOrReturnsTheFirstError) {
    const std::tuple<const char*, int, const char*> cases[] = {
        {"42", 42, ""},
        {"07", 7, ""},
        {"x2", 0, "not a digit: x"},
        {"4y", 0, "not a digit: y"},
        {"123", 0, "need two characters"},
    };
    for (const auto& [input, value, error] : cases) {
        auto parsed = parse_two(input);
        auto checked = check_two(input);
        EXPECT_EQ(static_cast<bool>(checked), static_cast<bool>(parsed)) << input;
        if (error[0] == '\0') {
            ASSERT_TRUE(parsed) << input;
            EXPECT_EQ(*parsed, value);
        } else {
            ASSERT_FALSE(parsed) << input;
            EXPECT_EQ(parsed.error().message, error);
            EXPECT_EQ(checked.error().message, error);
        }
    }
}

TEST(Expected, AnErrorOfTheValueTypeNeedsUnexpected) {
    // With value and error both text, only unexpected() makes an error.
    Expected<std::string, std::string> value = std::string("text");
    Expected<std::string, std::string> error = orvane::unexpected(std::string("failed"));
    ASSERT_TRUE(value);
    EXPECT_EQ(*value, "text");
    ASSERT_FALSE(error);
    EXPECT_EQ(error.error(), "failed");
    auto moved = std::move(value).value();
    EXPECT_EQ(moved, "text");
}

}  // namespace
