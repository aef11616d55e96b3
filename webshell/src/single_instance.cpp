/*
 * Keeps one running instance per identifier. A flock on a lock file elects the primary, which
 * listens on a Unix socket next to it. Later launches connect and hand over their arguments and
 * working directory instead of starting. elect tries the lock; while it is held, elect tries to
 * hand over, retrying every 20 ms until its patience runs out. The primary serves connections on
 * its own thread, woken through a pipe to stop or to deliver. Launches that arrive before a
 * handler is set are kept and passed on once start gets one. Both sides check that the peer runs
 * as the same user.
 */
#include "webshell/single_instance.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace webshell::single_instance {
namespace {

// Each frame starts with these four bytes and a u32 body length. The limits cap what a peer can
// make the primary allocate: 4096 arguments of up to 1 MiB each, and 8 MiB per message.
constexpr std::string_view kMagic = "OSI1";
constexpr std::uint32_t kMaxArgs = 4096;
constexpr std::uint32_t kMaxItemBytes = 1u << 20;
constexpr std::size_t kMaxMessageBytes = 8u << 20;
// The single byte the primary answers once it has taken a launch.
constexpr char kAck = 'K';
// Wake-pipe bytes: stop the serving thread, or deliver kept launches to a newly set handler.
constexpr char kWakeStop = 's';
constexpr char kWakeDeliver = 'd';

std::string os_error(std::string_view what) {
    return std::string(what) + ": " + std::strerror(errno);
}

// Little-endian: 258 becomes the bytes 02 01 00 00.
void put_u32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xffu));
}

// Consumes four bytes from `in` only on success; with fewer than four, `in` is left as it was.
bool get_u32(std::string_view& in, std::uint32_t& v) {
    if (in.size() < 4) return false;
    v = 0;
    for (int i = 0; i < 4; ++i)
        v |= static_cast<std::uint32_t>(static_cast<unsigned char>(in[static_cast<std::size_t>(i)]))
             << (8 * i);
    in.remove_prefix(4);
    return true;
}

// A length-prefixed string; a length over kMaxItemBytes, or longer than what remains, fails before
// anything is copied.
bool get_string(std::string_view& in, std::string& out) {
    std::uint32_t len = 0;
    if (!get_u32(in, len) || len > kMaxItemBytes || in.size() < len) return false;
    out.assign(in.substr(0, len));
    in.remove_prefix(len);
    return true;
}

// MSG_NOSIGNAL makes a peer that has hung up give EPIPE instead of a SIGPIPE that would end the
// process. Partial sends are continued and EINTR is retried.
bool write_all(int fd, std::string_view data) {
    while (!data.empty()) {
        ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Reads exactly `len` bytes. An end of stream (0) returns false without touching errno; an error
// or a timeout returns false with errno set by recv.
bool read_exact(int fd, char* buf, std::size_t len) {
    while (len > 0) {
        ssize_t n = ::recv(fd, buf, len, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        buf += n;
        len -= static_cast<std::size_t>(n);
    }
    return true;
}

// With these options a stalled peer makes recv and send fail with EAGAIN or EWOULDBLOCK after
// `seconds`, which hand_over tells apart from a primary that has gone.
void set_timeouts(int fd, int seconds) {
    timeval tv{};
    tv.tv_sec = seconds;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

// Only a process of the same user may hand us a launch, and we only hand ours to one.
bool peer_is_same_user(int fd) {
    // SO_PEERCRED gives the uid of the process at the other end; if it cannot be read, the peer
    // counts as foreign.
    ucred cred{};
    socklen_t len = sizeof cred;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
    return cred.uid == ::getuid();
}

// sun_path must hold the path and its NUL, so a path of sizeof sun_path characters or more is
// refused, not cut short.
std::optional<sockaddr_un> socket_address(const std::filesystem::path& path) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string& s = path.native();
    if (s.size() >= sizeof addr.sun_path) return std::nullopt;
    std::memcpy(addr.sun_path, s.c_str(), s.size() + 1);
    return addr;
}

// Read the message: magic, total length, then the payload.
std::optional<std::string> read_message(int fd) {
    // The header is kMagic plus the body length; a wrong magic or a length over kMaxMessageBytes
    // drops the connection before the body is allocated.
    char header[8];
    if (!read_exact(fd, header, sizeof header)) return std::nullopt;
    if (std::string_view(header, 4) != kMagic) return std::nullopt;
    std::string_view len_view(header + 4, 4);
    std::uint32_t len = 0;
    // A four-byte view, so this cannot fail.
    get_u32(len_view, len);
    if (len > kMaxMessageBytes) return std::nullopt;
    std::string body(len, '\0');
    if (len > 0 && !read_exact(fd, body.data(), len)) return std::nullopt;
    return body;
}

// Vanished: the primary closed the connection without answering, as one that crashes (or is killed) while
// taking the launch does; its lock is free once it has ended, and the launch may take over.
enum class Handover { Delivered, NoListener, Vanished, Failed };

// Connects, checks the owner, sends one framed launch and waits up to 10 seconds for the one-byte
// answer. elect decides from the outcome whether to stop or keep trying.
Handover hand_over(const Rendezvous& where, const Launch& launch, std::string& error) {
    auto addr = socket_address(where.socket);
    if (!addr) {
        error = "rendezvous path too long: " + where.socket.string();
        return Handover::Failed;
    }
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = os_error("socket");
        return Handover::Failed;
    }
    // A failed connect means nobody listens yet: the lock holder is still starting, or the file
    // was left by a primary that has ended.
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&*addr), sizeof *addr) != 0) {
        ::close(fd);
        return Handover::NoListener;
    }
    set_timeouts(fd, 10);
    Handover result = Handover::Failed;
    // A listener run by another user gets nothing, and the election ends with this error.
    if (!peer_is_same_user(fd)) {
        error = "the single-instance socket belongs to another user";
    } else {
        std::string body = encode_launch(launch);
        std::string message(kMagic);
        put_u32(message, static_cast<std::uint32_t>(body.size()));
        message += body;
        char ack = 0;
        errno = 0;  // an end of stream leaves it so
        // Any byte other than kAck means the primary refused the launch.
        if (write_all(fd, message) && read_exact(fd, &ack, 1)) {
            if (ack == kAck)
                result = Handover::Delivered;
            else
                error = "the running instance did not take the launch";
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            error = "the running instance did not take the launch";
        } else {
            // Anything else, such as the connection closing with no byte, counts as Vanished, so
            // elect tries the lock again.
            result = Handover::Vanished;
        }
    }
    ::close(fd);
    return result;
}

// Called only while holding the lock. It binds a fresh socket, listens with a backlog of 16 and
// limits the socket file to its owner.
Result<int> listen_on(const Rendezvous& where) {
    auto addr = socket_address(where.socket);
    if (!addr) return Error{"rendezvous path too long: " + where.socket.string()};
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return Error{os_error("socket")};
    // We hold the lock, so a socket file here is left from a primary that died.
    ::unlink(where.socket.c_str());
    // The unlink above must come first, or bind fails with EADDRINUSE on the leftover file.
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&*addr), sizeof *addr) != 0 || ::listen(fd, 16) != 0) {
        auto err = os_error("single-instance socket " + where.socket.string());
        ::close(fd);
        return Error{err};
    }
    ::chmod(where.socket.c_str(), 0600);
    return fd;
}

}  // namespace

// Prefers XDG_RUNTIME_DIR when it is an absolute path; otherwise uses /tmp/<identifier>-<uid>,
// such as /tmp/app-1000 for identifier app and uid 1000, created with mode 0700.
Result<Rendezvous> rendezvous_for(std::string_view identifier) {
    std::filesystem::path dir;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] == '/') {
        dir = runtime;
    } else {
        dir = std::filesystem::path("/tmp") / (std::string(identifier) + "-" + std::to_string(::getuid()));
        if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
            return Error{os_error("mkdir " + dir.string())};
        // lstat rather than stat, so the link itself is examined. Any group or other permission
        // bit (077) also refuses the directory, so one left at 0755 fails too.
        struct stat st {};
        // A directory someone else made (or a symlink) must not carry our socket.
        if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() ||
            (st.st_mode & 077) != 0) {
            return Error{"unsafe single-instance directory " + dir.string()};
        }
    }
    // Socket and lock sit side by side as <identifier>.sock and <identifier>.lock.
    Rendezvous where{dir / (std::string(identifier) + ".sock"), dir / (std::string(identifier) + ".lock")};
    // Checked here so an overlong path fails before any election.
    if (!socket_address(where.socket)) return Error{"rendezvous path too long: " + where.socket.string()};
    return where;
}

// u32 argument count, each argument as a u32 length and its bytes, then the working directory the
// same way; decode_launch reads back exactly this layout.
std::string encode_launch(const Launch& launch) {
    std::string out;
    put_u32(out, static_cast<std::uint32_t>(launch.args.size()));
    for (const auto& arg : launch.args) {
        put_u32(out, static_cast<std::uint32_t>(arg.size()));
        out += arg;
    }
    put_u32(out, static_cast<std::uint32_t>(launch.cwd.size()));
    out += launch.cwd;
    return out;
}

Result<Launch> decode_launch(std::string_view bytes) {
    std::uint32_t count = 0;
    if (!get_u32(bytes, count) || count > kMaxArgs) return Error{"malformed launch: bad argument count"};
    Launch launch;
    // The count was capped at kMaxArgs above, so this reserve stays bounded.
    launch.args.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        std::string arg;
        if (!get_string(bytes, arg)) return Error{"malformed launch: bad argument"};
        launch.args.push_back(std::move(arg));
    }
    if (!get_string(bytes, launch.cwd)) return Error{"malformed launch: bad working directory"};
    // Bytes past the working directory make the whole launch malformed rather than being ignored.
    if (!bytes.empty()) return Error{"malformed launch: trailing bytes"};
    return launch;
}

Result<Election> elect(const Rendezvous& where, const Launch& launch, int patience_ms) {
    // O_NOFOLLOW makes a symlink at the lock path fail the open. The lock file is never removed;
    // only the flock on it marks the primary.
    int lock_fd = ::open(where.lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lock_fd < 0) return Error{os_error("single-instance lock " + where.lock.string())};
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(patience_ms);
    std::string error;
    for (;;) {
        // The kernel releases a flock when the holder's descriptor closes, including when the
        // holder dies, so a crashed primary frees the lock.
        if (::flock(lock_fd, LOCK_EX | LOCK_NB) == 0) {
            // Won: the lock and listening descriptors pass to Primary, which closes them in its
            // destructor.
            auto fd = listen_on(where);
            if (!fd) {
                ::close(lock_fd);
                return fd.error();
            }
            return Election{std::make_unique<Primary>(lock_fd, *fd, where)};
        }
        // EWOULDBLOCK means another process holds the lock; any other errno ends the election.
        if (errno != EWOULDBLOCK && errno != EINTR) {
            auto err = os_error("single-instance lock " + where.lock.string());
            ::close(lock_fd);
            return Error{err};
        }
        // Somebody holds the lock: hand over, or wait for it to listen (or die and free the lock).
        switch (hand_over(where, launch, error)) {
            case Handover::Delivered:
                ::close(lock_fd);
                return Election{Forwarded{}};
            case Handover::Failed:
                ::close(lock_fd);
                return Error{error};
            // The holder is still starting or is going away: wait, then try the lock again.
            case Handover::NoListener:
            case Handover::Vanished:
                break;
        }
        // The deadline is checked only after a full attempt, so a patience of 0 still gets one try
        // at the lock and one handover.
        if (std::chrono::steady_clock::now() >= deadline) {
            ::close(lock_fd);
            return Error{"the running instance holds " + where.lock.string() + " but does not answer"};
        }
        ::usleep(20'000);
    }
}

Primary::Primary(int lock_fd, int listen_fd, Rendezvous where)
    : lock_fd_(lock_fd), listen_fd_(listen_fd), where_(std::move(where)) {}

// The thread is stopped and joined first because it polls the pipe and the listening socket closed
// below. The socket file is unlinked before the lock is released, so a primary that follows never
// has its new socket removed by this one.
Primary::~Primary() {
    if (thread_.joinable()) {
        wake(kWakeStop);
        thread_.join();
    }
    for (int fd : wake_pipe_) {
        if (fd >= 0) ::close(fd);
    }
    ::unlink(where_.socket.c_str());
    ::close(listen_fd_);
    ::close(lock_fd_);
}

// Does nothing before start has made the pipe; otherwise writes one byte, retrying on EINTR.
void Primary::wake(char why) {
    if (wake_pipe_[1] < 0) return;
    ssize_t n;
    do {
        n = ::write(wake_pipe_[1], &why, 1);
    } while (n < 0 && errno == EINTR);
}

void Primary::start() {
    // A second call, or a failed pipe2, returns without starting anything.
    if (thread_.joinable() || ::pipe2(wake_pipe_, O_CLOEXEC) != 0) return;
    thread_ = std::thread([this] { serve(); });
}

// Sets the handler under the mutex, then starts serving; if the thread already runs, it is woken
// so the launches kept meanwhile reach the handler there.
void Primary::start(LaunchHandler handler) {
    {
        std::lock_guard lock(mutex_);
        handler_ = std::move(handler);
    }
    if (!thread_.joinable()) {
        start();
    } else {
        wake(kWakeDeliver);  // launches kept meanwhile go to the handler on the serving thread
    }
}

// Without a handler, an arrived launch is kept. Otherwise the handler is copied and the kept
// launches are taken under the mutex, then run after the lock is released, kept ones first and the
// new one last, preserving arrival order. Each launch's exceptions are logged, so one failure does
// not stop the rest.
void Primary::deliver(std::optional<Launch> arrived) {
    LaunchHandler handler;
    std::vector<Launch> batch;
    {
        std::lock_guard lock(mutex_);
        if (!handler_) {
            if (arrived) kept_.push_back(std::move(*arrived));
            return;
        }
        handler = handler_;
        batch.swap(kept_);
    }
    if (arrived) batch.push_back(std::move(*arrived));
    for (auto& launch : batch) {
        try {
            handler(std::move(launch));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "[single-instance] handling a launch failed: %s\n", e.what());
        } catch (...) {
            std::fprintf(stderr, "[single-instance] handling a launch failed: unknown exception\n");
        }
    }
}

void Primary::serve_connection(int fd) {
    // Five seconds per connection, so a silent client cannot hold the serving thread for long.
    set_timeouts(fd, 5);
    if (!peer_is_same_user(fd)) return;
    auto body = read_message(fd);
    if (!body) return;
    auto launch = decode_launch(*body);
    // A wrong user, a bad frame or a malformed launch closes the connection without an answer,
    // which the sender sees as Vanished.
    if (!launch) return;
    bool has_handler = false;
    {
        std::lock_guard lock(mutex_);
        has_handler = static_cast<bool>(handler_);
    }
    if (!has_handler) {
        // Still starting up: answer now, so the launch does not wait for our start-up, and keep it.
        write_all(fd, std::string_view(&kAck, 1));
        deliver(std::move(*launch));
        return;
    }
    // Answered once handled, so launches of one caller are seen in the order they were made.
    deliver(std::move(*launch));
    write_all(fd, std::string_view(&kAck, 1));
}

// Waits on the listening socket and the wake pipe together, with no timeout.
void Primary::serve() {
    for (;;) {
        pollfd fds[2] = {{listen_fd_, POLLIN, 0}, {wake_pipe_[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            std::fprintf(stderr, "[single-instance] %s\n", os_error("poll").c_str());
            return;
        }
        if (fds[1].revents != 0) {
            char why[16];
            ssize_t n = ::read(wake_pipe_[0], why, sizeof why);
            // Up to 16 wake bytes are read at once. An 's' among them, or a read that gets
            // nothing, ends serving; otherwise kept launches are delivered.
            if (n <= 0 || std::memchr(why, kWakeStop, static_cast<std::size_t>(n)) != nullptr) return;
            deliver(std::nullopt);
        }
        if ((fds[0].revents & POLLIN) == 0) continue;
        int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
        // A failed accept is skipped and serving continues with the next poll.
        if (fd < 0) continue;
        // Nothing that goes wrong with one launch may end the process or stop serving the next.
        try {
            serve_connection(fd);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "[single-instance] a launch failed: %s\n", e.what());
        } catch (...) {
            std::fprintf(stderr, "[single-instance] a launch failed: unknown exception\n");
        }
        ::close(fd);
    }
}

}  // namespace webshell::single_instance
