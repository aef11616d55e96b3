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
// Keys that are not declared are ignored. Integers are signed 64-bit; a number outside that range is
// refused, never converted.
Status check_args(std::string_view command, const std::vector<ArgSpec>& expected_args, const Json& args);

// Limits on one bridge message. A larger message is refused before anything of it is decoded; deeper
// arguments are refused before they are parsed.
inline constexpr std::size_t kMaxBridgeMessageBytes = std::size_t{1} << 20;
inline constexpr std::size_t kMaxArgsDepth = 32;

// One bridge message as the page's script sends it: the bridge token, a line feed, the command name as
// a JSON string, a line feed, then the arguments as JSON text.
struct BridgeMessage {
    std::string command;
    std::string_view args;  // not decoded yet; points into the message
};

// Splits a message and checks its size and its token, the per-process secret that only the script in the
// app's top frame holds (other frames, of any origin, can reach the message channel but not the token).
// The arguments are left undecoded: decode them only once the call is allowed.
Result<BridgeMessage> open_bridge_message(std::string_view message, std::string_view token);

// The arguments of an allowed call as an object (empty text means none), refused when nested deeper
// than kMaxArgsDepth or malformed.
Result<Json> decode_args(std::string_view command, std::string_view args_text);

// A fresh random bridge token (hex).
Result<std::string> new_bridge_token();

// The origin of a page's address by the URL library (orvane::url::Url::origin): "scheme://host[:port]"
// with default ports left out; none for addresses without a host (about:, data:, file:) or that do not
// parse as a URL.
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

// What a call's name turned out to be.
enum class CallTarget { HostCommand, ShellOperation, Unknown };

CallVerdict judge_call(const PermissionSet& permissions, std::string_view window,
                       std::optional<std::string_view> page_origin, std::string_view command,
                       CallTarget target);

std::string verdict_message(CallVerdict verdict, std::string_view window, std::string_view command);

}  // namespace webshell
