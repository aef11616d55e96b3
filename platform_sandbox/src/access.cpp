/*
 * Turns a caller's scopes into a role view and decides which report columns each view may use.
 * role_view_of ranks scope patterns, and the view_may_* checks filter the fixed dimension and
 * metric lists. projected_columns applies both filters in list order to build a view's column set.
 */
#include "access.h"

#include <algorithm>

namespace sandbox {

// Falls through to merchant for a value outside the four enumerators.
std::string_view role_view_name(RoleView view) {
    switch (view) {
        case RoleView::Platform:
            return "platform";
        case RoleView::Agent:
            return "agent";
        case RoleView::Merchant:
            return "merchant";
        case RoleView::Advertiser:
            return "advertiser";
    }
    return "merchant";
}

// The first matching rule wins: any platform:monetization: prefix, then the exact downline read
// scope, then any campaign prefix. A caller holding both campaign and downline scopes is therefore
// an Agent, and no scopes give Merchant.
RoleView role_view_of(const std::vector<std::string>& scopes) {
    // rfind at position 0 is a starts-with test.
    auto starts = [&](std::string_view prefix) {
        return std::any_of(scopes.begin(), scopes.end(),
                           [&](const std::string& s) { return s.rfind(prefix, 0) == 0; });
    };
    if (starts("platform:monetization:")) return RoleView::Platform;
    if (std::find(scopes.begin(), scopes.end(), "monetization:downline:read") != scopes.end())
        return RoleView::Agent;
    if (starts("monetization:campaign:")) return RoleView::Advertiser;
    return RoleView::Merchant;
}

// Exact string matches only; an empty wanted list always gives false.
bool has_any_scope(const std::vector<std::string>& scopes, std::initializer_list<std::string_view> wanted) {
    for (const auto& s : scopes)
        for (auto w : wanted)
            if (s == w) return true;
    return false;
}

// Product ads is granted by platform:admin or by exactly launcher:ads:read, nothing broader.
bool grants_product(const std::vector<std::string>& scopes, std::string_view product_id) {
    std::string launcher = "launcher:" + std::string(product_id) + ":read";
    return std::any_of(scopes.begin(), scopes.end(),
                       [&](const std::string& s) { return s == "platform:admin" || s == launcher; });
}

const std::vector<std::string>& report_dimensions() {
    // Function-local statics are built once on first use and live for the program, so returned
    // references stay valid.
    static const std::vector<std::string> dims = {
        "date", "network", "ad_unit", "ad_unit_id", "country", "site", "downstream_merchant"};
    return dims;
}

const std::vector<std::string>& report_metrics() {
    static const std::vector<std::string> metrics = {"gross_revenue",   "fee_received",  "fee_received_real",
                                                     "platform_margin", "cpm",           "rate_fill",
                                                     "rate_real",       "fee_rate",      "quantity_request",
                                                     "quantity_fill",   "quantity_show", "quantity_click",
                                                     "spend",           "agent_override"};
    return metrics;
}

bool view_may_see_metric(RoleView view, std::string_view metric) {
    // Names outside the metric list are refused for every view.
    if (std::find(report_metrics().begin(), report_metrics().end(), metric) == report_metrics().end())
        return false;
    // Advertisers see the delivery they bought (impressions, clicks, what it cost), nothing of the
    // publishers'.
    if (view == RoleView::Advertiser)
        return metric == "quantity_show" || metric == "quantity_click" || metric == "spend" ||
               metric == "cpm";
    // After the advertiser case, spend is hidden from every other view, the platform included.
    if (metric == "spend") return false;
    // What an agent earns on its merchants: the agent's own figure, never a merchant's.
    if (metric == "agent_override") return view == RoleView::Platform || view == RoleView::Agent;
    if (view == RoleView::Platform) return true;
    // Agents and merchants lose these three platform figures; merchants already lost
    // agent_override above.
    return metric != "gross_revenue" && metric != "platform_margin" && metric != "fee_rate";
}

bool view_may_group_by(RoleView view, std::string_view dimension) {
    if (std::find(report_dimensions().begin(), report_dimensions().end(), dimension) ==
        report_dimensions().end())
        return false;
    // Advertisers group only by date or country, merchants by everything except
    // downstream_merchant, and platform and agent by all seven.
    if (view == RoleView::Advertiser) return dimension == "date" || dimension == "country";
    if (view == RoleView::Merchant) return dimension != "downstream_merchant";
    return true;
}

// Dimensions come first, then metrics, each in list order. An Advertiser gets date, country, cpm,
// quantity_show, quantity_click and spend, while a Merchant gets six dimensions and nine metrics.
std::vector<std::string> projected_columns(RoleView view) {
    std::vector<std::string> out;
    for (const auto& d : report_dimensions())
        if (view_may_group_by(view, d)) out.push_back(d);
    for (const auto& m : report_metrics())
        if (view_may_see_metric(view, m)) out.push_back(m);
    return out;
}

}  // namespace sandbox
