#pragma once
// The application builder: managed state, facilities, the command table and a one-time setup step,
// then the main loop. GUI-toolkit-free; the GTK/WebKit implementation lives in src/gtk/.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "webshell/assets.hpp"
#include "webshell/bridge.hpp"
#include "webshell/single_instance.hpp"
#include "webshell/window.hpp"

namespace webshell {

struct AppIdentity {
    std::string product_name;
    std::string version;
    std::string identifier;  // also names the single-instance rendezvous
    std::string package_name;
};

// Sizes in logical pixels, as a configuration states them.
struct WindowConfig {
    std::string label;
    std::string title;
    std::string content_path = "/index.html";
    std::uint32_t width = 800;
    std::uint32_t height = 600;
    std::uint32_t min_width = 0;
    std::uint32_t min_height = 0;
    bool visible = true;
    bool resizable = true;
    bool decorations = true;
};

struct AppConfig {
    AppIdentity identity;
    std::vector<WindowConfig> windows;
    // The app is served as "<scheme>://<host>/"; the scheme is registered secure and CORS-enabled.
    std::string scheme = "app";
    std::string host = "localhost";
    // When set ("http://localhost:5114"), the pages come from this server instead of the asset table, and
    // this origin is the app's: the bridge is bound to it alone. Only for development builds.
    std::string dev_server_origin;
    // Origins besides the app's own that the web view may navigate to; everything else goes to the
    // system's handler. Pages of these origins get no bridge.
    std::vector<std::string> navigable_origins;
    const AssetTable* assets = nullptr;
    PermissionSet permissions;
    // Name of the global marker object the bridge defines in pages of the app's origin.
    std::string bridge_global = "__WEBSHELL__";
    // GPU compositing (WebKit's default). Off, pages are painted on the CPU: without a GPU driver (a
    // virtual or remote display) the GL path runs on a software rasteriser and compiles its shaders on
    // the first run, which costs seconds before the first frame. Automation sessions (--automation)
    // always keep WebKit's default.
    bool gpu_compositing = true;

    std::string app_origin() const {
        return dev_server_origin.empty() ? scheme + "://" + host : dev_server_origin;
    }
};

class App : public WindowLookup {
  public:
    // Delivers an event to every web view of the app's origin. Callable from any thread.
    virtual void emit(std::string_view event, const Json& payload) = 0;
    // Opens a URL with the system's default handler (only http, https, mailto and the schemes the
    // configuration allows). Callable from any thread.
    virtual Status open_url(std::string_view url) = 0;
    virtual const std::vector<std::string>& args() const = 0;
    virtual const AppIdentity& identity() const = 0;
    virtual bool automation() const = 0;
    virtual void quit() = 0;

    template <class T>
    std::shared_ptr<T> state() const {
        auto found = states_.find(std::type_index(typeid(T)));
        return found == states_.end() ? nullptr : std::static_pointer_cast<T>(found->second);
    }

  protected:
    std::map<std::type_index, std::shared_ptr<void>> states_;
};

using CommandHandler = std::function<Result<Json>(App&, const Json& args)>;

struct Command {
    std::string name;
    std::vector<ArgSpec> args;
    CommandHandler handler;
};

using SetupStep = std::function<Status(const std::shared_ptr<App>&)>;
using SecondLaunchHandler = std::function<void(const std::shared_ptr<App>&, single_instance::Launch)>;
// Called on the main thread with the app path a desktop notification opens when the user activates it.
using NotificationHandler = std::function<void(const std::shared_ptr<App>&, std::string target)>;

struct OpenerOptions {
    std::vector<std::string> extra_schemes;  // besides http, https and mailto
};

class Builder {
  public:
    // Each type once; a second registration of the same type is an error at run().
    template <class T>
    Builder& manage(std::shared_ptr<T> state) {
        auto key = std::type_index(typeid(T));
        if (states_.count(key) != 0) duplicate_state_ = true;
        states_[key] = std::move(state);
        return *this;
    }

    Builder& opener(OpenerOptions options = {});
    // Deep links of these schemes: the association with the program comes from the installed .desktop
    // file, so nothing is registered at run time.
    Builder& deep_link(std::vector<std::string> schemes);
    Builder& single_instance(SecondLaunchHandler handler);
    // Desktop notifications (the "notification.send" operation) through the desktop's notification
    // service, with `on_activate` for the user's click on one.
    Builder& notifications(NotificationHandler on_activate);
    Builder& command(Command command);
    Builder& setup(SetupStep step);
    // Sees the name of every bridge call before it is judged; for instrumentation (benchmarks).
    Builder& observe_calls(std::function<void(std::string_view command)> observer);
    // Facts the page can read at once, before any call answers: `startFacts` on the bridge object, taken
    // when the window is built (so true of the window's first document; later ones ask the host).
    Builder& start_facts(std::function<Json()> facts);

    // Builds the app and runs the main loop. Answers the exit status once the loop ends (0 as well
    // when this launch was handed to a running instance), or the error that stopped start-up; in that
    // case no window is left open.
    Result<int> run(AppConfig config, int argc, char** argv);

  private:
    std::map<std::type_index, std::shared_ptr<void>> states_;
    bool duplicate_state_ = false;
    bool opener_ = false;
    OpenerOptions opener_options_;
    SecondLaunchHandler second_launch_;
    NotificationHandler notification_handler_;
    std::vector<Command> commands_;
    SetupStep setup_;
    std::function<void(std::string_view)> call_observer_;
    std::function<Json()> start_facts_;

    friend class GtkApp;
};

// The argument that turns on WebDriver automation.
inline constexpr std::string_view kAutomationFlag = "--automation";

}  // namespace webshell
