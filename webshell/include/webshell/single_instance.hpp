#pragma once
// One running process per user: a lock file elects the primary race-free and a Unix socket beside it
// carries a later launch's argument list to the primary. A lock left by a dead primary is released by
// the kernel, so the next launch takes over the rendezvous.
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "webshell/window.hpp"

namespace webshell::single_instance {

struct Rendezvous {
    std::filesystem::path socket;
    std::filesystem::path lock;
};

// In $XDG_RUNTIME_DIR, else in a private per-user directory under /tmp.
Result<Rendezvous> rendezvous_for(std::string_view identifier);

struct Launch {
    std::vector<std::string> args;  // the full argument list, program path first
    std::string cwd;
};

using LaunchHandler = std::function<void(Launch)>;

// The elected process. It holds the lock for its whole life and serves later launches on a thread of
// its own. A launch that arrives before the handler is set (the primary is still starting up) is
// acknowledged at once and kept; the handler gets the kept launches first, in order of arrival. The
// handler always runs on the serving thread, one launch at a time; an exception it throws is reported
// on standard error and does not end the process.
class Primary {
  public:
    Primary(int lock_fd, int listen_fd, Rendezvous where);
    ~Primary();
    Primary(const Primary&) = delete;
    Primary& operator=(const Primary&) = delete;

    // Starts serving: launches are acknowledged and kept until a handler is set.
    void start();
    // Starts serving if not yet, and hands every kept and later launch to `handler`.
    void start(LaunchHandler handler);

  private:
    void serve();
    void serve_connection(int fd);
    // Hands `arrived` (if any) and the kept launches to the handler, or keeps `arrived` when there is
    // none yet.
    void deliver(std::optional<Launch> arrived);
    void wake(char why);

    int lock_fd_;
    int listen_fd_;
    int wake_pipe_[2] = {-1, -1};
    Rendezvous where_;
    std::mutex mutex_;  // guards handler_ and kept_
    LaunchHandler handler_;
    std::vector<Launch> kept_;
    std::thread thread_;
};

// This process handed its launch over to the primary.
struct Forwarded {};

using Election = std::variant<std::unique_ptr<Primary>, Forwarded>;

// Becomes the primary, or hands `launch` to the running one. Waits up to `patience_ms` for a primary
// that holds the lock but is not listening yet.
Result<Election> elect(const Rendezvous& where, const Launch& launch, int patience_ms = 10000);

// The wire form, exposed for tests. Decoding refuses counts and lengths beyond the limits.
std::string encode_launch(const Launch& launch);
Result<Launch> decode_launch(std::string_view bytes);

}  // namespace webshell::single_instance
