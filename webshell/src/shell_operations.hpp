#pragma once
// The shell's own operations as the page calls them ("window.inner_size", "event.emit", ...): one table
// that declares each operation's arguments and runs it. Which of them a window may call is the
// permission set's business; what they act on is a ShellSurface, which the toolkit backend implements.
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "desktop_notification.hpp"
#include "webshell/app.hpp"

namespace webshell {

// The calling window and the app around it, as the shell operations need them.
class ShellSurface {
  public:
    virtual ~ShellSurface() = default;
    virtual Window& window() = 0;
    virtual const AppIdentity& identity() const = 0;
    virtual std::string title() = 0;
    virtual int scale_factor() = 0;
    virtual bool is_visible() = 0;
    virtual bool is_minimized() = 0;
    virtual bool is_focused() = 0;
    virtual std::vector<Monitor> monitors() = 0;
    virtual void close() = 0;
    virtual bool has_window(std::string_view label) = 0;
    // To the app's pages in the window labelled `label`, or in every window when none.
    virtual void emit(const std::optional<std::string>& label, std::string_view event,
                      const Json& payload) = 0;
    virtual Status open_url(std::string_view url) = 0;
    // Through the desktop's notification service; activating it opens the notification's target.
    virtual Status notify(const DesktopNotification& notification) = 0;
};

struct ShellOperation {
    std::string_view name;
    std::vector<ArgSpec> args;
    Result<Json> (*run)(ShellSurface& surface, const Json& args);
};

// Every operation, sorted by name.
std::span<const ShellOperation> shell_operations();
const ShellOperation* find_shell_operation(std::string_view name);

// Where a bridge call comes from.
struct CallSite {
    std::string_view window;                 // label of the calling window
    std::optional<std::string> page_origin;  // origin of the page in its top frame
};

using CommandTable = std::map<std::string, const Command*, std::less<>>;

// One bridge message, in the order that keeps the host away from undecoded input: size and token, then
// origin, window and permission, then the arguments (decoded and checked), then the command or operation.
// `observer` sees the name of every opened message before it is judged.
Result<Json> handle_bridge_message(std::string_view message, std::string_view token,
                                   const PermissionSet& permissions, const CommandTable& commands,
                                   const CallSite& site, App& app, ShellSurface& surface,
                                   const std::function<void(std::string_view)>& observer = {});

}  // namespace webshell
