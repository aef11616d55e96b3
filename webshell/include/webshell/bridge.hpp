#pragma once
// The command bridge without the web view: argument checking, the permission set and origins.
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "webshell/window.hpp"

namespace webshell {

// Ordered: keys reach the page in the order the host wrote them.
using Json = nlohmann::ordered_json;

enum class ArgType { String, Integer, Number, Boolean, Array, StringArray, Object, Any };

struct ArgSpec {
    std::string key;
    ArgType type = ArgType::Any;
    bool optional = false;  // may be absent
    bool nullable = false;  // may be null
};

// Checks the arguments of a call against the command's declared ones before the command runs.
// Keys that are not declared are ignored.
Status check_args(std::string_view command, const std::vector<ArgSpec>& expected_args, const Json& args);

// "scheme://host[:port]" with scheme and host in lower case and default ports left out; none for
// URIs without a host (about:, data:, file:) or that do not parse.
std::optional<std::string> origin_of(std::string_view uri);

// Which shell operations each window may call. Host commands are allowed in every window that has
// an entry here; a page of any origin other than the app's may call nothing.
struct PermissionSet {
    std::string app_origin;
    std::map<std::string, std::set<std::string>, std::less<>> operations_by_window;

    bool window_known(std::string_view window) const;
    bool allows_operation(std::string_view window, std::string_view operation) const;
};

// What a call may do, in the order the bridge decides it.
enum class CallVerdict { Allowed, ForeignOrigin, UnknownWindow, UnknownCommand, NotPermitted };

CallVerdict judge_call(const PermissionSet& permissions, std::string_view window,
                       std::optional<std::string_view> page_origin, std::string_view command,
                       bool is_host_command, bool is_shell_operation);

std::string verdict_message(CallVerdict verdict, std::string_view window, std::string_view command);

}  // namespace webshell
