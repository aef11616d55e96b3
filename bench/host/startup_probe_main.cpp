// The host as shipped (stand-in page embedded) that prints the monotonic time of the page's first
// bridge call and exits at once: the end point of the start-up benchmark.
#include <unistd.h>

#include "app.hpp"
#include "call_clock.hpp"

int main(int argc, char** argv) {
    orvane::host::StartHooks hooks;
    hooks.observe_calls = [](std::string_view command) {
        print_call_time("first-call", command);
        ::_exit(0);
    };
    return orvane::host::run_app(std::vector<std::string>(argv, argv + argc), hooks);
}
