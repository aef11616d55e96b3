#include "webshell/bridge.hpp"

#include <cctype>
#include <limits>

namespace webshell {
namespace {

std::string_view type_name(ArgType type) {
    switch (type) {
        case ArgType::String: return "a string";
        case ArgType::Integer: return "an integer";
        case ArgType::Number: return "a number";
        case ArgType::Boolean: return "a boolean";
        case ArgType::Array: return "an array";
        case ArgType::StringArray: return "an array of strings";
        case ArgType::Object: return "an object";
        case ArgType::Any: return "any value";
    }
    return "any value";
}

bool is_integer(const Json& value) {
    if (value.is_number_integer()) return true;
    // JavaScript sends every number as a double; accept those with no fractional part that fit.
    if (!value.is_number_float()) return false;
    double d = value.get<double>();
    return d == static_cast<double>(static_cast<long long>(d)) && d >= -9.2e18 && d <= 9.2e18;
}

bool has_type(const Json& value, ArgType type) {
    switch (type) {
        case ArgType::String: return value.is_string();
        case ArgType::Integer: return is_integer(value);
        case ArgType::Number: return value.is_number();
        case ArgType::Boolean: return value.is_boolean();
        case ArgType::Array: return value.is_array();
        case ArgType::StringArray:
            if (!value.is_array()) return false;
            for (const auto& item : value) {
                if (!item.is_string()) return false;
            }
            return true;
        case ArgType::Object: return value.is_object();
        case ArgType::Any: return true;
    }
    return false;
}

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

Status check_args(std::string_view command, const std::vector<ArgSpec>& expected_args, const Json& args) {
    if (!args.is_object()) {
        return Error{"invalid args for command " + std::string(command) + ": expected an object of named arguments"};
    }
    for (const auto& arg : expected_args) {
        auto found = args.find(arg.key);
        if (found == args.end()) {
            if (arg.optional) continue;
            return Error{"invalid args for command " + std::string(command) + ": missing required key " + arg.key};
        }
        if (found->is_null()) {
            if (arg.nullable || arg.type == ArgType::Any) continue;
            return Error{"invalid args for command " + std::string(command) + ": key " + arg.key + " must be " +
                         std::string(type_name(arg.type)) + ", not null"};
        }
        if (!has_type(*found, arg.type)) {
            return Error{"invalid args for command " + std::string(command) + ": key " + arg.key + " must be " +
                         std::string(type_name(arg.type))};
        }
    }
    return ok();
}

std::optional<std::string> origin_of(std::string_view uri) {
    auto colon = uri.find(':');
    if (colon == std::string_view::npos || colon == 0) return std::nullopt;
    std::string scheme = lower(uri.substr(0, colon));
    for (char c : scheme) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return std::nullopt;
    }
    if (!std::isalpha(static_cast<unsigned char>(scheme[0]))) return std::nullopt;
    auto rest = uri.substr(colon + 1);
    if (rest.substr(0, 2) != "//") return std::nullopt;
    rest.remove_prefix(2);
    auto end = rest.find_first_of("/?#");
    auto authority = rest.substr(0, end);
    // Credentials never belong to the origin; a '@' may only come before the host.
    if (auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
    if (authority.empty()) return std::nullopt;
    std::string host;
    std::string port;
    if (authority.front() == '[') {
        auto close = authority.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        host = lower(authority.substr(0, close + 1));
        auto after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':') return std::nullopt;
            port = std::string(after.substr(1));
        }
    } else {
        auto pc = authority.rfind(':');
        host = lower(authority.substr(0, pc));
        if (pc != std::string_view::npos) port = std::string(authority.substr(pc + 1));
    }
    if (host.empty()) return std::nullopt;
    // Only what a host name or an IPv6 literal may hold; anything else is no origin at all.
    bool bracketed = host.front() == '[';
    for (std::size_t i = 0; i < host.size(); ++i) {
        auto c = static_cast<unsigned char>(host[i]);
        bool ok = bracketed ? (std::isxdigit(c) || c == ':' || c == '.' || (i == 0 && c == '[') ||
                               (i + 1 == host.size() && c == ']'))
                            : (std::isalnum(c) || std::string_view("-._~%!$&'()*+,;=").find(static_cast<char>(c)) !=
                                                      std::string_view::npos);
        if (!ok) return std::nullopt;
    }
    for (char c : port) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    }
    if (port.size() > 5) return std::nullopt;
    while (port.size() > 1 && port.front() == '0') port.erase(0, 1);
    if ((scheme == "http" && port == "80") || (scheme == "https" && port == "443")) port.clear();
    std::string origin = scheme + "://" + host;
    if (!port.empty()) origin += ":" + port;
    return origin;
}

bool PermissionSet::window_known(std::string_view window) const {
    return operations_by_window.find(window) != operations_by_window.end();
}

bool PermissionSet::allows_operation(std::string_view window, std::string_view operation) const {
    auto found = operations_by_window.find(window);
    return found != operations_by_window.end() && found->second.count(std::string(operation)) != 0;
}

CallVerdict judge_call(const PermissionSet& permissions, std::string_view window,
                       std::optional<std::string_view> page_origin, std::string_view command,
                       bool is_host_command, bool is_shell_operation) {
    if (!page_origin || *page_origin != permissions.app_origin) return CallVerdict::ForeignOrigin;
    if (!permissions.window_known(window)) return CallVerdict::UnknownWindow;
    if (is_host_command) return CallVerdict::Allowed;
    if (!is_shell_operation) return CallVerdict::UnknownCommand;
    return permissions.allows_operation(window, command) ? CallVerdict::Allowed : CallVerdict::NotPermitted;
}

std::string verdict_message(CallVerdict verdict, std::string_view window, std::string_view command) {
    switch (verdict) {
        case CallVerdict::Allowed: return {};
        case CallVerdict::ForeignOrigin: return "command " + std::string(command) + " refused: the page's origin may not use the host";
        case CallVerdict::UnknownWindow: return "command " + std::string(command) + " refused: window " + std::string(window) + " has no permissions";
        case CallVerdict::UnknownCommand: return "command " + std::string(command) + " not found";
        case CallVerdict::NotPermitted: return std::string(command) + " not allowed on window " + std::string(window);
    }
    return "refused";
}

}  // namespace webshell
