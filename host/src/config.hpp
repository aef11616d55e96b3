#pragma once
// The compiled-in configuration: identity, the main window, the UI's origin and the permission set.
#include <string_view>

#include <orvane/launch/routing.hpp>
#include <webshell/app.hpp>

namespace orvane::host {

inline constexpr std::string_view kMainWindow = "main";
// The scheme registered for the program is the one its SSO result links use.
inline constexpr std::string_view kDeepLinkScheme = launch::kSsoResultScheme;
inline constexpr std::string_view kLauncherScheme = "orvane-launcher";
inline constexpr std::string_view kApiOrigin = "http://localhost:4200";
inline constexpr std::string_view kBridgeGlobal = "__ORVANE_HOST__";

// Where the UI comes from: the build compiled into the program, or, in a build made for UI work only
// (the ORVANE_DEV_SERVER CMake option), the development server with hot reload.
enum class UiSource { Embedded, DevServer };
inline constexpr std::string_view kDevServerOrigin = "http://localhost:5114";

// The source this build uses; Embedded in every build that is shipped.
UiSource built_ui_source();

// Shell operations the UI in the main window may call.
const std::set<std::string>& main_window_operations();

// GPU compositing is off unless ORVANE_GPU_COMPOSITING is "1": the console's pages are flat 2-D, and on
// machines without a GPU driver the GL path costs seconds at start-up (see AppConfig::gpu_compositing).
inline constexpr std::string_view kGpuCompositingVariable = "ORVANE_GPU_COMPOSITING";
bool gpu_compositing_from(const char* value);

webshell::AppConfig app_config(UiSource source = built_ui_source());

}  // namespace orvane::host
