// What the store and the commands do with files they did not make: links planted at the names they
// write, FIFOs and devices where the session belongs, and the privacy of the runtime directory.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <future>

#include <gtest/gtest.h>

#include "orvane/session/ipc.hpp"
#include "orvane/session/lock.hpp"
#include "orvane/session/store.hpp"
#include "test_support.hpp"

namespace orvane::session {
namespace {

using nlohmann::json;
using testing::make_session;
using testing::read_text;
using testing::TempRuntimeDir;
using testing::write_text;

json write_args(const std::string& access, std::int64_t expires_at) {
    return {{"accessToken", access},   {"refreshToken", "r"}, {"idToken", nullptr},
            {"expiresAt", expires_at}, {"orgId", "org-1"},    {"userKey", "user-1:org-1"},
            {"scopes", json::array()}, {"updatedBy", "tests"}};
}

// Runs `fn` on another thread and answers whether it finished within a generous time. When it did not,
// `unblock` is run so the thread can end before the test does.
bool finishes(const std::function<void()>& fn, const std::function<void()>& unblock) {
    auto done = std::async(std::launch::async, fn);
    if (done.wait_for(std::chrono::seconds(20)) == std::future_status::ready) return true;
    unblock();
    done.wait();
    return false;
}

// Opening the write end of a FIFO without a reader fails; with a reader waiting it releases the reader.
void release_fifo_reader(const std::filesystem::path& fifo) {
    int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) ::close(fd);
    // A writer blocked in open(O_WRONLY) is released by a reader.
    fd = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    if (fd >= 0) ::close(fd);
}

TEST(FileSafety, LinksAtTheNamesWeWriteAreNeverFollowed) {
    struct Case {
        const char* what;
        std::string name;           // where the link is planted
        std::function<bool()> act;  // the operation; answers whether it succeeded
        bool succeeds;
        std::string session_after;  // expected accessToken afterwards, "" for no session
    };
    const std::string tmp_name = "orvane-session.tmp." + std::to_string(::getpid());
    const Case cases[] = {
        {"temporary file of a write", tmp_name,
         [] { return static_cast<bool>(ipc::write_session_credential(write_args("new", 9))); }, true, "new"},
        {"logout marker of a sign-out", "orvane-session.logout",
         [] { return static_cast<bool>(ipc::clear_session_credential()); }, false, "old"},
    };
    for (const auto& c : cases) {
        TempRuntimeDir dir;
        ASSERT_TRUE(ipc::write_session_credential(write_args("old", 5)));
        const auto victim = dir.file("victim.txt");
        write_text(victim, "precious");
        std::filesystem::create_symlink(victim, dir.file(c.name));

        EXPECT_EQ(c.act(), c.succeeds) << c.what;
        EXPECT_EQ(read_text(victim), "precious") << c.what;
        auto session = store::read();
        ASSERT_TRUE(session) << c.what;
        EXPECT_EQ(session->accessToken, c.session_after) << c.what;
    }
}

TEST(FileSafety, ANonRegularFileWhereTheSessionBelongsReadsAsNoSessionWithoutBlocking) {
    TempRuntimeDir dir;
    const auto path = dir.file("orvane-session.json");
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);

    std::optional<Session> read;
    ASSERT_TRUE(finishes([&] { read = store::read(); }, [&] { release_fifo_reader(path); }))
        << "reading a FIFO blocked";
    EXPECT_FALSE(read);
    ipc::CommandResult view = nlohmann::ordered_json(nullptr);
    ASSERT_TRUE(finishes([&] { view = ipc::read_session_credential(); }, [&] { release_fifo_reader(path); }));
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->is_null());

    // A device is not a session either.
    auto device = store::read_from("/dev/zero");
    ASSERT_FALSE(device);
    EXPECT_EQ(device.error().message, "not a regular file");
}

TEST(FileSafety, AFifoAtTheMarkerFailsTheSignOutInsteadOfHangingIt) {
    TempRuntimeDir dir;
    ASSERT_TRUE(ipc::write_session_credential(write_args("old", 5)));
    const auto marker = dir.file("orvane-session.logout");
    ASSERT_EQ(::mkfifo(marker.c_str(), 0600), 0);
    ipc::CommandResult result = nlohmann::ordered_json(nullptr);
    ASSERT_TRUE(
        finishes([&] { result = ipc::clear_session_credential(); }, [&] { release_fifo_reader(marker); }))
        << "the sign-out waited on the FIFO";
    EXPECT_FALSE(result);
    EXPECT_EQ(store::read()->accessToken, "old");
}

TEST(FileSafety, TheRuntimeDirectoryIsPrivateFromTheFirstOperation) {
    struct Case {
        const char* what;
        std::function<bool()> act;
    };
    const Case cases[] = {
        {"sign-out", [] { return static_cast<bool>(ipc::clear_session_credential()); }},
        {"write", [] { return static_cast<bool>(ipc::write_session_credential(write_args("a", 1))); }},
        {"lock", [] { return SessionLock::try_acquire() && true; }},
        {"store write", [] { return static_cast<bool>(store::write_unlocked(make_session("a", "r", 1))); }},
    };
    const mode_t old_mask = ::umask(022);
    for (const auto& c : cases) {
        TempRuntimeDir base;
        const auto dir = base.path() / "nested" / "runtime";
        ::setenv("ORVANE_SESSION_RUNTIME_DIR", dir.c_str(), 1);
        EXPECT_TRUE(c.act()) << c.what;
        struct stat st {};
        ASSERT_EQ(::stat(dir.c_str(), &st), 0) << c.what;
        EXPECT_EQ(st.st_mode & 0777, 0700u) << c.what;
    }
    // An existing directory that is too open is made private as well.
    TempRuntimeDir open_dir;
    ASSERT_EQ(::chmod(open_dir.path().c_str(), 0755), 0);
    EXPECT_TRUE(ipc::clear_session_credential());
    struct stat st {};
    ASSERT_EQ(::stat(open_dir.path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ::umask(old_mask);
}

}  // namespace
}  // namespace orvane::session
