#include <string>

#include <gtest/gtest.h>

#include "desktop_notification.hpp"

namespace {

using webshell::Json;

TEST(DesktopNotification, TextIsMadePlainAndShort) {
    struct Case {
        const char* in;
        std::size_t max;
        const char* out;
    };
    const Case cases[] = {
        {"Payout failed", 80, "Payout failed"},
        {"  two\n\nlines\t here  ", 80, "two lines here"},
        {"<a href=\"x\">click</a> & more", 80, "\uFF1Ca href=\"x\"\uFF1Eclick\uFF1C/a\uFF1E \uFF06 more"},
        {"invoice\u202Efdp.exe", 80, "invoicefdp.exe"},        // a bidi override
        {"a\u200Bb\u2066c\u2069d\uFEFF\u00ADe", 80, "abcde"},  // zero-width, isolates, BOM, soft hyphen
        {"bell\x07 and \x1b[31mred", 80, "bell and [31mred"},  // controls
        {"bad \xff\xfe utf8 \xc3", 80, "bad \uFFFD\uFFFD utf8 \uFFFD"},
        {"overlong \xc0\xaf slash", 80, "overlong \uFFFD\uFFFD slash"},
        {"提现申请待审批：合作伙伴北辰", 8, "提现申请待审批…"},  // cut on characters, not bytes
        {"abcdef   ghij", 7, "abcdef…"},
        {"\n\t ", 80, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(webshell::plain_notification_text(c.in, c.max), c.out) << c.in;
    }
}

TEST(DesktopNotification, TargetsArePathsOfTheApp) {
    for (const char* good : {"/", "/withdrawal", "/alerts?rule=r-1#top", "/report?from=2026-12-01"}) {
        EXPECT_TRUE(webshell::is_app_route(good)) << good;
    }
    for (const char* bad : {"", "withdrawal", "//evil.test/", "/\\evil.test", "https://evil.test/",
                            "javascript:alert(1)", "/a b", "/tab\there", "/\xe6\x8f\x90"}) {
        EXPECT_FALSE(webshell::is_app_route(bad)) << bad;
    }
    EXPECT_FALSE(webshell::is_app_route("/" + std::string(600, 'a')));
}

TEST(DesktopNotification, ArgumentsAreCheckedBeforeAnythingIsShown) {
    struct Case {
        const char* args;
        const char* error_part;  // empty: accepted
    };
    const Case cases[] = {
        {R"({"id":"n-1","title":"Alert fired","target":"/alerts"})", ""},
        {R"({"id":"n-1","title":"Alert fired","body":"rate_fill < 90","target":"/alerts","actionLabel":"打开"})",
         ""},
        {R"({"id":"","title":"x","target":"/"})", "id"},
        {R"({"id":"has space","title":"x","target":"/"})", "id"},
        {R"({"id":"n-1","title":" \u202e ","target":"/"})", "title is empty"},
        {R"({"id":"n-1","title":"x","target":"https://evil.test/"})", "target"},
        {R"({"id":"n-1","title":7,"target":"/"})", "title"},
        {R"([1,2])", "object"},
    };
    for (const auto& c : cases) {
        auto n = webshell::read_desktop_notification(Json::parse(c.args));
        if (c.error_part[0] == '\0') {
            ASSERT_TRUE(n) << c.args << ": " << n.error().message;
        } else {
            ASSERT_FALSE(n) << c.args;
            EXPECT_NE(n.error().message.find(c.error_part), std::string::npos) << n.error().message;
        }
    }
    auto plain = webshell::read_desktop_notification(Json::parse(R"({"id":"n","title":"t","target":"/"})"));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->action_label, "Open");
}

}  // namespace
