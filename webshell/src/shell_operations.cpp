/*
 * Runs the page's bridge calls. A table lists the shell's own operations, each with its argument
 * specs and a function that runs it against a ShellSurface. handle_bridge_message routes each
 * message either to a host command or to one of these operations. It opens the message, judges the
 * call against the permission set, decodes the arguments and checks them against the chosen
 * target's specs, and only then runs it, turning thrown exceptions into errors. The table is built
 * once, sorted by name, and searched by binary search. Answers go back to the page as JSON.
 */
#include "shell_operations.hpp"

#include <algorithm>
#include <exception>

namespace webshell {
namespace {

// {"width": w, "height": h}, shared by window sizes, monitor sizes and work areas.
Json size_json(const PhysicalSize& s) {
    return Json{{"width", s.width}, {"height", s.height}};
}

// A missing monitor becomes JSON null, so current_monitor and primary_monitor answer null instead
// of failing when no monitor is known; keys are camelCase ("workArea", "scaleFactor").
Json monitor_json(const std::optional<Monitor>& m) {
    if (!m) return nullptr;
    return Json{{"name", m->name},
                {"position", {{"x", m->position.x}, {"y", m->position.y}}},
                {"size", size_json(m->size)},
                {"workArea",
                 {{"position", {{"x", m->work_area.position.x}, {"y", m->work_area.position.y}}},
                  {"size", size_json(m->work_area.size)}}},
                {"scaleFactor", m->scale_factor}};
}

// A result of the window API as the page receives it.
template <class T, class Convert>
Result<Json> answer(const Result<T>& r, Convert convert) {
    // An error passes through unchanged, and a value goes through `convert`, so one helper serves
    // sizes, positions, monitors and booleans.
    if (!r) return r.error();
    return convert(*r);
}

// Operations that only succeed or fail answer null on success.
Result<Json> done(const Status& st) {
    if (!st) return st.error();
    return Json(nullptr);
}

// Widths and heights from the page are clamped to 1..UINT32_MAX before narrowing, so 0 or -5
// becomes 1 and 5000000000 becomes 4294967295 instead of wrapping.
std::uint32_t at_least_one(long long v) {
    return static_cast<std::uint32_t>(std::clamp<long long>(v, 1, UINT32_MAX));
}

// Positions may be negative; values beyond int32 saturate, so -3000000000 becomes -2147483648.
std::int32_t clamp_i32(long long v) {
    return static_cast<std::int32_t>(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
}

using S = ShellSurface;
using A = ArgType;

// Sorted by name (find_shell_operation searches it).
const std::vector<ShellOperation>& table() {
    // Built on first use; a function-local static is initialised once, even with concurrent first
    // callers.
    static const std::vector<ShellOperation> ops = [] {
        std::vector<ShellOperation> t{
            {"app.identifier",
             {},
             [](S& s, const Json&) -> Result<Json> { return Json(s.identity().identifier); }},
            {"app.name",
             {},
             [](S& s, const Json&) -> Result<Json> { return Json(s.identity().product_name); }},
            {"app.version", {}, [](S& s, const Json&) -> Result<Json> { return Json(s.identity().version); }},
            {"event.emit",
             {{.key = "event", .type = A::String}, {.key = "payload", .type = A::Any, .optional = true}},
             [](S& s, const Json& a) -> Result<Json> {
                 // No label means every window; a missing payload is sent as null.
                 s.emit(std::nullopt, a["event"].get<std::string>(), a.value("payload", Json(nullptr)));
                 return Json(nullptr);
             }},
            {"event.emit_to",
             {{.key = "target", .type = A::String},
              {.key = "event", .type = A::String},
              {.key = "payload", .type = A::Any, .optional = true}},
             [](S& s, const Json& a) -> Result<Json> {
                 // An unknown label fails the call instead of the event going nowhere without a
                 // word.
                 auto target = a["target"].get<std::string>();
                 if (!s.has_window(target)) return Error{"no window labelled " + target};
                 s.emit(target, a["event"].get<std::string>(), a.value("payload", Json(nullptr)));
                 return Json(nullptr);
             }},
            // Listening happens in the page; the host only checks that the page may.
            {"event.listen",
             {{.key = "event", .type = A::String}},
             [](S&, const Json&) -> Result<Json> { return Json(nullptr); }},
            {"event.unlisten",
             {{.key = "event", .type = A::String}, {.key = "id", .type = A::Integer}},
             [](S&, const Json&) -> Result<Json> { return Json(nullptr); }},
            // A desktop notification for what needs a person while the user looks elsewhere; a
            // focused window has the page's own toast, so it gets none.
            {"notification.send",
             {{.key = "id", .type = A::String},
              {.key = "title", .type = A::String},
              {.key = "body", .type = A::String, .optional = true},
              {.key = "target", .type = A::String},
              {.key = "actionLabel", .type = A::String, .optional = true}},
             [](S& s, const Json& a) -> Result<Json> {
                 // The arguments are read into a notification first, so malformed input fails even
                 // when the window is focused and nothing would be shown.
                 auto notification = read_desktop_notification(a);
                 if (!notification) return notification.error();
                 // A focused window that is not minimized answers shown false with the reason; a
                 // minimized window gets the notification even if it reports focus.
                 if (s.is_focused() && !s.is_minimized())
                     return Json{{"shown", false}, {"reason", "focused"}};
                 if (auto st = s.notify(*notification); !st) return st.error();
                 return Json{{"shown", true}};
             }},
            {"opener.open",
             {{.key = "url", .type = A::String}},
             [](S& s, const Json& a) { return done(s.open_url(a["url"].get<std::string>())); }},
            {"window.available_monitors",
             {},
             [](S& s, const Json&) -> Result<Json> {
                 // Each monitor goes through monitor_json; no monitors gives [].
                 Json list = Json::array();
                 for (const auto& m : s.monitors()) list.push_back(monitor_json(m));
                 return list;
             }},
            {"window.close",
             {},
             [](S& s, const Json&) -> Result<Json> {
                 // Close is only requested; null is answered at once, and nothing about the close
                 // itself comes back.
                 s.close();
                 return Json(nullptr);
             }},
            {"window.current_monitor",
             {},
             [](S& s, const Json&) { return answer(s.window().current_monitor(), monitor_json); }},
            {"window.inner_size",
             {},
             [](S& s, const Json&) { return answer(s.window().inner_size(), size_json); }},
            {"window.is_focused", {}, [](S& s, const Json&) -> Result<Json> { return Json(s.is_focused()); }},
            {"window.is_fullscreen",
             {},
             [](S& s, const Json&) {
                 return answer(s.window().is_fullscreen(), [](bool b) { return Json(b); });
             }},
            {"window.is_maximized",
             {},
             [](S& s, const Json&) {
                 return answer(s.window().is_maximized(), [](bool b) { return Json(b); });
             }},
            {"window.is_minimized",
             {},
             [](S& s, const Json&) -> Result<Json> { return Json(s.is_minimized()); }},
            {"window.is_visible", {}, [](S& s, const Json&) -> Result<Json> { return Json(s.is_visible()); }},
            {"window.label", {}, [](S& s, const Json&) -> Result<Json> { return Json(s.window().label()); }},
            {"window.outer_position",
             {},
             [](S& s, const Json&) {
                 return answer(s.window().outer_position(), [](const PhysicalPosition& p) {
                     return Json{{"x", p.x}, {"y", p.y}};
                 });
             }},
            {"window.outer_size",
             {},
             [](S& s, const Json&) { return answer(s.window().outer_size(), size_json); }},
            {"window.primary_monitor",
             {},
             [](S& s, const Json&) { return answer(s.window().primary_monitor(), monitor_json); }},
            {"window.scale_factor",
             {},
             [](S& s, const Json&) -> Result<Json> { return Json(s.scale_factor()); }},
            {"window.set_position",
             {{.key = "x", .type = A::Integer}, {.key = "y", .type = A::Integer}},
             [](S& s, const Json& a) {
                 // Both coordinates go through clamp_i32, so out-of-range numbers move the window
                 // to the int32 limit rather than failing.
                 return done(s.window().set_position(
                     {clamp_i32(a["x"].get<long long>()), clamp_i32(a["y"].get<long long>())}));
             }},
            {"window.set_size",
             {{.key = "width", .type = A::Integer}, {.key = "height", .type = A::Integer}},
             [](S& s, const Json& a) {
                 return done(s.window().set_size({at_least_one(a["width"].get<long long>()),
                                                  at_least_one(a["height"].get<long long>())}));
             }},
            {"window.show", {}, [](S& s, const Json&) { return done(s.window().show()); }},
            {"window.title", {}, [](S& s, const Json&) -> Result<Json> { return Json(s.title()); }},
        };
        // Sorting here lets the list above stay in any order, provided names are unique;
        // find_shell_operation's lower_bound depends on this order.
        std::sort(t.begin(), t.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
        return t;
    }();
    return ops;
}

}  // namespace

std::span<const ShellOperation> shell_operations() {
    return table();
}

// Binary search by exact, case-sensitive name; nullptr for a name not in the table.
const ShellOperation* find_shell_operation(std::string_view name) {
    const auto& ops = table();
    auto it = std::lower_bound(ops.begin(), ops.end(), name,
                               [](const auto& op, std::string_view n) { return op.name < n; });
    return it != ops.end() && it->name == name ? &*it : nullptr;
}

Result<Json> handle_bridge_message(std::string_view message, std::string_view token,
                                   const PermissionSet& permissions, const CommandTable& commands,
                                   const CallSite& site, App& app, ShellSurface& surface,
                                   const std::function<void(std::string_view)>& observer) {
    // The message is opened and its token checked before anything else; if this fails, the
    // observer never sees a name.
    auto opened = open_bridge_message(message, token);
    if (!opened) return opened.error();
    const std::string& name = opened->command;
    // The observer sees the name even for calls that are refused below.
    if (observer) observer(name);

    // A host command shadows a shell operation of the same name: the operation table is searched
    // only when no command matches.
    auto command = commands.find(name);
    const ShellOperation* operation = command == commands.end() ? find_shell_operation(name) : nullptr;
    CallTarget target = command != commands.end() ? CallTarget::HostCommand
                        : operation != nullptr    ? CallTarget::ShellOperation
                                                  : CallTarget::Unknown;
    std::optional<std::string_view> origin;
    if (site.page_origin) origin = *site.page_origin;
    // Unknown names still go to judge_call with CallTarget::Unknown; nothing after this line runs
    // unless the verdict is Allowed.
    if (auto verdict = judge_call(permissions, site.window, origin, name, target);
        verdict != CallVerdict::Allowed) {
        return Error{verdict_message(verdict, site.window, name)};
    }

    // Arguments are decoded only once the call is allowed, then checked against the specs of the
    // target picked above. The handlers in the table read required keys with get<> and do no
    // checks of their own.
    auto args = decode_args(name, opened->args);
    if (!args) return args.error();
    const std::vector<ArgSpec>& expected =
        target == CallTarget::HostCommand ? command->second->args : operation->args;
    if (auto st = check_args(name, expected, *args); !st) return st.error();
    // An exception from a handler, a JSON type error for one, comes back as an error naming the
    // command instead of propagating to the caller.
    try {
        if (target == CallTarget::HostCommand) return command->second->handler(app, *args);
        return operation->run(surface, *args);
    } catch (const std::exception& e) {
        return Error{"command " + name + " failed: " + e.what()};
    }
}

}  // namespace webshell
