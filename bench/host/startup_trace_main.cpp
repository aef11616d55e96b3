// The host as shipped (the real UI embedded) that prints the monotonic time of every bridge call the
// page makes: where the start-up spends its time between the exec and the settled screen.

#include "app.hpp"
#include "call_clock.hpp"

int main(int argc, char** argv) {
    orvane::host::StartHooks hooks;
    hooks.observe_calls = [](std::string_view command) { print_call_time("call", command); };
    return orvane::host::run_app(std::vector<std::string>(argv, argv + argc), hooks);
}
