// The host as shipped (the real UI embedded) that prints the monotonic time of every bridge call the
// page makes: where the start-up spends its time between the exec and the settled screen.
#include <time.h>

#include <cstdio>

#include "app.hpp"

int main(int argc, char** argv) {
    orvane::host::StartHooks hooks;
    hooks.observe_calls = [](std::string_view command) {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        std::printf("call %lld %.*s\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec,
                    static_cast<int>(command.size()), command.data());
        std::fflush(stdout);
    };
    return orvane::host::run_app(std::vector<std::string>(argv, argv + argc), hooks);
}
