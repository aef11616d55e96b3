// What reaches the server from outside: requests under another site's Host name (DNS rebinding),
// cross-site form posts, the test hooks from a foreign page, and sockets that are opened and left idle.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "sandbox_process.h"

using namespace sandbox_test;

namespace {

// One raw request, so that Host and Content-Type are exactly what a hostile page would send.
Reply raw(httplib::Client& cli, const std::string& method, const std::string& path,
          const httplib::Headers& headers, const std::string& body = "", const std::string& type = "") {
    httplib::Request req;
    req.method = method;
    req.path = path;
    req.headers = headers;
    req.body = body;
    if (!type.empty()) req.set_header("Content-Type", type);
    if (!body.empty() || !type.empty()) req.set_header("Content-Length", std::to_string(body.size()));
    httplib::Response res;
    httplib::Error error = httplib::Error::Success;
    if (!cli.send(req, res, error)) return Reply{};
    return reply_of(res);
}

int64_t marker_rules(httplib::Client& cli, const std::string& admin) {
    // A reset drops the alert rule made below (and ends every session): its presence shows none happened.
    Reply rules = get(cli, API + "/monetization/alerts/rules", admin);
    int64_t n = 0;
    for (const auto& r : rules.body)
        if (r["metric"] == "rate_fill" && r["threshold"] == "0.42") ++n;
    return n;
}

}  // namespace

TEST(Boundary, RequestsForAnotherHostAreRefused) {
    auto& sb = shared_sandbox();
    auto cli = sb.client();
    const std::string port = std::to_string(sb.port());
    struct Case {
        std::string host;
        int status;
    } cases[] = {
        {"127.0.0.1:" + port, 200},
        {"localhost:" + port, 200},
        {"LOCALHOST:" + port, 200},
        {"[::1]:" + port, 200},
        {"evil.example:" + port, 421},
        {"evil.example", 421},
        {"localhost", 421},
        {"127.0.0.1:1", 421},
        {"localhost.evil.example:" + port, 421},
        {"127.0.0.1:" + port + ".evil.example", 421},
        {"", 421},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.host);
        Reply r = raw(cli, "GET", API + "/auth/sso/enforce-status?company=orvane", {{"Host", c.host}});
        EXPECT_EQ(r.status, c.status) << r.text;
        // The hooks too: a rebound page must not reset or read the server.
        Reply hook = raw(cli, "GET", "/sandbox/faults", {{"Host", c.host}});
        EXPECT_EQ(hook.status, c.status) << hook.text;
    }
}

TEST(Boundary, JsonRoutesAndHooksRefuseCrossSiteBodiesAndForeignPages) {
    auto& sb = shared_sandbox();
    auto cli = sb.client();
    reset(cli);
    std::string admin = token_of(cli, "orvane", "ops-admin");
    json rule = {{"metric", "rate_fill"},     {"op", "gt"},     {"threshold", "0.42"}, {"windowSpec", "1d"},
                 {"channels", json::array()}, {"enabled", true}};
    ASSERT_EQ(post(cli, API + "/monetization/alerts/rules", rule, admin).status, 201);
    ASSERT_EQ(marker_rules(cli, admin), 1);
    const httplib::Headers host = {{"Host", sb.origin().substr(7)}};
    auto with = [&](httplib::Headers extra) {
        httplib::Headers h = host;
        h.insert(extra.begin(), extra.end());
        return h;
    };
    const std::string login = R"({"companyName":"orvane","username":"ops-admin","password":"orvane-demo"})";
    struct Case {
        const char* name;
        std::string method, path;
        httplib::Headers headers;
        std::string body, type;
        int status;
    } cases[] = {
        // What a cross-site <form> can send without a preflight
        {"form post of text to reset", "POST", "/sandbox/reset", host, "x=1", "text/plain", 415},
        {"empty text post to reset", "POST", "/sandbox/reset", host, "", "text/plain", 415},
        {"urlencoded post to reset", "POST", "/sandbox/reset", host, "a=b",
         "application/x-www-form-urlencoded", 415},
        {"multipart post to reset", "POST", "/sandbox/reset", host, "--b--",
         "multipart/form-data; boundary=b", 415},
        {"text sign-in", "POST", API + "/auth/headless-login", host, login, "text/plain", 415},
        {"JSON without a type", "POST", API + "/auth/headless-login", host, login, "", 415},
        {"text fault", "POST", "/sandbox/faults", host, R"({"path":"/x","status":500})",
         "text/plain;charset=UTF-8", 415},
        // A foreign page, even with a JSON body (which needs a preflight it would not pass)
        {"foreign page resets", "POST", "/sandbox/reset", with({{"Origin", "https://evil.example"}}), "", "",
         403},
        {"opaque origin resets", "POST", "/sandbox/reset", with({{"Origin", "null"}}), "", "", 403},
        {"foreign page reads faults", "GET", "/sandbox/faults", with({{"Origin", "http://localhost:9999"}}),
         "", "", 403},
        // What is fine
        {"JSON sign-in", "POST", API + "/auth/headless-login", host, login, "application/json", 200},
        {"JSON with a charset", "POST", API + "/auth/headless-login", host, login,
         "application/json; charset=utf-8", 200},
        {"hooks from the console", "GET", "/sandbox/faults", with({{"Origin", "orvane://localhost"}}), "", "",
         200},
        {"hooks from a test program", "GET", "/sandbox/faults", host, "", "", 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Reply r = raw(cli, c.method, c.path, c.headers, c.body, c.type);
        EXPECT_EQ(r.status, c.status) << r.text;
        if (c.status >= 400) EXPECT_TRUE(r.body.contains("message")) << r.text;
    }
    // None of the refused resets happened.
    EXPECT_EQ(marker_rules(cli, admin), 1);
    reset(cli);
}

// Each connection holds a thread of the server while it is open. Sockets left idle and open event
// streams (the desktop program keeps one per window) must not leave other callers waiting.
TEST(Boundary, IdleSocketsAndOpenEventStreamsDoNotHoldUpRequests) {
    auto& sb = shared_sandbox();
    auto cli = sb.client();
    std::string token = token_of(cli, "lumen-games", "publisher");
    std::vector<int> streams;
    std::vector<int> idle;
    const std::string stream_request = "GET " + API + "/notifications/stream?access_token=" + token +
                                       " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(sb.port()) +
                                       "\r\nAccept: text/event-stream\r\n\r\n";
    for (int i = 0; i < 70; ++i) {
        int fd = connect_loopback(sb.port());
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::send(fd, stream_request.data(), stream_request.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(stream_request.size()));
        streams.push_back(fd);
    }
    for (int i = 0; i < 70; ++i) {
        int fd = connect_loopback(sb.port());
        ASSERT_GE(fd, 0);
        idle.push_back(fd);
    }
    auto probe = sb.client();
    probe.set_read_timeout(30, 0);
    Reply answered = get(probe, API + "/auth/sso/enforce-status?company=orvane");
    EXPECT_EQ(answered.status, 200) << "no answer while 70 streams and 70 idle sockets were open";
    // Every stream was answered as well (its headers are there by now or soon).
    int open_streams = 0;
    for (int fd : streams) {
        pollfd p{fd, POLLIN, 0};
        char buf[64];
        ssize_t n = ::poll(&p, 1, 20000) == 1 ? ::recv(fd, buf, sizeof buf, 0) : 0;
        if (n > 0 && std::string(buf, static_cast<size_t>(n)).rfind("HTTP/1.1 200", 0) == 0) ++open_streams;
    }
    EXPECT_EQ(open_streams, 70);
    for (int fd : streams) ::close(fd);
    for (int fd : idle) ::close(fd);
}
