#pragma once
// A desktop notification as the page asks for one: plain, short text and a route of the app to open.
// Notification servers may read markup in a body and show whatever control or bidi characters they get,
// so nothing from the page reaches them before it has been made plain here.
#include <cstddef>
#include <string>
#include <string_view>

#include "webshell/bridge.hpp"

namespace webshell {

struct DesktopNotification {
    std::string id;            // a later notification with the same id replaces this one
    std::string title;         // plain text, at most kNotificationTitleMax characters
    std::string body;          // plain text, at most kNotificationBodyMax characters
    std::string target;        // an absolute path of the app ("/withdrawal?id=w-1")
    std::string action_label;  // the button that opens `target` ("Open")
};

inline constexpr std::size_t kNotificationTitleMax = 80;
inline constexpr std::size_t kNotificationBodyMax = 240;
inline constexpr std::size_t kNotificationIdMax = 128;
inline constexpr std::size_t kNotificationTargetMax = 512;

// Text without markup, control, format or bidi characters, white space folded to single spaces, cut to
// `max_chars` code points (ending in "…" when cut). Markup characters become their full-width forms,
// which read the same on servers with and without markup support. Bad UTF-8 becomes U+FFFD.
std::string plain_notification_text(std::string_view text, std::size_t max_chars);

// An absolute path of the app: "/" then printable ASCII, no "//" or "\" that a router could read as
// another origin.
bool is_app_route(std::string_view target);

// The arguments of "notification.send" ({id, title, body?, target, actionLabel?}) made plain, or why not.
Result<DesktopNotification> read_desktop_notification(const Json& args);

}  // namespace webshell
