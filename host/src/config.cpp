/*
 * Builds the application configuration from compile-time constants and one environment variable.
 * main_window_operations supplies the permission set for the main window, built_ui_source picks
 * the UI origin per build, and gpu_compositing_from reads the GPU switch. app_config puts these
 * together into a fresh AppConfig on each call.
 */
#include "config.hpp"

#include <cstdlib>

// Declared at global scope, so the definition it links against must sit outside any namespace too.
const webshell::AssetTable& orvane_embedded_assets();

namespace orvane::host {

const std::set<std::string>& main_window_operations() {
    // Event operations, identity queries, read-only window queries and opening a URL with the system's
    // handler, and desktop notifications. Nothing that changes a window, spawns a process or reads deep
    // links.
    static const std::set<std::string> ops{
        "event.listen",
        "event.unlisten",
        "event.emit",
        "event.emit_to",
        "app.version",
        "app.name",
        "app.identifier",
        "window.label",
        "window.title",
        "window.inner_size",
        "window.outer_size",
        "window.outer_position",
        "window.scale_factor",
        "window.is_maximized",
        "window.is_fullscreen",
        "window.is_visible",
        "window.is_minimized",
        "window.is_focused",
        "window.current_monitor",
        "window.primary_monitor",
        "window.available_monitors",
        "opener.open",
        "notification.send",
    };
    return ops;
}

UiSource built_ui_source() {
#ifdef ORVANE_HOST_DEV_SERVER
    return UiSource::DevServer;
#else
    return UiSource::Embedded;
#endif
}

// Only the exact text "1" enables compositing; a null pointer, "true" or "01" leave it off.
bool gpu_compositing_from(const char* value) {
    return value != nullptr && std::string_view(value) == "1";
}

webshell::AppConfig app_config(UiSource source) {
    webshell::AppConfig config;
    config.identity = {
        .product_name = "Orvane Monetization",
        .version = ORVANE_APP_VERSION,  // the CMake project's version
        .identifier = "com.orvane.monetization",
        .package_name = "orvane-monetization",
    };
    config.windows.push_back({
        .label = std::string(kMainWindow),
        .title = "Orvane Monetization — 广告变现运营平台",
        .content_path = "/index.html",
        .width = 1280,
        .height = 800,
        .min_width = 960,
        .min_height = 600,
        .visible = false,  // window fitting shows it after the first fit
        .resizable = true,
        .decorations = true,
    });
    config.scheme = "orvane";
    config.host = "localhost";
    // The development server origin is set only for a DevServer build and stays unset for
    // Embedded.
    if (source == UiSource::DevServer) config.dev_server_origin = std::string(kDevServerOrigin);
    config.navigable_origins = {std::string(kApiOrigin)};
    config.assets = &orvane_embedded_assets();
    // app_origin() is derived from the scheme and host assigned above, so those assignments must
    // come first.
    config.permissions.app_origin = config.app_origin();
    config.permissions.operations_by_window[std::string(kMainWindow)] = main_window_operations();
    config.bridge_global = std::string(kBridgeGlobal);
    // The variable is read each time app_config runs, not once per process.
    config.gpu_compositing = gpu_compositing_from(std::getenv(std::string(kGpuCompositingVariable).c_str()));
    return config;
}

}  // namespace orvane::host
