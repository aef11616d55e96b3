#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "temp_dir.hpp"
#include "webshell/single_instance.hpp"

namespace si = webshell::single_instance;
namespace fs = std::filesystem;

namespace {

using webshell_test::TempDir;

// The socket and lock of a rendezvous inside the test's directory.
si::Rendezvous rendezvous_in(const TempDir& dir) {
    return {dir.path() / "app.sock", dir.path() / "app.lock"};
}

struct Inbox {
    std::mutex mutex;
    std::condition_variable cv;
    std::vector<si::Launch> launches;

    void receive(si::Launch launch) {
        std::lock_guard lock(mutex);
        launches.push_back(std::move(launch));
        cv.notify_all();
    }

    // A launch handler that keeps every launch here.
    std::function<void(si::Launch)> keeper() {
        return [this](si::Launch launch) { receive(std::move(launch)); };
    }

    bool wait_for(std::size_t n) {
        std::unique_lock lock(mutex);
        return cv.wait_for(lock, std::chrono::seconds(60), [&] { return launches.size() >= n; });
    }

    // The argument after the program of each launch received so far, in the order they came.
    std::vector<std::string> names() {
        std::lock_guard lock(mutex);
        std::vector<std::string> out;
        for (const auto& launch : launches) out.push_back(launch.args.at(1));
        return out;
    }
};

// This process elected at `where` with `launch`, expecting to become the primary (nobody holds it, or
// only a primary that is gone): the primary it became, or null (the failure recorded) when it did not.
std::unique_ptr<si::Primary> elect_primary(const si::Rendezvous& where,
                                           const si::Launch& launch = {{"self"}, "/"},
                                           int patience_ms = 10000) {
    auto election = si::elect(where, launch, patience_ms);
    if (!election) {
        ADD_FAILURE() << election.error().message;
        return nullptr;
    }
    auto* primary = std::get_if<std::unique_ptr<si::Primary>>(&*election);
    if (!primary) {
        ADD_FAILURE() << "the launch was forwarded instead of becoming the primary";
        return nullptr;
    }
    return std::move(*primary);
}

int wait_exit(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A child process that elects and exits 10 when it forwarded, 20 when it became primary, 30 on error.
pid_t spawn_elector(const si::Rendezvous& where, std::vector<std::string> args, int ready_fd = -1) {
    pid_t pid = ::fork();
    if (pid == 0) {
        if (ready_fd >= 0) {
            char go = 0;
            if (::read(ready_fd, &go, 1) != 1) ::_exit(31);
        }
        auto election = si::elect(where, {std::move(args), "/work/dir"});
        if (!election) ::_exit(30);
        ::_exit(std::holds_alternative<si::Forwarded>(*election) ? 10 : 20);
    }
    return pid;
}

// Launches forked before any thread of the test runs (a fork beside a running thread may inherit a held
// allocator lock); each elects when released.
class PendingLaunches {
  public:
    PendingLaunches(const si::Rendezvous& where, const std::vector<std::string>& names) {
        for (const auto& name : names) {
            int go[2];
            if (::pipe(go) != 0) std::abort();
            pids_.push_back(spawn_elector(where, {"prog", name}, go[0]));
            ::close(go[0]);
            go_.push_back(go[1]);
        }
    }
    ~PendingLaunches() {
        for (int fd : go_) ::close(fd);
    }
    // Lets launch `i` elect and answers its exit status.
    int release(std::size_t i) {
        if (::write(go_[i], "g", 1) != 1) return -1;
        return wait_exit(pids_[i]);
    }

  private:
    std::vector<pid_t> pids_;
    std::vector<int> go_;
};

TEST(SingleInstance, SecondLaunchHandsOverItsFullArgumentListInOrder) {
    TempDir dir;
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    // Fork before the primary starts its thread.
    pid_t child = spawn_elector(
        rendezvous_in(dir),
        {"/usr/bin/app", "orvane-monetization://sso/result?code=1", "", "a b", "--x=\xff"}, go[0]);
    auto primary = elect_primary(rendezvous_in(dir));
    ASSERT_NE(primary, nullptr);
    Inbox inbox;
    primary->start(inbox.keeper());
    ASSERT_EQ(::write(go[1], "g", 1), 1);
    EXPECT_EQ(wait_exit(child), 10);
    ASSERT_TRUE(inbox.wait_for(1));
    std::vector<std::string> expected{"/usr/bin/app", "orvane-monetization://sso/result?code=1", "", "a b",
                                      "--x=\xff"};
    EXPECT_EQ(inbox.launches[0].args, expected);
    EXPECT_EQ(inbox.launches[0].cwd, "/work/dir");
    ::close(go[0]);
    ::close(go[1]);
}

TEST(SingleInstance, ALaunchReachingAPrimaryStillStartingUpIsAnsweredAndKeptInOrder) {
    TempDir dir;
    PendingLaunches launches(rendezvous_in(dir), {"first", "second", "third"});
    auto primary = elect_primary(rendezvous_in(dir));
    ASSERT_NE(primary, nullptr);
    primary->start();  // serving, but the app is not ready for launches yet

    // Both launches end (forwarded) although no handler exists yet.
    EXPECT_EQ(launches.release(0), 10);
    EXPECT_EQ(launches.release(1), 10);

    Inbox inbox;
    primary->start(inbox.keeper());
    EXPECT_EQ(launches.release(2), 10);
    ASSERT_TRUE(inbox.wait_for(3));
    EXPECT_EQ(inbox.names(), (std::vector<std::string>{"first", "second", "third"}));
}

TEST(SingleInstance, AHandlerThatThrowsDoesNotEndTheProcessOrTheServing) {
    TempDir dir;
    PendingLaunches launches(rendezvous_in(dir), {"bad", "worse", "good"});
    auto primary = elect_primary(rendezvous_in(dir));
    ASSERT_NE(primary, nullptr);
    Inbox inbox;
    primary->start([&](si::Launch launch) {
        if (launch.args.at(1) == "bad") throw std::runtime_error("the handler failed");
        if (launch.args.at(1) == "worse") throw 42;
        inbox.receive(std::move(launch));
    });
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(launches.release(i), 10) << i;
    ASSERT_TRUE(inbox.wait_for(1));
    EXPECT_EQ(inbox.names(), std::vector<std::string>{"good"});
}

TEST(SingleInstance, RendezvousLeftByACrashedPrimaryIsTakenOver) {
    TempDir dir;
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t crashed = ::fork();
    if (crashed == 0) {
        auto election = si::elect(rendezvous_in(dir), {{"first"}, "/"});
        if (!election || !std::holds_alternative<std::unique_ptr<si::Primary>>(*election)) ::_exit(30);
        if (::write(ready[1], "r", 1) != 1) ::_exit(31);
        for (;;) ::pause();
    }
    char r = 0;
    ASSERT_EQ(::read(ready[0], &r, 1), 1);
    ::kill(crashed, SIGKILL);
    EXPECT_EQ(wait_exit(crashed), 128 + SIGKILL);
    ASSERT_TRUE(fs::exists(rendezvous_in(dir).socket)) << "the dead primary leaves its socket behind";

    EXPECT_NE(elect_primary(rendezvous_in(dir), {{"second"}, "/"}, 2000), nullptr);
    ::close(ready[0]);
    ::close(ready[1]);
}

// A primary killed while a launch is being handed to it: the launch takes over instead of failing (the
// user's program would otherwise not start). The child plays such a primary: it holds the lock, reads
// the start of the launch and ends without answering.
TEST(SingleInstance, APrimaryThatEndsWhileTakingALaunchIsTakenOver) {
    TempDir dir;
    const auto where = rendezvous_in(dir);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t dying = ::fork();
    if (dying == 0) {
        int lock_fd = ::open(where.lock.c_str(), O_RDWR | O_CREAT, 0600);
        int listen_fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strncpy(addr.sun_path, where.socket.c_str(), sizeof addr.sun_path - 1);
        if (lock_fd < 0 || ::flock(lock_fd, LOCK_EX) != 0 || listen_fd < 0 ||
            ::bind(listen_fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 ||
            ::listen(listen_fd, 4) != 0 || ::write(ready[1], "r", 1) != 1)
            ::_exit(30);
        int conn = ::accept(listen_fd, nullptr, nullptr);
        char header[8];
        if (conn < 0 || ::read(conn, header, sizeof header) <= 0) ::_exit(31);
        ::_exit(0);
    }
    char r = 0;
    ASSERT_EQ(::read(ready[0], &r, 1), 1);

    auto primary = elect_primary(where, {{"after-the-crash"}, "/"}, 5000);
    EXPECT_EQ(wait_exit(dying), 0) << "the dying primary read the launch's start";
    EXPECT_NE(primary, nullptr);
    ::close(ready[0]);
    ::close(ready[1]);
}

TEST(SingleInstance, SimultaneousLaunchesElectExactlyOnePrimary) {
    TempDir dir;
    int go[2];
    int done[2];
    ASSERT_EQ(::pipe(go), 0);
    ASSERT_EQ(::pipe(done), 0);
    constexpr int kLaunches = 6;
    std::vector<pid_t> children;
    for (int i = 0; i < kLaunches; ++i) {
        pid_t pid = ::fork();
        if (pid == 0) {
            char g = 0;
            if (::read(go[0], &g, 1) != 1) ::_exit(31);
            auto election = si::elect(rendezvous_in(dir), {{"launch", std::to_string(i)}, "/"});
            if (!election) ::_exit(30);
            if (std::holds_alternative<si::Forwarded>(*election)) ::_exit(10);
            // The primary serves until every other launch has ended (and so has its answer).
            Inbox inbox;
            std::get<std::unique_ptr<si::Primary>>(*election)->start(inbox.keeper());
            bool heard_all = inbox.wait_for(kLaunches - 1);
            char d = 0;
            if (::read(done[0], &d, 1) != 1) ::_exit(32);
            ::_exit(heard_all ? 20 : 21);
        }
        children.push_back(pid);
    }
    // Release them all at once.
    std::string gos(kLaunches, 'g');
    ASSERT_EQ(::write(go[1], gos.data(), gos.size()), static_cast<ssize_t>(gos.size()));
    int primaries = 0;
    int forwarded = 0;
    for (int exited = 0; exited < kLaunches; ++exited) {
        int status = 0;
        pid_t pid = ::waitpid(-1, &status, 0);
        ASSERT_GT(pid, 0);
        int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        if (code == 20) ++primaries;
        if (code == 10) ++forwarded;
        EXPECT_TRUE(code == 10 || code == 20) << "exit " << code;
        // Once the others are gone, let the primary finish.
        if (exited + 1 == kLaunches - 1) {
            std::string ds(kLaunches, 'd');
            ASSERT_EQ(::write(done[1], ds.data(), ds.size()), static_cast<ssize_t>(ds.size()));
        }
    }
    EXPECT_EQ(primaries, 1);
    EXPECT_EQ(forwarded, kLaunches - 1);
    for (int fd : {go[0], go[1], done[0], done[1]}) ::close(fd);
}

TEST(SingleInstance, WireFormRoundTripsAndRefusesMalformedInput) {
    si::Launch launch{{"prog", "", std::string("nul\0inside", 10), std::string(70000, 'x')}, "/home/u"};
    auto decoded = si::decode_launch(si::encode_launch(launch));
    ASSERT_TRUE(decoded) << decoded.error().message;
    EXPECT_EQ(decoded->args, launch.args);
    EXPECT_EQ(decoded->cwd, launch.cwd);

    std::string good = si::encode_launch({{"a"}, "/"});
    std::string huge_count("\xff\xff\xff\x7f", 4);
    std::string huge_len = std::string("\x01\0\0\0", 4) + std::string("\xff\xff\xff\x7f", 4) + "abc";
    const std::string bad[] = {
        "", good.substr(0, good.size() - 1), good + "trailing", huge_count, huge_len,
    };
    for (const auto& bytes : bad) EXPECT_FALSE(si::decode_launch(bytes)) << bytes.size();
}

TEST(SingleInstance, RendezvousIsNamedAfterTheIdentifierInTheRuntimeDir) {
    TempDir dir;
    ::setenv("XDG_RUNTIME_DIR", dir.path().c_str(), 1);
    auto where = si::rendezvous_for("com.orvane.monetization");
    ::unsetenv("XDG_RUNTIME_DIR");
    ASSERT_TRUE(where) << where.error().message;
    EXPECT_EQ(where->socket, dir.path() / "com.orvane.monetization.sock");
    EXPECT_EQ(where->lock, dir.path() / "com.orvane.monetization.lock");
}

}  // namespace
