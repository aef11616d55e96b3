#pragma once
// The compiled-in configuration: identity, the main window, the UI's origin and the permission set.
#include <string_view>

#include <webshell/app.hpp>

namespace orvane::host {

inline constexpr std::string_view kMainWindow = "main";
inline constexpr std::string_view kDeepLinkScheme = "orvane-monetization";
inline constexpr std::string_view kLauncherScheme = "orvane-launcher";
inline constexpr std::string_view kApiOrigin = "http://localhost:4200";
inline constexpr std::string_view kBridgeGlobal = "__ORVANE_HOST__";

// Shell operations the UI in the main window may call.
const std::set<std::string>& main_window_operations();

webshell::AppConfig app_config();

}  // namespace orvane::host
