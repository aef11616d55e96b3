// orvane-session: the shared session from the command line, for scripts, tests and other products.
//   orvane-session read                     prints the read view, or null
//   orvane-session write < args.json        writes (the same arguments as the host command)
//   orvane-session clear                    signs out (marker, removal, audit line)
//   orvane-session watch [--interval-ms N]  prints one JSON line per event
#include <chrono>
#include <cstdio>
#include <iostream>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "orvane/session/ipc.hpp"
#include "orvane/session/watch.hpp"

namespace {

using namespace orvane::session;

int usage() {
    std::cerr << "usage: orvane-session read | write | clear | watch [--interval-ms N]\n";
    return 2;
}

int finish(const ipc::CommandResult& result, bool print_answer) {
    if (!result) {
        std::cerr << result.error() << '\n';
        return 1;
    }
    if (print_answer) std::cout << result->dump() << '\n';
    return 0;
}

class StdoutSink final : public watch::EventSink {
  public:
    void emit(std::string_view event, const nlohmann::json& payload) override {
        nlohmann::ordered_json line;
        line["event"] = event;
        line["payload"] = payload;
        std::lock_guard<std::mutex> guard(mutex_);
        std::cout << line.dump() << std::endl;  // flushed: readers follow the stream line by line
    }

  private:
    std::mutex mutex_;
};

int run_watch(int argc, char** argv) {
    long interval_ms = 2000;
    for (int i = 2; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--interval-ms" && i + 1 < argc) {
            try {
                interval_ms = std::stol(argv[++i]);
            } catch (...) {
                return usage();
            }
            if (interval_ms <= 0) return usage();
        } else {
            return usage();
        }
    }
    watch::spawn_session_watcher(std::chrono::milliseconds(interval_ms), std::make_shared<StdoutSink>());
    for (;;) std::this_thread::sleep_for(std::chrono::hours(24));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    const std::string command = argv[1];
    if (command == "read" && argc == 2) return finish(ipc::read_session_credential(), true);
    if (command == "clear" && argc == 2) return finish(ipc::clear_session_credential(), false);
    if (command == "watch") return run_watch(argc, argv);
    if (command == "write" && argc == 2) {
        std::string input((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
        nlohmann::json args = nlohmann::json::parse(input, nullptr, /*allow_exceptions=*/false);
        if (args.is_discarded()) {
            std::cerr << "invalid arguments: standard input is not one JSON object\n";
            return 1;
        }
        return finish(ipc::write_session_credential(args), false);
    }
    return usage();
}
