/*
 * Starts the desktop shell for this program and ends the process with its exit status. run reads
 * the process's own command line, and run_app configures a shell builder with two shared pending
 * queues (sign-in results and handoff tickets) as managed state, URL schemes, a single-instance
 * handler, notification routing, the host commands, start facts and a setup step. Setup fits or
 * shows the main window, starts the session watcher, whose events reach the page through
 * AppEventSink, and routes the start-up arguments. Arguments from later launches go through the
 * same router in announce mode and may bring the main window forward.
 */
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>

#include <orvane/host/run.hpp>
#include <orvane/launch/routing.hpp>
#include <orvane/session/store.hpp>
#include <orvane/session/watch.hpp>
#ifdef ORVANE_HOST_WINDOW_FIT
#include <orvane/window_fit/window_fit.hpp>
#endif

#include "app.hpp"
#include "config.hpp"

namespace orvane::host {
namespace {

using orvane::launch::PendingHandoffTickets;
using orvane::launch::PendingSsoResults;

// Hands the watcher's events to the shell, which marshals them onto the main loop.
class AppEventSink final : public orvane::session::watch::EventSink {
  public:
    // Holding the app by shared pointer keeps it alive as long as the watcher keeps this sink.
    explicit AppEventSink(std::shared_ptr<webshell::App> app) : app_(std::move(app)) {}
    // Converts each payload to the shell's Json type and emits it under the same event name.
    void emit(std::string_view event, const nlohmann::json& payload) override {
        app_->emit(event, webshell::Json(payload));
    }

  private:
    std::shared_ptr<webshell::App> app_;
};

// Applies a routing result: every emission goes to the page in list order, then the main window is
// raised only when the outcome asks for it.
void perform(webshell::App& app, const orvane::launch::RoutingOutcome& outcome) {
    for (const auto& emission : outcome.emissions) app.emit(emission.event, webshell::Json(emission.value));
    if (outcome.focus_main) focus_main(app);
}

// Splits /proc/self/cmdline, which is NUL-separated with a NUL after the last argument, so
// app\0--x\0 gives app and --x. Empty arguments in the middle survive, and an unreadable file
// gives an empty list.
std::vector<std::string> own_arguments() {
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> args;
    std::size_t start = 0;
    while (start < all.size()) {
        auto end = all.find('\0', start);
        if (end == std::string::npos) end = all.size();
        args.push_back(all.substr(start, end - start));
        // Stepping past the separator also ends the loop after the final NUL, so no empty trailing
        // argument is added.
        start = end + 1;
    }
    return args;
}

}  // namespace

// Does nothing without a main window; otherwise shows, unminimizes and focuses it in that order,
// ignoring each step's status.
void focus_main(webshell::App& app) {
    auto window = app.window(kMainWindow);
    if (!window) return;
    (void)window->show();
    (void)window->unminimize();
    (void)window->set_focus();
}

// Returns the shell's exit status, or kStartupFailureStatus when the shell fails to run. The
// queues are created once here and shared by the managed state and both launch handlers.
int run_app(std::vector<std::string> args, const StartHooks& hooks) {
    auto sso_results = std::make_shared<PendingSsoResults>();
    auto handoff_tickets = std::make_shared<PendingHandoffTickets>();

    webshell::Builder builder;
    builder.manage(sso_results).manage(handoff_tickets);
    builder.opener({.extra_schemes = {std::string(kLauncherScheme)}});
    builder.deep_link({std::string(kDeepLinkScheme)});
    // A later launch of the program lands here; its arguments are queued and announced to the
    // running page.
    builder.single_instance([sso_results, handoff_tickets](const std::shared_ptr<webshell::App>& app,
                                                           webshell::single_instance::Launch launch) {
        perform(*app,
                orvane::launch::route_arguments(launch.args, orvane::launch::LaunchMode::queue_and_announce,
                                                *sso_results, *handoff_tickets));
    });
    builder.notifications([](const std::shared_ptr<webshell::App>& app, std::string route) {
        perform(*app, orvane::launch::route_notification_activation(std::move(route)));
    });
    for (auto& command : host_commands()) builder.command(std::move(command));
    if (hooks.observe_calls) builder.observe_calls(hooks.observe_calls);
    // Whether the shared file holds a sign-in: the page then waits for the console instead of drawing the
    // sign-in screen as its first frame.
    builder.start_facts([] {
        const auto shared = orvane::session::store::read();
        // sharedSession is true only when a stored session exists with both a non-empty access
        // token and a non-empty refresh token.
        return webshell::Json{
            {"sharedSession", shared && !shared->accessToken.empty() && !shared->refreshToken.empty()}};
    });

#ifdef ORVANE_HOST_WINDOW_FIT
    // A hook from the caller takes precedence, which lets a test make installation fail.
    InstallWindowFit install = hooks.install ? hooks.install : InstallWindowFit(&orvane::window_fit::install);
#else
    // Without window fitting the window still has to appear.
    InstallWindowFit install =
        hooks.install ? hooks.install : InstallWindowFit([](const auto& window) { return window->show(); });
#endif
    builder.setup([sso_results, handoff_tickets,
                   install](const std::shared_ptr<webshell::App>& app) -> webshell::Status {
        // With no main window, installation is skipped; a failed installation returns its status
        // from setup before the watcher starts.
        if (auto window = app->window(kMainWindow)) {
            if (auto status = install(window); !status) return status;
        }
        // Polls every two seconds; the sink keeps the app alive for the watcher's thread.
        orvane::session::watch::spawn_session_watcher(std::chrono::seconds(2),
                                                      std::make_shared<AppEventSink>(app));
        // Start-up arguments are only queued, without the announcement that later launches get.
        perform(*app, orvane::launch::route_arguments(app->args(), orvane::launch::LaunchMode::queue_only,
                                                      *sso_results, *handoff_tickets));
        return webshell::ok();
    });

    // argv points into args, which must outlive builder.run; taking args by value gives mutable
    // buffers, and the trailing null follows the C argv convention while argc excludes it.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    auto status = builder.run(app_config(), static_cast<int>(args.size()), argv.data());
    // Reports the shell's error message on standard error before returning the failure status.
    if (!status) {
        std::cerr << "error while running the Orvane monetization app: " << status.error().message
                  << std::endl;
        return kStartupFailureStatus;
    }
    return *status;
}

void run() {
    // The status becomes the exit code; all C streams are flushed first because _exit does not
    // flush them.
    int status = run_app(own_arguments());
    // Leave without running destructors: the detached watcher thread may still be reading.
    std::fflush(nullptr);
    ::_exit(status);
}

}  // namespace orvane::host
