// Settings of the sandbox server, from the command line and the environment.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "expected.h"

namespace sandbox {

// Used when ORVANE_SANDBOX_DEMO_PASSWORD is not set. Documented in the README; demo data only.
inline constexpr const char* DEFAULT_DEMO_PASSWORD = "orvane-demo";

struct Settings {
    std::string host = "127.0.0.1";
    int port = 4200;
    std::string data_dir;             // database, signing key and uploads
    int64_t access_token_ttl = 3600;  // seconds
    int64_t refresh_token_ttl = 30LL * 24 * 3600;
    bool sso_deep_link = false;
    bool webhook_test_mode = false;  // webhooks may also use http to localhost / 127.0.0.1 (local receivers)
                                     // // end SSO in orvane-monetization://sso/result?... instead of returnTo
    std::string public_url;  // how clients reach us; used in avatar URLs. Default http://localhost:PORT
    int threads = 64;        // SSE streams and keep-alive connections each hold a worker
    std::string demo_password = DEFAULT_DEMO_PASSWORD;
    std::vector<std::string> allowed_origins = {"orvane://localhost", "http://localhost:5114",
                                                "http://127.0.0.1:5114"};
};

struct HandoffArgs {
    std::string company;
    std::string user;
    std::string data_dir;
};

struct Command {
    enum class Kind { Serve, HandoffTicket, Help } kind = Kind::Serve;
    Settings settings;
    HandoffArgs handoff;
};

// Parses argv (without the program name). `env` looks up environment variables (injectable for
// tests). Bad input is an error that says what is wrong.
Expected<Command> parse_command(const std::vector<std::string>& args,
                                const std::function<std::optional<std::string>(const std::string&)>& env);

std::string default_data_dir(const std::function<std::optional<std::string>(const std::string&)>& env);
std::string usage_text();

}  // namespace sandbox
