// Real processes on one runtime directory: forked writers racing readers, lock holders that linger,
// exit or die.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "orvane/session/ipc.hpp"
#include "orvane/session/lock.hpp"
#include "orvane/session/store.hpp"
#include "test_support.hpp"

namespace orvane::session {
namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

json args_for(const std::string& user, long n) {
    return {{"accessToken", "tok-" + std::to_string(n)},
            {"refreshToken", "ref-" + std::to_string(n)},
            {"expiresAt", n},
            {"userKey", user},
            {"scopes", {"s"}},
            {"updatedBy", "race"}};
}

// Runs `body` in a forked child that exits with the body's return value.
template <class F>
pid_t spawn(F body) {
    pid_t pid = ::fork();
    if (pid == 0) ::_exit(body());
    return pid;
}

int wait_exit(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A child that takes the lock, says so through a pipe, holds it for `hold`, then exits.
pid_t spawn_lock_holder(std::chrono::milliseconds hold) {
    int fds[2];
    if (::pipe(fds) != 0) return -1;
    pid_t pid = spawn([&] {
        ::close(fds[0]);
        auto lock = SessionLock::try_acquire();
        if (!lock || !lock->has_value()) return 2;
        (void)!::write(fds[1], "L", 1);
        std::this_thread::sleep_for(hold);
        return 0;
    });
    ::close(fds[1]);
    char c = 0;
    (void)!::read(fds[0], &c, 1);  // returns once the child holds the lock (or died)
    ::close(fds[0]);
    return pid;
}

TEST(ProcessRace, ReadersNeverSeeATornFile) {
    testing::TempRuntimeDir dir;
    constexpr int kWriters = 3;
    std::vector<pid_t> writers;
    for (int w = 0; w < kWriters; ++w) {
        writers.push_back(spawn([w] {
            for (long n = 1; n <= 300; ++n) {
                // Distinct users, so the stale-write rule never skips and every write replaces the file.
                Session s;
                s.accessToken =
                    std::string(2000 + static_cast<std::size_t>(n % 7) * 500, static_cast<char>('a' + w));
                s.refreshToken = "r";
                s.expiresAt = n;
                s.userKey = "writer-" + std::to_string(w) + "-" + std::to_string(n);
                s.updatedBy = "race";
                auto held = lock::acquire_with_timeout(5000);
                if (!held || !store::write_unlocked(s)) return 1;
            }
            return 0;
        }));
    }
    int reads = 0, parsed = 0;
    bool writers_done = false;
    while (!writers_done) {
        writers_done = true;
        for (pid_t pid : writers) {
            if (::waitpid(pid, nullptr, WNOHANG) == 0) writers_done = false;
        }
        auto text = store::read_from(*store::session_path());
        ++reads;
        if (text) {
            ++parsed;
        } else {
            EXPECT_EQ(text.error().message, "No such file or directory");  // only before the first write
        }
    }
    for (pid_t pid : writers) ::waitpid(pid, nullptr, 0);
    EXPECT_GT(parsed, 0);
    EXPECT_TRUE(store::read());
    RecordProperty("reads", reads);
}

TEST(ProcessRace, GuardedIncrementsLoseNoUpdate) {
    testing::TempRuntimeDir dir;
    ASSERT_TRUE(ipc::write_session_credential(args_for("u", 0)));
    constexpr int kWriters = 4;
    constexpr int kIncrements = 15;
    std::vector<pid_t> writers;
    for (int w = 0; w < kWriters; ++w) {
        writers.push_back(spawn([] {
            for (int done = 0; done < kIncrements;) {
                auto view = ipc::read_session_credential();
                if (!view || view->is_null()) return 1;
                const json v = json::parse(view->dump());
                const long n = std::stol(v["accessToken"].get<std::string>().substr(4));
                json args = args_for("u", n + 1);
                args["expectedSession"] = {{"accessToken", v["accessToken"]},
                                           {"refreshToken", v["refreshToken"]},
                                           {"userKey", v["userKey"]},
                                           {"updatedAt", v["updatedAt"]}};
                auto result = ipc::write_session_credential(args);
                if (result) {
                    ++done;
                } else if (result.error() != "session changed") {
                    return 2;
                }
            }
            return 0;
        }));
    }
    for (pid_t pid : writers) EXPECT_EQ(wait_exit(pid), 0);
    // Every successful write was based on the value it expected: no increment was lost.
    EXPECT_EQ(store::read()->accessToken, "tok-" + std::to_string(kWriters * kIncrements));
}

TEST(ProcessRace, LockHeldElsewhereMakesCommandsBusyAfterTheTimeout) {
    testing::TempRuntimeDir dir;
    ASSERT_TRUE(ipc::write_session_credential(args_for("u", 1)));
    const std::string before = testing::read_text(dir.file("orvane-session.json"));
    pid_t holder = spawn_lock_holder(std::chrono::seconds(60));
    ASSERT_GT(holder, 0);

    const auto start = Clock::now();
    auto result = ipc::write_session_credential(args_for("u", 2));
    const auto waited = Clock::now() - start;
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "session lock busy");
    EXPECT_GE(waited, std::chrono::milliseconds(5000));
    EXPECT_EQ(testing::read_text(dir.file("orvane-session.json")), before);

    auto zero = lock::acquire_with_timeout(0);  // a single attempt
    EXPECT_FALSE(zero.has_value());

    ::kill(holder, SIGKILL);
    wait_exit(holder);
    EXPECT_TRUE(lock::acquire_with_timeout(0).has_value());  // the kernel dropped the dead holder's lock
}

TEST(ProcessRace, LockIsTakenSoonAfterTheHolderExits) {
    testing::TempRuntimeDir dir;
    pid_t holder = spawn_lock_holder(std::chrono::milliseconds(300));
    ASSERT_GT(holder, 0);
    EXPECT_FALSE(SessionLock::try_acquire()->has_value());
    auto lock = lock::acquire_with_timeout(5000);
    EXPECT_TRUE(lock.has_value());
    EXPECT_EQ(wait_exit(holder), 0);
}

TEST(ProcessRace, LockIsNotReentrantWithinAProcess) {
    testing::TempRuntimeDir dir;
    auto first = SessionLock::try_acquire();
    ASSERT_TRUE(first && first->has_value());
    auto second = SessionLock::try_acquire();
    ASSERT_TRUE(second);
    EXPECT_FALSE(second->has_value());
    first->reset();
    EXPECT_TRUE(SessionLock::try_acquire()->has_value());
}

TEST(ProcessRace, WriterKilledMidLoopLeavesAParseableFileAndAFreeLock) {
    testing::TempRuntimeDir dir;
    pid_t writer = spawn([] {
        for (long n = 1;; ++n) {
            if (!ipc::write_session_credential(args_for("u", n))) return 1;
        }
    });
    // Let it get well into its loop before killing it.
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    while (Clock::now() < deadline) {
        auto s = store::read();
        if (s && s->expiresAt >= 200) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ::kill(writer, SIGKILL);
    EXPECT_EQ(wait_exit(writer), 128 + SIGKILL);
    auto s = store::read();
    ASSERT_TRUE(s);
    EXPECT_GE(s->expiresAt, 200);
    EXPECT_TRUE(SessionLock::try_acquire()->has_value());
    EXPECT_TRUE(ipc::write_session_credential(args_for("u", 1000000)));
}

TEST(LockFile, RuntimeDirectoryAndLockFileAreCreatedOnFirstAttempt) {
    testing::TempRuntimeDir dir;
    ::setenv("ORVANE_SESSION_RUNTIME_DIR", (dir.path() / "a" / "b").c_str(), 1);
    EXPECT_TRUE(SessionLock::try_acquire()->has_value());
    EXPECT_TRUE(testing::exists(dir.path() / "a" / "b" / "orvane-session.lock"));
}

}  // namespace
}  // namespace orvane::session
