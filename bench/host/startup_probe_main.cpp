// The host as shipped (stand-in page embedded) that prints the monotonic time of the page's first
// bridge call and exits at once: the end point of the start-up benchmark.
#include <time.h>
#include <unistd.h>

#include <cstdio>

#include "app.hpp"

int main(int argc, char** argv) {
    orvane::host::StartHooks hooks;
    hooks.observe_calls = [](std::string_view command) {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        std::printf("first-call %lld %.*s\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec,
                    static_cast<int>(command.size()), command.data());
        std::fflush(stdout);
        ::_exit(0);
    };
    return orvane::host::run_app(std::vector<std::string>(argv, argv + argc), hooks);
}
