// The host program whose window fitting cannot be installed, for the start-up failure test.
#include <fstream>
#include <iterator>

#include "app.hpp"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv, argv + argc);
    orvane::host::StartHooks hooks;
    hooks.install = [](const std::shared_ptr<webshell::Window>&) -> webshell::Status {
        return webshell::Error{"no monitor answers (test)"};
    };
    return orvane::host::run_app(args, hooks);
}
