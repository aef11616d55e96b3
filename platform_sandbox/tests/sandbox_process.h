// Runs the real sandbox binary on a free port with a private data directory, for contract tests.
#pragma once

#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/types.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace sandbox_test {

using nlohmann::json;

class SandboxProcess {
  public:
    explicit SandboxProcess(std::vector<std::string> extra_args = {});
    ~SandboxProcess();
    SandboxProcess(const SandboxProcess&) = delete;
    SandboxProcess& operator=(const SandboxProcess&) = delete;

    int port() const { return port_; }
    const std::string& data_dir() const { return data_dir_; }
    std::string origin() const { return "http://127.0.0.1:" + std::to_string(port_); }
    httplib::Client client() const;

  private:
    pid_t pid_ = -1;
    int port_ = 0;
    std::string data_dir_;
};

// The one server most tests share; started on first use, stopped at exit.
SandboxProcess& shared_sandbox();

struct Reply {
    int status = 0;
    json body;         // parsed JSON (null when the body is empty or not JSON)
    std::string text;  // raw body
    httplib::Headers headers;
};

// What a test reads of an answer.
Reply reply_of(const httplib::Response& res);

Reply call(httplib::Client& cli, const std::string& method, const std::string& path,
           const std::string& token = "", const json* body = nullptr, const httplib::Headers& extra = {});
// Like call, with `text` as the JSON body as it is (it need not be valid JSON).
Reply call_text(httplib::Client& cli, const std::string& method, const std::string& path,
                const std::string& token, const std::string& text);
inline Reply get(httplib::Client& cli, const std::string& path, const std::string& token = "") {
    return call(cli, "GET", path, token);
}
inline Reply post(httplib::Client& cli, const std::string& path, const json& body,
                  const std::string& token = "") {
    return call(cli, "POST", path, token, &body);
}

inline Reply patch(httplib::Client& cli, const std::string& path, const json& body,
                   const std::string& token) {
    return call(cli, "PATCH", path, token, &body);
}
inline Reply put(httplib::Client& cli, const std::string& path, const json& body, const std::string& token) {
    return call(cli, "PUT", path, token, &body);
}

// Signs in a demo account (password from the default setting) and answers the token set.
json login(httplib::Client& cli, const std::string& company, const std::string& user);
std::string token_of(httplib::Client& cli, const std::string& company, const std::string& user);
// Payload of a signed token.
json claims_of(const std::string& token);
// Back to the seeded data.
void reset(httplib::Client& cli);

inline const std::string API = "/api/v1";

// A plain TCP socket to `port` on the loopback address, for requests written byte for byte; -1 when
// it cannot connect.
int connect_loopback(int port);

// A test on the shared server, put back to its seeded data before the test runs; `cli` talks to it.
class SeededSandbox : public ::testing::Test {
  protected:
    void SetUp() override { reset(cli); }

    SandboxProcess& sb = shared_sandbox();
    httplib::Client cli = sb.client();
};

}  // namespace sandbox_test
