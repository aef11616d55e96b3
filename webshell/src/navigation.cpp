#include "navigation.hpp"

#include <cctype>

#include "webshell/bridge.hpp"

namespace webshell {
namespace {

bool starts_with_scheme(std::string_view uri, std::string_view scheme) {
    if (uri.size() <= scheme.size() || uri[scheme.size()] != ':') return false;
    for (std::size_t i = 0; i < scheme.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(uri[i])) != scheme[i]) return false;
    }
    return true;
}

}  // namespace

NavigationVerdict decide_navigation(const std::set<std::string, std::less<>>& navigable,
                                    std::string_view app_origin, const NavigationRequest& request) {
    const std::string_view uri = request.uri;
    if (uri.empty()) return NavigationVerdict::Ignore;
    // A file the app made in the page (the CSV exports): saved, never shown in place of the app. Only the
    // app's own pages may save files, and only blobs they made themselves.
    if (starts_with_scheme(uri, "blob")) {
        auto inner = origin_of(uri.substr(5));
        return request.from_app_page && inner && *inner == app_origin ? NavigationVerdict::Download
                                                                      : NavigationVerdict::Ignore;
    }
    if (starts_with_scheme(uri, "data")) {
        return request.from_app_page ? NavigationVerdict::Download : NavigationVerdict::Ignore;
    }
    if (!request.new_window) {
        if (uri == "about:blank") return NavigationVerdict::Load;
        if (auto origin = origin_of(uri); origin && navigable.count(*origin) != 0)
            return NavigationVerdict::Load;
    }
    // Everything else belongs in the user's browser, but only when the user asked for it: a script must
    // not be able to open pages (or other programs) behind the user's back.
    return request.user_gesture ? NavigationVerdict::OpenInBrowser : NavigationVerdict::Ignore;
}

}  // namespace webshell
