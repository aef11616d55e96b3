// Who the caller is and what they may see: role views from scopes, scope checks, report projection.
#pragma once

#include <initializer_list>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace sandbox {

enum class RoleView { Platform, Agent, Merchant, Advertiser };

std::string_view role_view_name(RoleView view);

// The console derives its view from the scopes the same way: platform scopes first, then the downline
// scope, then campaign scopes; everyone else is a merchant.
RoleView role_view_of(const std::vector<std::string>& scopes);

bool has_any_scope(const std::vector<std::string>& scopes, std::initializer_list<std::string_view> wanted);

// "platform:admin" or "launcher:{product}:read".
bool grants_product(const std::vector<std::string>& scopes, std::string_view product_id);

struct AuthContext {
    std::string user_id;
    std::string username;
    std::string email;
    std::string enterprise_id;
    std::string session_id;
    std::vector<std::string> scopes;
    std::vector<std::string> roles;
    RoleView view = RoleView::Merchant;
};

// Report projection: the dimensions and metrics each view may see. Gross revenue and the platform's
// margin are the platform's own figures; merchants see no other merchant.
bool view_may_see_metric(RoleView view, std::string_view metric);
bool view_may_group_by(RoleView view, std::string_view dimension);
const std::vector<std::string>& report_dimensions();
const std::vector<std::string>& report_metrics();
std::vector<std::string> projected_columns(RoleView view);

}  // namespace sandbox
