#pragma once
// Assembly of the host application; run() is a thin wrapper around run_app().
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <webshell/app.hpp>

namespace orvane::host {

using InstallWindowFit = std::function<webshell::Status(const std::shared_ptr<webshell::Window>&)>;

// Test seams. Left empty, the real window fitting is installed.
struct StartHooks {
    InstallWindowFit install;
    std::function<void(std::string_view command)> observe_calls;
};

// Brings the main window forward; failures are ignored. Safe from any thread.
void focus_main(webshell::App& app);

// The five host commands.
std::vector<webshell::Command> host_commands();

// Runs the application with `args` (program path first) and answers the process's exit status; on a
// start-up failure writes the fatal message to standard error and answers 101.
int run_app(std::vector<std::string> args, const StartHooks& hooks = {});

inline constexpr int kStartupFailureStatus = 101;

}  // namespace orvane::host
