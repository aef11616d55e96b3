/*
 * Turns the argument list and environment lookups into a Command. parse_command picks the
 * subcommand from the first word, then walks the remaining flags, storing their values in the
 * Settings or the HandoffArgs and stopping at the first error. A flag that belongs to the other
 * subcommand falls through to the unknown-argument error. After the loop it fills in the data
 * directory when none was given, applies the demo password from the environment, and checks that a
 * handoff ticket names both a company and a user.
 */
#include "config.h"

#include <charconv>

namespace sandbox {
namespace {

// Accepts only text that is wholly a base-10 integer within lo..hi inclusive, and leaves out
// untouched on any failure; "80x", "" and "70000" with hi 65535 all return false.
bool parse_int(const std::string& text, int64_t lo, int64_t hi, int64_t& out) {
    int64_t value = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // ptr must reach the end, so trailing characters are refused; a value too large for int64_t
    // comes back as an error code instead of wrapping.
    if (ec != std::errc() || ptr != text.data() + text.size() || value < lo || value > hi) return false;
    out = value;
    return true;
}

}  // namespace

// Picks by priority: a non-empty XDG_DATA_HOME, then a share directory under a non-empty HOME,
// then a directory relative to the working directory. An empty variable counts as unset, so
// HOME="" falls through to the relative path.
std::string default_data_dir(const std::function<std::optional<std::string>(const std::string&)>& env) {
    if (auto xdg = env("XDG_DATA_HOME"); xdg && !xdg->empty()) return *xdg + "/orvane-platform-sandbox";
    if (auto home = env("HOME"); home && !home->empty())
        return *home + "/.local/share/orvane-platform-sandbox";
    return "./orvane-platform-sandbox-data";
}

std::string usage_text() {
    return "usage: orvane-platform-sandbox [serve] [--host H] [--port N] [--data-dir D]\n"
           "           [--access-token-ttl SECONDS] [--refresh-token-ttl SECONDS] [--sso-deep-link]\n"
           "           [--public-url URL] [--threads N] [--webhook-test-mode]\n"
           "       orvane-platform-sandbox handoff-ticket --company C --user U [--data-dir D]\n"
           "environment: ORVANE_SANDBOX_DEMO_PASSWORD (demo accounts' password, default \"" +
           std::string(DEFAULT_DEMO_PASSWORD) + "\")\n";
}

Expected<Command> parse_command(const std::vector<std::string>& args,
                                const std::function<std::optional<std::string>(const std::string&)>& env) {
    Command cmd;
    size_t i = 0;
    // Without a subcommand word, parsing starts at index 0 and the kind stays Serve, so bare flags
    // mean serve.
    if (!args.empty() && args[0] == "handoff-ticket") {
        cmd.kind = Command::Kind::HandoffTicket;
        i = 1;
    } else if (!args.empty() && args[0] == "serve") {
        i = 1;
    }
    // Reads the next argument as the flag's value by advancing the shared index i, so the loop's
    // ++i then steps past it. Returns an error text when the flag is the last argument, and an
    // empty string on success.
    auto value = [&](const std::string& flag, std::string& out) -> std::string {
        if (i + 1 >= args.size()) return flag + " needs a value";
        out = args[++i];
        return "";
    };
    bool port_given = false;
    for (; i < args.size(); ++i) {
        const std::string& a = args[i];
        std::string v;
        std::string err;
        // Help returns as soon as it is seen, so later arguments are never checked; earlier ones
        // have already been validated.
        if (a == "-h" || a == "--help") {
            cmd.kind = Command::Kind::Help;
            return cmd;
        } else if (a == "--data-dir") {
            err = value(a, v);
            cmd.settings.data_dir = v;
            cmd.handoff.data_dir = v;
        } else if (cmd.kind == Command::Kind::HandoffTicket && a == "--company") {
            err = value(a, cmd.handoff.company);
        } else if (cmd.kind == Command::Kind::HandoffTicket && a == "--user") {
            err = value(a, cmd.handoff.user);
        } else if (cmd.kind == Command::Kind::Serve && a == "--host") {
            err = value(a, cmd.settings.host);
        } else if (cmd.kind == Command::Kind::Serve && a == "--port") {
            int64_t n = 0;
            err = value(a, v);
            // The range check runs only when a value was read, so a trailing --port reports "needs
            // a value" instead. Port 0 passes.
            if (err.empty() && !parse_int(v, 0, 65535, n)) err = "--port must be 0..65535";
            cmd.settings.port = static_cast<int>(n);
            port_given = true;
        } else if (cmd.kind == Command::Kind::Serve && a == "--access-token-ttl") {
            err = value(a, v);
            // The upper bound is 366 days: 366 * 24 * 3600 = 31622400 seconds, which matches the
            // message.
            if (err.empty() && !parse_int(v, 1, 366LL * 24 * 3600, cmd.settings.access_token_ttl))
                err = "--access-token-ttl must be 1..31622400 seconds";
        } else if (cmd.kind == Command::Kind::Serve && a == "--refresh-token-ttl") {
            err = value(a, v);
            if (err.empty() && !parse_int(v, 1, 366LL * 24 * 3600, cmd.settings.refresh_token_ttl))
                err = "--refresh-token-ttl must be 1..31622400 seconds";
        } else if (cmd.kind == Command::Kind::Serve && a == "--threads") {
            int64_t n = 0;
            err = value(a, v);
            if (err.empty() && !parse_int(v, 2, 1024, n)) err = "--threads must be 2..1024";
            cmd.settings.threads = static_cast<int>(n);
        } else if (cmd.kind == Command::Kind::Serve && a == "--sso-deep-link") {
            cmd.settings.sso_deep_link = true;
        } else if (cmd.kind == Command::Kind::Serve && a == "--webhook-test-mode") {
            cmd.settings.webhook_test_mode = true;
        } else if (cmd.kind == Command::Kind::Serve && a == "--public-url") {
            err = value(a, cmd.settings.public_url);
            while (!cmd.settings.public_url.empty() && cmd.settings.public_url.back() == '/')
                cmd.settings.public_url.pop_back();
        } else {
            err = "unknown argument: " + a;
        }
        // The first bad argument ends the parse.
        if (!err.empty()) return Error{err};
    }
    (void)port_given;
    // Filled in after the loop so an explicit --data-dir always wins; env is consulted only when
    // none was given.
    if (cmd.settings.data_dir.empty()) {
        cmd.settings.data_dir = default_data_dir(env);
        cmd.handoff.data_dir = cmd.settings.data_dir;
    }
    // An unset or empty variable keeps the default from Settings.
    if (auto pw = env("ORVANE_SANDBOX_DEMO_PASSWORD"); pw && !pw->empty()) cmd.settings.demo_password = *pw;
    // Checked after every flag has been read, because --company and --user may come in any order.
    if (cmd.kind == Command::Kind::HandoffTicket && (cmd.handoff.company.empty() || cmd.handoff.user.empty()))
        return Error{"handoff-ticket needs --company and --user"};
    return cmd;
}

}  // namespace sandbox
