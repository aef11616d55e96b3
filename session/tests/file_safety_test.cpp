// What the store and the commands do with files they did not make: links planted at the names they
// write, FIFOs and devices where the session belongs, and the privacy of the runtime directory.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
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

// Builds a complete argument object for the write command. Only the access token and expiry vary,
// so each case can tell the old session ("old", 5) from the new one ("new", 9) by its access token
// alone.
json write_args(const std::string& access, std::int64_t expires_at) {
    return {{"accessToken", access},   {"refreshToken", "r"}, {"idToken", nullptr},
            {"expiresAt", expires_at}, {"orgId", "org-1"},    {"userKey", "user-1:org-1"},
            {"scopes", json::array()}, {"updatedBy", "tests"}};
}

// Runs `fn` on another thread and answers whether it finished within a generous time. When it did not,
// `unblock` is run so the thread can end before the test does.
bool finishes(const std::function<void()>& fn, const std::function<void()>& unblock) {
    // std::launch::async forces a real thread, so a call stuck in open() on a FIFO cannot stall
    // the test's own thread; twenty seconds is the limit for "did not block".
    auto done = std::async(std::launch::async, fn);
    if (done.wait_for(std::chrono::seconds(20)) == std::future_status::ready) return true;
    // unblock must run before the second wait, because done.wait() and the future's destructor
    // would otherwise wait forever on the stuck call. The answer stays false even if fn finishes
    // once released.
    unblock();
    done.wait();
    return false;
}

// Opening the write end of a FIFO without a reader fails; with a reader waiting it releases the reader.
void release_fifo_reader(const std::filesystem::path& fifo) {
    // A non-blocking open for writing succeeds only while some reader holds the FIFO open, and it
    // fails at once otherwise, so this never hangs.
    int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) ::close(fd);
    // A writer blocked in open(O_WRONLY) is released by a reader.
    fd = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    // Both directions are tried because the helper does not know which way the stuck call opened
    // the FIFO; each descriptor is closed at once so neither end stays held.
    if (fd >= 0) ::close(fd);
}

// Each case plants a symbolic link to victim.txt at a name the command writes. A write still
// succeeds and installs "new"; a sign-out fails and leaves "old"; in both the victim must still
// read "precious".
TEST(FileSafety, LinksAtTheNamesWeWriteAreNeverFollowed) {
    struct Case {
        const char* what;
        std::string name;           // where the link is planted
        std::function<bool()> act;  // the operation; answers whether it succeeded
        bool succeeds;
        std::string session_after;  // expected accessToken afterwards, "" for no session
    };
    // The temporary name carries this process's id, so the link sits exactly where a write from
    // this process puts its temporary file.
    const std::string tmp_name = "orvane-session.tmp." + std::to_string(::getpid());
    const Case cases[] = {
        {"temporary file of a write", tmp_name,
         [] { return static_cast<bool>(ipc::write_session_credential(write_args("new", 9))); }, true, "new"},
        {"logout marker of a sign-out", "orvane-session.logout",
         [] { return static_cast<bool>(ipc::clear_session_credential()); }, false, "old"},
    };
    // A fresh TempRuntimeDir per case keeps a link or session left by one case away from the next.
    for (const auto& c : cases) {
        TempRuntimeDir dir;
        // The "old" session is written before the link exists, so only the operation under test
        // meets the link.
        ASSERT_TRUE(ipc::write_session_credential(write_args("old", 5)));
        const auto victim = dir.file("victim.txt");
        write_text(victim, "precious");
        // create_symlink(target, link): the link is made at dir/c.name and points at the victim.
        std::filesystem::create_symlink(victim, dir.file(c.name));

        EXPECT_EQ(c.act(), c.succeeds) << c.what;
        EXPECT_EQ(read_text(victim), "precious") << c.what;
        // An ASSERT inside the loop returns from the whole test, so a case that leaves no session
        // ends the remaining cases too.
        auto session = store::read();
        ASSERT_TRUE(session) << c.what;
        EXPECT_EQ(session->accessToken, c.session_after) << c.what;
    }
}

TEST(FileSafety, ANonRegularFileWhereTheSessionBelongsReadsAsNoSessionWithoutBlocking) {
    TempRuntimeDir dir;
    const auto path = dir.file("orvane-session.json");
    // Opening a FIFO for reading blocks until a writer appears, so a reader that opened it plainly
    // would hang here.
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);

    std::optional<Session> read;
    // Both store::read and the read command go through finishes; if either hangs, the FIFO's
    // reader is released so the test can end and report it.
    ASSERT_TRUE(finishes([&] { read = store::read(); }, [&] { release_fifo_reader(path); }))
        << "reading a FIFO blocked";
    EXPECT_FALSE(read);
    // The result holds either ordered_json or an error; it starts as a successful null only so the
    // lambda can assign to it.
    ipc::CommandResult view = nlohmann::ordered_json(nullptr);
    ASSERT_TRUE(finishes([&] { view = ipc::read_session_credential(); }, [&] { release_fifo_reader(path); }));
    // The read command succeeds and reports null, the same view it gives when no session file
    // exists.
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
    // A sign-out that opened this FIFO for writing would wait for a reader that never comes.
    ASSERT_EQ(::mkfifo(marker.c_str(), 0600), 0);
    ipc::CommandResult result = nlohmann::ordered_json(nullptr);
    ASSERT_TRUE(
        finishes([&] { result = ipc::clear_session_credential(); }, [&] { release_fifo_reader(marker); }))
        << "the sign-out waited on the FIFO";
    // The failure leaves "old" in place, so the marker step fails before the session file is
    // touched.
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
    // A umask of 022 alone would give new directories 0755; expecting 0700 shows the code sets the
    // mode itself instead of relying on the umask.
    const mode_t old_mask = ::umask(022);
    for (const auto& c : cases) {
        TempRuntimeDir base;
        // Two missing levels make the code create parents too; only the innermost runtime
        // directory's mode is checked.
        const auto dir = base.path() / "nested" / "runtime";
        ::setenv("ORVANE_SESSION_RUNTIME_DIR", dir.c_str(), 1);
        // Each of the four entry points (sign-out, write command, lock and the low-level store
        // write) is expected to create the directory on its own.
        EXPECT_TRUE(c.act()) << c.what;
        struct stat st {};
        ASSERT_EQ(::stat(dir.c_str(), &st), 0) << c.what;
        EXPECT_EQ(st.st_mode & 0777, 0700u) << c.what;
    }
    // An existing directory that is too open is made private as well.
    TempRuntimeDir open_dir;
    // 0755 has no group or other write bit, so it is tightened to 0700 here, whereas the 0777,
    // 0770 and 0703 cases below are refused outright.
    ASSERT_EQ(::chmod(open_dir.path().c_str(), 0755), 0);
    EXPECT_TRUE(ipc::clear_session_credential());
    struct stat st {};
    ASSERT_EQ(::stat(open_dir.path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ::umask(old_mask);
}

// The access token of the session file at `path`, read directly (past every directory check); "" for none.
std::string token_at(const std::filesystem::path& path) {
    // read_from takes the path as given, so it can look inside a linked or foreign directory that
    // the commands refuse. An error and an absent session both give "".
    auto s = store::read_from(path);
    return s ? s->accessToken : "";
}

TEST(FileSafety, HostileRuntimeDirectoriesAndPlantedFilesAreRefusedAtOnce) {
    enum class Op { read, write, clear };
    struct Case {
        const char* what;
        // Sets the scene below `base`; the runtime directory is base/rt and base/victim.txt holds "precious".
        std::function<void(const std::filesystem::path& base)> plant;
        Op op;
        // Any "{rt}" in the text is replaced with the runtime directory's path inside the loop.
        const char* error;        // expected error after "session io: "; nullptr: the command succeeds
        // Relative to base, so a case can look through a link, as "elsewhere/..." does, where the
        // command refused to go.
        const char* session_at;   // a session file (below base) to look at afterwards
        const char* token_after;  // its access token then, "" for none
        // Handing a directory to another uid with chown requires root; such cases are skipped
        // otherwise.
        bool needs_root = false;
    };
    // Points the runtime directory at base/rt and writes a session whose token is "old"; the loop
    // has already set the same variable before plant runs.
    const auto old_session = [](const std::filesystem::path& base) {
        ::setenv("ORVANE_SESSION_RUNTIME_DIR", (base / "rt").c_str(), 1);
        ASSERT_TRUE(ipc::write_session_credential(write_args("old", 5)));
    };
    const auto fifo = [](const std::filesystem::path& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); };
    // Returns a plant function. mkdir's mode is masked by the umask, so chmod afterwards sets the
    // exact bits the case needs.
    const auto dir_with_mode = [](mode_t mode) {
        return [mode](const std::filesystem::path& base) {
            ASSERT_EQ(::mkdir((base / "rt").c_str(), 0700), 0);
            ASSERT_EQ(::chmod((base / "rt").c_str(), mode), 0);
        };
    };
    const Case cases[] = {
        {"runtime directory is a link to a directory",
         [](const std::filesystem::path& base) {
             std::filesystem::create_directory(base / "elsewhere");
             // base/rt now resolves to elsewhere; the empty token expected at elsewhere shows the
             // write did not pass through the link.
             std::filesystem::create_directory_symlink(base / "elsewhere", base / "rt");
         },
         Op::write, "runtime directory {rt} is a symbolic link", "elsewhere/orvane-session.json", ""},
        {"reading through a linked runtime directory",
         [](const std::filesystem::path& base) {
             std::filesystem::create_directory(base / "elsewhere");
             // A well-formed session, token "planted", waits behind the link: the read must fail
             // with an error instead of returning it, and the planted file stays as it was.
             write_text(base / "elsewhere" / "orvane-session.json",
                        serialize_session(make_session("planted", "r", 5)));
             std::filesystem::create_directory_symlink(base / "elsewhere", base / "rt");
         },
         Op::read, "runtime directory {rt} is a symbolic link", "elsewhere/orvane-session.json", "planted"},
        {"runtime directory writable by everyone", dir_with_mode(0777), Op::write,
         "runtime directory {rt} is writable by other users", "rt/orvane-session.json", ""},
        {"runtime directory writable by the group", dir_with_mode(0770), Op::clear,
         "runtime directory {rt} is writable by other users", "rt/orvane-session.json", ""},
        {"runtime directory writable by others", dir_with_mode(0703), Op::write,
         "runtime directory {rt} is writable by other users", "rt/orvane-session.json", ""},
        {"runtime directory made first by another user, holding a planted session",
         [](const std::filesystem::path& base) {
             ASSERT_EQ(::mkdir((base / "rt").c_str(), 0700), 0);
             write_text(base / "rt" / "orvane-session.json",
                        serialize_session(make_session("planted", "r", 5)));
             // Root makes the directory and its planted session, then hands it to uid 4242, so it
             // looks as if another user made it first; the read must refuse it although the file
             // inside parses.
             ASSERT_EQ(::chown((base / "rt").c_str(), 4242, 4242), 0);
         },
         Op::read, "runtime directory {rt} belongs to another user (uid 4242)", "rt/orvane-session.json",
         "planted", /*needs_root=*/true},
        {"runtime directory of another user, written to",
         [](const std::filesystem::path& base) {
             ASSERT_EQ(::mkdir((base / "rt").c_str(), 0700), 0);
             ASSERT_EQ(::chown((base / "rt").c_str(), 4242, 4242), 0);
         },
         Op::write, "runtime directory {rt} belongs to another user (uid 4242)", "rt/orvane-session.json", "",
         /*needs_root=*/true},
        {"a link at the lock name",
         [&](const std::filesystem::path& base) {
             old_session(base);
             // The lock file that old_session left is removed so the link can take its name; the
             // write must refuse rather than open victim.txt through it.
             std::filesystem::remove(base / "rt" / "orvane-session.lock");
             std::filesystem::create_symlink(base / "victim.txt", base / "rt" / "orvane-session.lock");
         },
         Op::write, "orvane-session.lock is not a regular file", "rt/orvane-session.json", "old"},
        {"a directory at the lock name",
         [&](const std::filesystem::path& base) {
             old_session(base);
             std::filesystem::remove(base / "rt" / "orvane-session.lock");
             std::filesystem::create_directory(base / "rt" / "orvane-session.lock");
         },
         Op::write, "orvane-session.lock is not a regular file", "rt/orvane-session.json", "old"},
        {"a FIFO at the lock name",
         [&](const std::filesystem::path& base) {
             old_session(base);
             std::filesystem::remove(base / "rt" / "orvane-session.lock");
             // The loop's unblock releases FIFOs at both the lock and the marker names, so a hang
             // here still ends the test.
             fifo(base / "rt" / "orvane-session.lock");
         },
         Op::clear, "orvane-session.lock is not a regular file", "rt/orvane-session.json", "old"},
        {"a directory at the marker name",
         [&](const std::filesystem::path& base) {
             old_session(base);
             std::filesystem::create_directory(base / "rt" / "orvane-session.logout");
         },
         Op::clear, "orvane-session.logout is not a regular file", "rt/orvane-session.json", "old"},
        {"a FIFO at the marker name",
         [&](const std::filesystem::path& base) {
             old_session(base);
             fifo(base / "rt" / "orvane-session.logout");
         },
         Op::clear, "orvane-session.logout is not a regular file", "rt/orvane-session.json", "old"},
        {"a link at the audit log's name (the sign-out succeeds, the target is untouched)",
         [&](const std::filesystem::path& base) {
             old_session(base);
             // The sign-out still succeeds and removes the session (token ""), but the audit line
             // must not be appended through the link into victim.txt.
             std::filesystem::create_symlink(base / "victim.txt", base / "rt" / "orvane-session.audit.jsonl");
         },
         Op::clear, nullptr, "rt/orvane-session.json", ""},
    };
    for (const auto& c : cases) {
        if (c.needs_root && ::geteuid() != 0) {
            std::fprintf(stderr, "skipped (needs root to make a directory of another user): %s\n", c.what);
            continue;
        }
        TempRuntimeDir base;
        const auto rt = base.path() / "rt";
        // The victim is written before plant so every case can check it afterwards, including
        // those whose plant never mentions it.
        write_text(base.file("victim.txt"), "precious");
        ::setenv("ORVANE_SESSION_RUNTIME_DIR", rt.c_str(), 1);
        c.plant(base.path());
        // An ASSERT inside a plant lambda only returns from that lambda, so fatal failures are
        // checked here to stop the test.
        if (::testing::Test::HasFatalFailure()) return;

        ipc::CommandResult result = nlohmann::ordered_json(nullptr);
        // release_fifo_reader ignores opens that fail, so releasing a name that holds no FIFO does
        // no harm.
        const auto unblock = [&] {
            release_fifo_reader(rt / "orvane-session.lock");
            release_fifo_reader(rt / "orvane-session.logout");
        };
        ASSERT_TRUE(finishes(
            [&] {
                result = c.op == Op::read    ? ipc::read_session_credential()
                         : c.op == Op::write ? ipc::write_session_credential(write_args("new", 9))
                                             : ipc::clear_session_credential();
            },
            unblock))
            << c.what << ": the command blocked";
        if (c.error == nullptr) {
            EXPECT_TRUE(result) << c.what << ": " << (result ? "" : result.error());
        } else {
            std::string expected = std::string("session io: ") + c.error;
            // Only the first "{rt}" is replaced: with rt at /x/rt, "runtime directory {rt} is a
            // symbolic link" becomes "session io: runtime directory /x/rt is a symbolic link".
            if (auto at = expected.find("{rt}"); at != std::string::npos)
                expected.replace(at, 4, rt.string());
            ASSERT_FALSE(result) << c.what << ": the command succeeded";
            EXPECT_EQ(result.error(), expected) << c.what;
        }
        EXPECT_EQ(read_text(base.file("victim.txt")), "precious") << c.what;
        EXPECT_EQ(token_at(base.path() / c.session_at), c.token_after) << c.what;
        // Ownership and mode are handed back so TempRuntimeDir can remove rt; without root the
        // chown fails and is ignored.
        if (::chown(rt.c_str(), ::geteuid(), ::getegid()) != 0) {
            // not ours to take back (not root): the fixture removes what it can
        }
        ::chmod(rt.c_str(), 0700);
    }
}

TEST(FileSafety, NoRelativeRuntimeDirectoryWithoutAHome) {
    ::unsetenv("ORVANE_SESSION_RUNTIME_DIR");
    const char* old_home = std::getenv("HOME");
    // Copied to a string because setenv may invalidate the pointer getenv returned.
    const std::string saved = old_home ? old_home : "";
    // An empty or relative HOME is not a home: the account's own directory is used instead.
    for (const char* home : {"", "relative/home", "."}) {
        ::setenv("HOME", home, 1);
        // With ORVANE_SESSION_RUNTIME_DIR unset the directory comes from HOME; for "",
        // "relative/home" and "." it must still be absolute.
        auto dir = runtime_dir();
        ASSERT_TRUE(dir) << "HOME=" << home;
        EXPECT_TRUE(dir->is_absolute()) << "HOME=" << home << " gave " << *dir;
    }
    if (old_home) ::setenv("HOME", saved.c_str(), 1);

    if (::geteuid() != 0) {
        std::fprintf(stderr, "skipped (needs root to become an account without a home): no home at all\n");
        return;
    }
    // An account with no home at all: a write is refused rather than made below the working directory.
    TempRuntimeDir cwd;
    // Mode 0777 lets the unprivileged child write here, so a fallback to the working directory
    // would succeed and leave the .orvane entry checked at the end.
    ASSERT_EQ(::chmod(cwd.path().c_str(), 0777), 0);
    ::unsetenv("ORVANE_SESSION_RUNTIME_DIR");
    // The fork keeps setuid and unsetenv out of the test process. Exit codes: 10 setup failed, 11
    // a directory was still found, 12 the write succeeded, 13 it failed with the wrong error.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::unsetenv("HOME");
        // setgid comes before setuid because once the uid is dropped the process may no longer
        // change its group.
        if (::chdir(cwd.path().c_str()) != 0 || ::setgid(54321) != 0 || ::setuid(54321) != 0) ::_exit(10);
        if (runtime_dir()) ::_exit(11);
        auto written = ipc::write_session_credential(write_args("new", 9));
        if (written) ::_exit(12);
        // rfind(prefix, 0) == 0 is a prefix test: the error must start with "session io: no home
        // directory".
        if (written.error().rfind("session io: no home directory", 0) != 0) ::_exit(13);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // WIFEXITED is false when the child was ended by a signal rather than by _exit.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_FALSE(testing::exists(cwd.file(".orvane")));
}

}  // namespace
}  // namespace orvane::session
