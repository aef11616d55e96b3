/*
 * Checks the role rules that reports rely on: which view a scope list maps to, which scopes grant
 * a product, and which metrics and grouping keys each view may use. Each table pairs an input with
 * its expected answer, so a changed rule shows up as one failing row.
 */
#include <gtest/gtest.h>

#include "access.h"

using namespace sandbox;

// The rows fix the precedence. A platform scope gives Platform even beside an agent scope. A
// downline scope gives Agent even beside a campaign scope. A campaign-create scope gives
// Advertiser. Anything else, including no scopes at all, falls back to Merchant.
TEST(Access, RoleViewFromScopes) {
    struct Case {
        std::vector<std::string> scopes;
        RoleView view;
    };
    const Case cases[] = {
        {{"platform:monetization:read"}, RoleView::Platform},
        {{"monetization:downline:read", "platform:monetization:manage"}, RoleView::Platform},
        {{"monetization:downline:read", "monetization:campaign:read"}, RoleView::Agent},
        {{"monetization:campaign:create"}, RoleView::Advertiser},
        {{"launcher:monetization:read"}, RoleView::Merchant},
        {{}, RoleView::Merchant},
    };
    for (const auto& c : cases) EXPECT_EQ(role_view_of(c.scopes), c.view);
}

// A launcher scope grants only the product named in its middle segment. platform:admin grants any
// product name. An empty scope list grants none.
TEST(Access, ProductScopes) {
    EXPECT_TRUE(grants_product({"launcher:monetization:read"}, "monetization"));
    EXPECT_FALSE(grants_product({"launcher:other:read"}, "monetization"));
    EXPECT_TRUE(grants_product({"platform:admin"}, "anything"));
    EXPECT_FALSE(grants_product({}, "monetization"));
}

TEST(Access, ReportProjectionPerView) {
    struct Case {
        RoleView view;
        const char* key;
        bool metric;
        bool allowed;
    };
    const Case cases[] = {
        {RoleView::Platform, "gross_revenue", true, true},
        {RoleView::Agent, "gross_revenue", true, false},
        {RoleView::Merchant, "platform_margin", true, false},
        {RoleView::Merchant, "fee_received", true, true},
        {RoleView::Advertiser, "fee_received", true, false},
        {RoleView::Merchant, "made_up", true, false},
        {RoleView::Agent, "downstream_merchant", false, true},
        {RoleView::Merchant, "downstream_merchant", false, false},
        {RoleView::Merchant, "ad_unit_id", false, true},
        {RoleView::Platform, "users", false, false},
        // Advertisers: their delivery only, never the publishers' figures or inventory.
        {RoleView::Advertiser, "quantity_show", true, true},
        {RoleView::Advertiser, "spend", true, true},
        {RoleView::Advertiser, "quantity_request", true, false},
        {RoleView::Advertiser, "gross_revenue", true, false},
        {RoleView::Platform, "spend", true, false},
        {RoleView::Merchant, "spend", true, false},
        {RoleView::Advertiser, "date", false, true},
        {RoleView::Advertiser, "ad_unit", false, false},
        {RoleView::Advertiser, "downstream_merchant", false, false},
    };
    // The metric flag chooses which check runs, so one table covers both checks. A key that
    // neither check knows, such as made_up, is refused.
    for (const auto& c : cases)
        EXPECT_EQ(c.metric ? view_may_see_metric(c.view, c.key) : view_may_group_by(c.view, c.key), c.allowed)
            << c.key;
    // The merchant column list must agree with the metric check, which hides gross revenue from
    // merchants.
    auto merchant = projected_columns(RoleView::Merchant);
    EXPECT_EQ(std::count(merchant.begin(), merchant.end(), "gross_revenue"), 0);
}
