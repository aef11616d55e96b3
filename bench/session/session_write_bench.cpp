// Guarded session writes: single-process latency, and throughput / lock wait with writer processes
// contending, against the floor of an unlocked write-and-rename loop on the same disk.
//   session_write_bench [--processes N] [--seconds S] [--dir D]
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "orvane/session/ipc.hpp"
#include "orvane/session/store.hpp"

using namespace orvane::session;
using nlohmann::json;
using Clock = std::chrono::steady_clock;

namespace {

// n makes each access token distinct and also serves as expiresAt. The 600 padding characters give
// every record several hundred bytes to write.
json args_for(const std::string& user, long n) {
    return {{"accessToken", "access-" + std::to_string(n) + std::string(600, 'x')},
            {"refreshToken", "refresh-" + std::to_string(n)},
            {"expiresAt", n},
            {"orgId", "org-1"},
            {"userKey", user},
            {"scopes", {"monetization:reports:read", "launcher:monetization:read"}},
            {"updatedBy", "bench"}};
}

// v is taken by value, so sorting leaves the caller's list untouched. The index is floor(p·size),
// capped at the last element: with 2000 values, p 0.5 reads index 1000 and p 0.99 reads index
// 1980. An empty list gives 0.
double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

// One guarded write as the UI makes it: the guard is what was read just before.
double guarded_write_us(long n) {
    // view is dereferenced without a check, so a session must already be stored; main seeds one
    // before the first call.
    auto view = ipc::read_session_credential();
    json args = args_for("u", n);
    const json v = json::parse(view->dump());
    // Copies four fields of the session just read into expectedSession as the write's guard.
    args["expectedSession"] = {{"accessToken", v["accessToken"]},
                               {"refreshToken", v["refreshToken"]},
                               {"userKey", v["userKey"]},
                               {"updatedAt", v["updatedAt"]}};
    // Only the write command is timed; the read and the building of the guard fall outside t0..t1.
    const auto t0 = Clock::now();
    auto r = ipc::write_session_credential(args);
    const auto t1 = Clock::now();
    // Any failed write ends the whole benchmark with status 1.
    if (!r) {
        std::fprintf(stderr, "write failed: %s\n", r.error().c_str());
        std::exit(1);
    }
    return std::chrono::duration<double, std::micro>(t1 - t0).count();
}

void floor_write(const std::filesystem::path& path, const std::string& text) {
    // The temporary name carries the pid, so concurrent writers never share a temporary file, and
    // the rename replaces the target in one step. Each write is open, write, close and rename,
    // with no lock and no fsync.
    const std::string tmp = path.string() + ".floor." + std::to_string(::getpid());
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0 || ::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) std::exit(1);
    ::close(fd);
    if (::rename(tmp.c_str(), path.c_str()) != 0) std::exit(1);
}

// Lives in a shared anonymous mapping so that the forked writers' counts reach the parent. It
// holds at most 64 writers, which matches the clamp in main, and 4096 timings per writer. Writes
// past that limit count in ops but leave no timing.
struct Shared {
    long ops[64];
    double waits_us[64][4096];
    long n_waits[64];
};

struct Contended {
    double ops_per_s;
    double p50_us, p99_us;
};

// Runs `processes` writers for `seconds`; `locked` picks the session command or the floor loop.
Contended run_contended(int processes, double seconds, bool locked, const std::filesystem::path& dir) {
    // An anonymous mapping starts zero-filled, so every n_waits begins at 0. The ops entry of a
    // writer that exits early stays 0.
    auto* shared = static_cast<Shared*>(
        ::mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    Session sample;
    sample.accessToken = "access-1" + std::string(600, 'x');
    sample.refreshToken = "refresh-1";
    sample.scopes = {"monetization:reports:read", "launcher:monetization:read"};
    sample.updatedBy = "bench";
    // Serialized once before forking, so each floor write stores the same text and measures only
    // the file work.
    const std::string text = serialize_session(sample);
    const auto start = Clock::now();
    // The deadline is fixed before any fork, so every writer stops at the same moment. A writer
    // forked later runs slightly shorter.
    const auto end =
        start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    std::vector<pid_t> pids;
    for (int p = 0; p < processes; ++p) {
        pid_t pid = ::fork();
        if (pid == 0) {
            long n = 0;
            const std::string user = "writer-" + std::to_string(p);
            // A write begun just before the deadline still completes, so a run can overrun by one
            // write.
            while (Clock::now() < end) {
                const auto t0 = Clock::now();
                if (locked) {
                    // These writes carry no expectedSession, unlike guarded_write_us, and each
                    // writer uses its own userKey. On failure the child exits with status 1 and
                    // leaves its ops at 0.
                    if (!ipc::write_session_credential(args_for(user, ++n))) std::_Exit(1);
                } else {
                    ++n;
                    floor_write(dir / "orvane-session.json", text);
                }
                // Measures each whole write, including any wait for the lock, which is why these
                // are stored as waits.
                const double us = std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
                long& k = shared->n_waits[p];
                if (k < 4096) shared->waits_us[p][k++] = us;
            }
            shared->ops[p] = n;
            // _Exit skips the atexit handlers and stdio flushing that the child inherited from the
            // parent.
            std::_Exit(0);
        }
        pids.push_back(pid);
    }
    for (pid_t pid : pids) ::waitpid(pid, nullptr, 0);
    // Measured after every writer has been reaped, so fork time and overrun are included. For
    // example, 40000 writes over 5.02 s give about 7968 writes/s.
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    long total = 0;
    std::vector<double> waits;
    for (int p = 0; p < processes; ++p) {
        total += shared->ops[p];
        waits.insert(waits.end(), shared->waits_us[p], shared->waits_us[p] + shared->n_waits[p]);
    }
    ::munmap(shared, sizeof(Shared));
    return {static_cast<double>(total) / elapsed, percentile(waits, 0.5), percentile(waits, 0.99)};
}

}  // namespace

int main(int argc, char** argv) {
    int processes = 8;
    double seconds = 5;
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "orvane-session-bench";
    // Flags are read in pairs, and an unknown flag skips its value. A non-numeric process count
    // becomes 0 through atoi and is then clamped to 1.
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string flag = argv[i];
        if (flag == "--processes")
            processes = std::clamp(std::atoi(argv[i + 1]), 1, 64);
        else if (flag == "--seconds")
            seconds = std::atof(argv[i + 1]);
        else if (flag == "--dir")
            dir = argv[i + 1];
    }
    // Wiping and recreating the directory starts each run without a stored session. The
    // environment variable is set before any session call.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    ::setenv("ORVANE_SESSION_RUNTIME_DIR", dir.c_str(), 1);

    // Single process: guarded writes one after another.
    if (!ipc::write_session_credential(args_for("u", 0))) return 1;
    // The unguarded write above seeds the session that the first guarded write reads.
    std::vector<double> single;
    for (long n = 1; n <= 2000; ++n) single.push_back(guarded_write_us(n));
    std::printf("single process guarded write: median %.1f us, p99 %.1f us (2000 writes)\n",
                percentile(single, 0.5), percentile(single, 0.99));

    // Both contended runs use the same directory, floor first and then locked.
    const Contended floor = run_contended(processes, seconds, false, dir);
    const Contended locked = run_contended(processes, seconds, true, dir);
    std::printf(
        "floor  (%d processes, unlocked write+rename): %.0f writes/s, per-write median %.1f us, p99 %.1f "
        "us\n",
        processes, floor.ops_per_s, floor.p50_us, floor.p99_us);
    std::printf(
        "locked (%d processes, write command):         %.0f writes/s, per-write median %.1f us, p99 %.1f "
        "us\n",
        processes, locked.ops_per_s, locked.p50_us, locked.p99_us);
    // A value below 1 means locking costs throughput, for example 3000 / 12000 writes/s gives
    // 0.25.
    std::printf("contended throughput / floor: %.2f\n", locked.ops_per_s / floor.ops_per_s);
    std::filesystem::remove_all(dir);
    return 0;
}
