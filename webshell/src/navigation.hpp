#pragma once
// What the web view does with a navigation: load it, save it as a download, hand it to the system's
// browser, or drop it. Decided here without the toolkit; the GTK side only carries out the verdict.
#include <set>
#include <string>
#include <string_view>

namespace webshell {

enum class NavigationVerdict { Load, Download, OpenInBrowser, Ignore };

struct NavigationRequest {
    std::string_view uri;
    bool new_window = false;     // window.open, target=_blank
    bool user_gesture = false;   // the user clicked or pressed a key for it
    bool from_app_page = false;  // the page asking is one of the app's origin
};

// `navigable` holds the app's origin and the other origins the view may show.
NavigationVerdict decide_navigation(const std::set<std::string, std::less<>>& navigable,
                                    std::string_view app_origin, const NavigationRequest& request);

}  // namespace webshell
