#pragma once
// What the web view does with a navigation: load it, save it as a download, hand it to the system's
// browser, or drop it. Decided here without the toolkit; the GTK side only carries out the verdict.
#include <optional>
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

// The retry of a refused redirect into the app (see GtkApp::retry_refused_redirect) happens once in a row
// per address: the address is remembered until a load succeeds, so that a retry that fails as well is not
// retried again (a failed load also ends with "finished", which must not count as success).
class RedirectRetryGuard {
  public:
    void load_started() { failed_ = false; }
    // A load of `uri` failed: whether to load it again.
    bool load_failed(std::string_view uri) {
        failed_ = true;
        if (retried_ && *retried_ == uri) return false;
        retried_ = std::string(uri);
        return true;
    }
    void load_finished() {
        if (!failed_) retried_.reset();
    }

  private:
    std::optional<std::string> retried_;
    bool failed_ = false;
};

}  // namespace webshell
