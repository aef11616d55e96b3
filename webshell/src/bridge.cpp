/*
 * Decides whether a call from the page may reach the host and prepares its arguments. A raw
 * message is size-checked and its token compared, then only the command name is decoded while the
 * arguments stay as text. judge_call settles origin, window and permission; after that the
 * arguments are meant to be depth-checked, parsed and checked against the command's declared keys
 * and types. Tokens come from the kernel's random source and origins from the URL library.
 */
#include "webshell/bridge.hpp"

#include <orvane/url/url.hpp>

#include <sys/random.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace webshell {
namespace {

// Phrases for the "must be …" errors; the return after the switch covers a value outside the enum.
std::string_view type_name(ArgType type) {
    switch (type) {
        case ArgType::String:
            return "a string";
        case ArgType::Integer:
            return "an integer";
        case ArgType::Number:
            return "a number";
        case ArgType::Boolean:
            return "a boolean";
        case ArgType::Array:
            return "an array";
        case ArgType::StringArray:
            return "an array of strings";
        case ArgType::Object:
            return "an object";
        case ArgType::Any:
            return "any value";
    }
    return "any value";
}

// Whether a number is a whole number that fits a signed 64-bit integer. JavaScript sends every number as a
// double, and JSON.stringify writes large ones in exponent form, which parses as a float here.
bool is_integer(const Json& value) {
    // A value parsed as unsigned counts only up to INT64_MAX, so 9223372036854775808 is refused.
    if (value.is_number_unsigned())
        return value.get<std::uint64_t>() <= static_cast<std::uint64_t>(INT64_MAX);
    if (value.is_number_integer()) return true;
    if (!value.is_number_float()) return false;
    // Both bounds, -2^63 inclusive and 2^63 exclusive, are exact doubles; 3.0 passes, while 3.5
    // and 1e19 fail.
    double d = value.get<double>();
    // The range test comes first: converting a double outside it is undefined.
    return std::isfinite(d) && d >= -9223372036854775808.0 && d < 9223372036854775808.0 && std::trunc(d) == d;
}

// A number that is whole but does not fit, as opposed to one with a fraction.
bool is_out_of_range(const Json& value) {
    // Separates the failures of is_integer: 1e19 or infinity is out of range, while 3.5 is not and
    // gets the plain type error instead.
    if (value.is_number_unsigned()) return value.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX);
    if (!value.is_number_float()) return false;
    double d = value.get<double>();
    return !std::isfinite(d) ||
           (std::trunc(d) == d && (d < -9223372036854775808.0 || d >= 9223372036854775808.0));
}

bool has_type(const Json& value, ArgType type) {
    switch (type) {
        case ArgType::String:
            return value.is_string();
        case ArgType::Integer:
            return is_integer(value);
        case ArgType::Number:
            return value.is_number();
        case ArgType::Boolean:
            return value.is_boolean();
        case ArgType::Array:
            return value.is_array();
        case ArgType::StringArray:
            if (!value.is_array()) return false;
            for (const auto& item : value) {
                if (!item.is_string()) return false;
            }
            return true;
        case ArgType::Object:
            return value.is_object();
        case ArgType::Any:
            return true;
    }
    return false;
}

}  // namespace

// Walks the declared keys in order and stops at the first failure, so one problem is reported per
// call.
Status check_args(std::string_view command, const std::vector<ArgSpec>& expected_args, const Json& args) {
    if (!args.is_object()) {
        return Error{"invalid args for command " + std::string(command) +
                     ": expected an object of named arguments"};
    }
    for (const auto& arg : expected_args) {
        auto found = args.find(arg.key);
        if (found == args.end()) {
            if (arg.optional) continue;
            return Error{"invalid args for command " + std::string(command) + ": missing required key " +
                         arg.key};
        }
        // Null is settled before any type test, and Any takes null even when the key is not marked
        // nullable.
        if (found->is_null()) {
            if (arg.nullable || arg.type == ArgType::Any) continue;
            return Error{"invalid args for command " + std::string(command) + ": key " + arg.key +
                         " must be " + std::string(type_name(arg.type)) + ", not null"};
        }
        // Runs before has_type so that a whole number too large for 64 bits is reported as out of
        // range, not as "must be an integer".
        if (arg.type == ArgType::Integer && is_out_of_range(*found)) {
            return Error{"invalid args for command " + std::string(command) + ": key " + arg.key +
                         " is out of range for a 64-bit integer"};
        }
        if (!has_type(*found, arg.type)) {
            return Error{"invalid args for command " + std::string(command) + ": key " + arg.key +
                         " must be " + std::string(type_name(arg.type))};
        }
    }
    return ok();
}

namespace {

// Whether JSON text nests arrays and objects at most `limit` deep. A linear scan with no recursion, so it
// is safe on any input; malformed text is left for the parser to refuse.
bool nesting_within(std::string_view text, std::size_t limit) {
    // Counts open brackets outside strings; a closer at depth zero is ignored, leaving malformed
    // text to the parser.
    std::size_t depth = 0;
    bool in_string = false;
    bool escaped = false;
    for (char c : text) {
        if (in_string) {
            // The character after a backslash is skipped, so an escaped quote does not end the
            // string.
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                in_string = false;
            }
            continue;
        }
        if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            // With a limit of 32, the 33rd nested opener fails at once; "[[1]]" is depth 2.
            if (++depth > limit) return false;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return true;
}

// Compares without an early exit, so the time taken says nothing about how much of the token matched.
bool same_secret(std::string_view a, std::string_view b) {
    // Only a length difference returns early; equal-length inputs are compared in full by OR-ing
    // the XOR of every byte pair.
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

constexpr std::string_view kRefusedMessage = "bridge message refused: the page's origin may not use the host";

}  // namespace

Result<BridgeMessage> open_bridge_message(std::string_view message, std::string_view token) {
    // Tested before any scan; the limit is 1048576 bytes, shown in MiB by the shift of 20.
    if (message.size() > kMaxBridgeMessageBytes) {
        return Error{"bridge message refused: larger than " + std::to_string(kMaxBridgeMessageBytes >> 20) +
                     " MiB"};
    }
    auto token_end = message.find('\n');
    // An empty token refuses every message, and a missing separator gets the same text as a wrong
    // token, so the reply does not tell which failed.
    if (token.empty() || token_end == std::string_view::npos ||
        !same_secret(message.substr(0, token_end), token)) {
        return Error{std::string(kRefusedMessage)};
    }
    auto rest = message.substr(token_end + 1);
    auto command_end = rest.find('\n');
    if (command_end == std::string_view::npos) return Error{"malformed bridge message"};
    // The name is JSON text, so it may hold escapes; a message of token, line feed, "\"ping\"",
    // line feed, "{}" gives command ping and args "{}".
    Json command = Json::parse(rest.substr(0, command_end), nullptr, false);
    if (command.is_discarded() || !command.is_string()) return Error{"malformed bridge message"};
    // `args` points into `message`, so the caller must keep the message alive until the arguments
    // are decoded.
    return BridgeMessage{command.get<std::string>(), rest.substr(command_end + 1)};
}

Result<Json> decode_args(std::string_view command, std::string_view args_text) {
    auto invalid = [&](std::string_view why) {
        return Error{"invalid args for command " + std::string(command) + ": " + std::string(why)};
    };
    // Text of only spaces, tabs and line breaks means no arguments, as does a literal null below.
    if (args_text.find_first_not_of(" \t\r\n") == std::string_view::npos) return Json::object();
    // The depth scan runs before parsing, so deeply nested text never reaches the parser.
    if (!nesting_within(args_text, kMaxArgsDepth)) {
        return invalid("nested deeper than " + std::to_string(kMaxArgsDepth) + " levels");
    }
    Json args = Json::parse(args_text, nullptr, false);
    if (args.is_discarded()) return invalid("not valid JSON");
    if (args.is_null()) return Json::object();
    if (!args.is_object()) return invalid("expected an object of named arguments");
    return args;
}

// 24 random bytes written as 48 lowercase hex characters, two per byte with the high nibble first.
Result<std::string> new_bridge_token() {
    unsigned char bytes[24];
    std::size_t got = 0;
    // getrandom may return fewer bytes than asked or be interrupted by a signal; the loop retries
    // EINTR and carries on after a short read until all 24 are filled.
    while (got < sizeof bytes) {
        ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
            return Error{std::string("no random bytes for the bridge token: ") + std::strerror(errno)};
        got += static_cast<std::size_t>(n);
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string token;
    for (unsigned char b : bytes) {
        token.push_back(kHex[b >> 4]);
        token.push_back(kHex[b & 15]);
    }
    return token;
}

std::optional<std::string> origin_of(std::string_view uri) {
    auto parsed = orvane::url::parse(uri);
    if (!parsed) return std::nullopt;
    return parsed->origin();
}

bool PermissionSet::window_known(std::string_view window) const {
    return operations_by_window.find(window) != operations_by_window.end();
}

bool PermissionSet::allows_operation(std::string_view window, std::string_view operation) const {
    auto found = operations_by_window.find(window);
    // The operation is copied into a std::string because the inner set has no transparent
    // comparator.
    return found != operations_by_window.end() && found->second.count(std::string(operation)) != 0;
}

// Tests run in the order of CallVerdict. A host command from the app's origin in a known window is
// allowed even when that window's operation set is empty; a shell operation also needs its name in
// the set. An absent origin always counts as foreign.
CallVerdict judge_call(const PermissionSet& permissions, std::string_view window,
                       std::optional<std::string_view> page_origin, std::string_view command,
                       CallTarget target) {
    if (!page_origin || *page_origin != permissions.app_origin) return CallVerdict::ForeignOrigin;
    if (!permissions.window_known(window)) return CallVerdict::UnknownWindow;
    if (target == CallTarget::HostCommand) return CallVerdict::Allowed;
    if (target == CallTarget::Unknown) return CallVerdict::UnknownCommand;
    return permissions.allows_operation(window, command) ? CallVerdict::Allowed : CallVerdict::NotPermitted;
}

// Allowed yields the empty string; the ForeignOrigin text repeats the refusal of
// open_bridge_message after the command name.
std::string verdict_message(CallVerdict verdict, std::string_view window, std::string_view command) {
    switch (verdict) {
        case CallVerdict::Allowed:
            return {};
        case CallVerdict::ForeignOrigin:
            return "command " + std::string(command) + " refused: the page's origin may not use the host";
        case CallVerdict::UnknownWindow:
            return "command " + std::string(command) + " refused: window " + std::string(window) +
                   " has no permissions";
        case CallVerdict::UnknownCommand:
            return "command " + std::string(command) + " not found";
        case CallVerdict::NotPermitted:
            return std::string(command) + " not allowed on window " + std::string(window);
    }
    return "refused";
}

}  // namespace webshell
