/*
 * Tests three pieces of navigation and placement logic with tables of inputs and expected answers.
 * decide_navigation sorts a requested address into load, open in browser, download or ignore.
 * work_area_of_desktop chooses one desktop's work area from a flat list of numbers.
 * RedirectRetryGuard is fed load events in the order a view reports them and says whether a failed
 * load may be tried again. Every case streams a label into its failure message, so a failing row
 * can be found.
 */
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "monitors.hpp"
#include "navigation.hpp"

namespace {

using webshell::NavigationVerdict;

TEST(Navigation, AppAndAllowedOriginsLoadDownloadsAreSavedAndTheRestNeedsAClick) {
    // The origins allowed to load inside the view; std::less<> makes the set accept lookups by
    // other string types without building a std::string.
    const std::set<std::string, std::less<>> navigable{"orvane://localhost", "http://localhost:4200"};
    using V = NavigationVerdict;
    struct Case {
        const char* uri;
        bool new_window;
        bool gesture;
        bool from_app;
        V verdict;
    };
    // Rules these rows pin. An allowed origin or about:blank loads, but only in the same window; a
    // new window never loads. Any other address goes to the browser only after a user gesture and
    // is otherwise ignored. Blob and data addresses are saved only when the request comes from the
    // app page, and a blob only when its inner origin is the app origin. The scheme is matched
    // regardless of case, as "BLOB:" shows.
    const Case cases[] = {
        {"orvane://localhost/sso/result?x=1", false, false, true, V::Load},
        {"http://localhost:4200/api/v1/auth/sso/feishu/authorize", false, false, true, V::Load},
        {"about:blank", false, false, true, V::Load},
        // Other sites: the system browser, only after the user's click.
        {"https://example.test/help", false, true, true, V::OpenInBrowser},
        {"https://example.test/help", false, false, true, V::Ignore},
        {"orvane-launcher://open", false, true, true, V::OpenInBrowser},
        {"orvane-launcher://open", false, false, false, V::Ignore},
        // New windows never open inside the program, even for allowed origins.
        {"orvane://localhost/", true, true, true, V::OpenInBrowser},
        {"http://localhost:4200/", true, false, true, V::Ignore},
        // Files the app made: saved, with or without a click, but only from the app's own page.
        {"blob:orvane://localhost/5c1f0c8e-1b7e-4a4e-9b1e-0d1f2a3b4c5d", false, false, true, V::Download},
        {"BLOB:orvane://localhost/5c1f", true, true, true, V::Download},
        {"data:text/csv;charset=utf-8,a%2Cb", false, false, true, V::Download},
        {"blob:http://localhost:4200/5c1f", false, true, true, V::Ignore},
        {"blob:orvane://localhost/5c1f", false, true, false, V::Ignore},
        {"data:text/html,<script>alert(1)</script>", false, true, false, V::Ignore},
        {"", false, true, true, V::Ignore},
    };
    for (const auto& c : cases) {
        // The app origin is passed apart from the navigable set; the blob row for the allowed API
        // origin shows that being navigable is not enough to download.
        EXPECT_EQ(webshell::decide_navigation(navigable, "orvane://localhost",
                                              {.uri = c.uri,
                                               .new_window = c.new_window,
                                               .user_gesture = c.gesture,
                                               .from_app_page = c.from_app}),
                  c.verdict)
            << c.uri << " new_window=" << c.new_window << " gesture=" << c.gesture << " app=" << c.from_app;
    }
}

TEST(WorkArea, TheCurrentDesktopIsUsedOnlyWhenItNamesAnEntry) {
    using webshell::LogicalRect;
    // Four numbers per desktop, x, y, width and height: desktop 0 is 1440x875 at 0,25, and desktop
    // 1 is 1920x1080 at 0,0.
    const std::vector<long> two{0, 25, 1440, 875, 0, 0, 1920, 1080};
    struct Case {
        const char* what;
        std::vector<long> areas;
        std::optional<long> desktop;
        std::optional<LogicalRect> expected;
    };
    // An index that is unset, negative, or at or past the number of whole entries falls back to
    // the first entry. With two entries, 2 is the first index out of range. Fewer than four
    // numbers or a zero-size first area give no answer at all.
    const Case cases[] = {
        {"first desktop", two, 0, LogicalRect{0, 25, 1440, 875}},
        {"second desktop", two, 1, LogicalRect{0, 0, 1920, 1080}},
        {"unset", two, std::nullopt, LogicalRect{0, 25, 1440, 875}},
        {"-1 (no desktop) is ignored", two, -1, LogicalRect{0, 25, 1440, 875}},
        {"past the end is ignored", two, 2, LogicalRect{0, 25, 1440, 875}},
        {"far out of range is ignored", two, 0x7fffffffL, LogicalRect{0, 25, 1440, 875}},
        {"very negative is ignored", two, -0x7fffffffL, LogicalRect{0, 25, 1440, 875}},
        {"no whole entry", {0, 25, 1440}, 0, std::nullopt},
        {"empty list", {}, 0, std::nullopt},
        {"empty area", {0, 0, 0, 0}, 0, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(webshell::work_area_of_desktop(c.areas, c.desktop), c.expected) << c.what;
}

TEST(RedirectRetry, AnAddressIsRetriedOnceUntilALoadSucceeds) {
    // The events a view reports, in order; a failed load ends with "finished" too.
    enum Step { Started, Failed, Finished };
    struct Case {
        const char* what;
        std::vector<std::pair<Step, const char*>> steps;
        std::vector<bool> retried;  // the answer of each Failed step
    };
    const char* result = "orvane://localhost/sso/result?code=1";
    // A failed address is retried once. A second failure of it gets false even though a Finished
    // followed the first failure. Only a Started then Finished with no failure between lets it be
    // retried again. A different address is judged on its own, even with no events between.
    const Case cases[] = {
        {"a refused redirect is retried", {{Started, ""}, {Failed, result}, {Finished, ""}}, {true}},
        {"a retry that fails too is not retried again, although the failed load finished",
         {{Started, ""}, {Failed, result}, {Finished, ""}, {Started, ""}, {Failed, result}, {Finished, ""}},
         {true, false}},
        {"after a successful load the same address may be retried again",
         {{Started, ""},
          {Failed, result},
          {Finished, ""},
          {Started, ""},
          {Finished, ""},
          {Started, ""},
          {Failed, result},
          {Finished, ""}},
         {true, true}},
        {"another address is retried",
         {{Failed, result}, {Failed, "orvane://localhost/other"}},
         {true, true}},
    };
    for (const auto& c : cases) {
        // A fresh guard for each case, so nothing remembered in one case affects the next.
        webshell::RedirectRetryGuard guard;
        std::vector<bool> answers;
        for (const auto& [step, uri] : c.steps) {
            if (step == Started) guard.load_started();
            // Only Failed steps produce an answer; Started and Finished just feed the guard.
            if (step == Failed) answers.push_back(guard.load_failed(uri));
            if (step == Finished) guard.load_finished();
        }
        EXPECT_EQ(answers, c.retried) << c.what;
    }
}

}  // namespace
