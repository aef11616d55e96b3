/*
 * Starts the sandbox binary as a child process on a port of its own choosing, with a fresh
 * temporary data directory, and learns the port by reading the child's stdout until it prints its
 * loopback URL. The destructor stops the child with SIGTERM, then SIGKILL, and fails the run on an
 * unclean exit. shared_sandbox keeps one such process for every test. call, call_text and the
 * inline helpers send requests through send_request, which adds the bearer token, and turn each
 * answer into a Reply. login, token_of and reset are built on post.
 */
#include "sandbox_process.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include "tokens.h"

namespace sandbox_test {

SandboxProcess::SandboxProcess(std::vector<std::string> extra_args) {
    // mkdtemp fills in the X's; the data directory is the "data" child of that directory, so the
    // destructor removes the whole temporary directory through parent_path.
    char tmpl[] = "/tmp/orvane-sandbox-test-XXXXXX";
    if (!mkdtemp(tmpl)) throw std::runtime_error("mkdtemp failed");
    data_dir_ = std::string(tmpl) + "/data";
    int out[2];
    // The pipe carries the child's stdout back to the parent so the constructor can read the port
    // the server announces.
    if (pipe(out) != 0) throw std::runtime_error("pipe failed");
    // Port 0 lets the server pick a free port, which is why the port has to be read from its
    // output.
    std::vector<std::string> args = {ORVANE_SANDBOX_BINARY, "--port", "0", "--data-dir", data_dir_};
    args.insert(args.end(), extra_args.begin(), extra_args.end());
    // Built before the fork: the child of a process with other threads (a test's webhook receiver) may
    // not allocate, since another thread may hold the allocator's lock at the moment of the fork.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_ = fork();
    // Child side: stdout goes onto the pipe's write end and both original ends are closed; if
    // execv fails, _exit(127) leaves without running the parent's atexit handlers or flushing its
    // buffers.
    if (pid_ == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        execv(argv[0], argv.data());
        _exit(127);
    }
    // The parent drops its copy of the write end so that read returns 0 once the child exits;
    // otherwise the loop below could block forever.
    close(out[1]);
    // Wait for "listening on http://127.0.0.1:PORT"; a seeded start is quick, but allow for a loaded
    // machine and sanitizer builds.
    std::string seen;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (std::chrono::steady_clock::now() < deadline) {
        char buf[256];
        ssize_t n = read(out[0], buf, sizeof buf);
        // End of file or a read error ends the wait with port_ still 0, which is reported below.
        if (n <= 0) break;
        seen.append(buf, static_cast<size_t>(n));
        auto at = seen.find("http://127.0.0.1:");
        // A space after the URL is required so that a port split across two reads is not taken
        // half-read, as when "...127.0.0.1:40" arrives before "123 ...".
        if (at != std::string::npos && seen.find(' ', at) != std::string::npos) {
            port_ = std::atoi(seen.c_str() + at + 17);
            break;
        }
    }
    close(out[0]);
    if (port_ <= 0) {
        // The child is killed and reaped so no zombie is left before the constructor throws.
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        throw std::runtime_error("sandbox did not start; output: " + seen);
    }
}

SandboxProcess::~SandboxProcess() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        int status = 0;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // The child is polled every 20 ms for up to 30 seconds before it is forced down.
        while (waitpid(pid_, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(pid_, SIGKILL);
                waitpid(pid_, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // A clean stop exits 0; anything else (a crash, a sanitizer report at exit) fails the run.
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::fprintf(stderr, "orvane-platform-sandbox did not stop cleanly (wait status %d)\n", status);
            // Inside a test the failure is charged to that test; when the shared process is
            // destroyed at program exit there is no current test, so _Exit(1) makes the whole run
            // fail.
            if (::testing::UnitTest::GetInstance()->current_test_info())
                ADD_FAILURE() << "sandbox did not stop cleanly";
            else
                std::_Exit(1);
        }
    }
    std::error_code ec;
    // The error_code overload keeps a failed cleanup from throwing out of a destructor.
    std::filesystem::remove_all(std::filesystem::path(data_dir_).parent_path(), ec);
}

httplib::Client SandboxProcess::client() const {
    httplib::Client cli("127.0.0.1", port_);
    cli.set_connection_timeout(30);
    cli.set_read_timeout(60);
    return cli;
}

SandboxProcess& shared_sandbox() {
    // A function-local static is built on first call and destroyed at program exit.
    static SandboxProcess process;
    return process;
}

Reply reply_of(const httplib::Response& res) {
    Reply reply;
    reply.status = res.status;
    reply.text = res.body;
    reply.headers = res.headers;
    // With exceptions off, a body that is not JSON (an empty one included) parses to a discarded
    // value, and that value is turned into null.
    reply.body = json::parse(res.body, nullptr, false);
    if (reply.body.is_discarded()) reply.body = nullptr;
    return reply;
}

namespace {

httplib::Result send_request(httplib::Client& cli, const std::string& method, const std::string& path,
                             const std::string& token, const httplib::Headers& extra,
                             const std::string& payload, const char* type) {
    httplib::Headers headers = extra;
    if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
    // r starts as a failed result, so a method other than the five listed reaches the throw below.
    httplib::Result r{nullptr, httplib::Error::Unknown};
    if (method == "GET")
        r = cli.Get(path, headers);
    else if (method == "DELETE")
        r = cli.Delete(path, headers);
    else if (method == "POST")
        r = cli.Post(path, headers, payload, type);
    else if (method == "PUT")
        r = cli.Put(path, headers, payload, type);
    else if (method == "PATCH")
        r = cli.Patch(path, headers, payload, type);
    // Only transport failures throw; any HTTP status, including 4xx and 5xx, is returned to the
    // caller.
    if (!r) throw std::runtime_error(method + " " + path + " failed: " + httplib::to_string(r.error()));
    return r;
}

}  // namespace

Reply call(httplib::Client& cli, const std::string& method, const std::string& path, const std::string& token,
           const json* body, const httplib::Headers& extra) {
    // A POST without a body says no type; the other writes always send JSON.
    const char* type = body || method != "POST" ? "application/json" : "";
    return reply_of(*send_request(cli, method, path, token, extra, body ? body->dump() : "", type));
}

Reply call_text(httplib::Client& cli, const std::string& method, const std::string& path,
                const std::string& token, const std::string& text) {
    // The text goes out exactly as given, so a test can send malformed JSON.
    return reply_of(*send_request(cli, method, path, token, {}, text, "application/json"));
}

json login(httplib::Client& cli, const std::string& company, const std::string& user) {
    Reply r = post(cli, API + "/auth/headless-login",
                   {{"companyName", company},
                    {"username", user},
                    {"password", "orvane-demo"},
                    {"productId", "monetization"}});
    // Any status other than 200 throws, so a test cannot go on without a token.
    if (r.status != 200) throw std::runtime_error("login " + company + "/" + user + " failed: " + r.text);
    return r.body;
}

std::string token_of(httplib::Client& cli, const std::string& company, const std::string& user) {
    // get<std::string> throws when access_token is missing or is not a string.
    return login(cli, company, user)["access_token"].get<std::string>();
}

json claims_of(const std::string& token) {
    auto first = token.find('.');
    auto second = token.find('.', first + 1);
    // The payload is the base64url segment between the first and second dots; if it cannot be
    // decoded, the result is null.
    auto payload = sandbox::base64url_decode(token.substr(first + 1, second - first - 1));
    return payload ? json::parse(*payload) : json(nullptr);
}

int connect_loopback(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // On a failed connect the socket is closed and -1 is returned; on success the caller owns the
    // descriptor.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void reset(httplib::Client& cli) {
    // The reset route is outside the API prefix and takes an empty object.
    Reply r = post(cli, "/sandbox/reset", json::object());
    if (r.status != 200) throw std::runtime_error("reset failed: " + r.text);
}

}  // namespace sandbox_test
