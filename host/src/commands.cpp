/*
 * Builds the table of host commands the UI can invoke. The three credential commands hand their
 * arguments to the session IPC functions and convert the result. The two take commands drain the
 * pending SSO and handoff queues stored as app state. Each handler receives the App, so queue
 * access goes through the state registered for that type.
 */
#include <orvane/launch/routing.hpp>
#include <orvane/session/ipc.hpp>

#include "app.hpp"

namespace orvane::host {
namespace {

using webshell::ArgSpec;
using webshell::ArgType;
using webshell::Json;

// An error result becomes a webshell error carrying the same error value, and a success yields its
// JSON value.
webshell::Result<Json> from_session(orvane::session::ipc::CommandResult result) {
    if (!result) return webshell::Error{result.error()};
    return std::move(result).value();
}

// Queue is PendingSsoResults or PendingHandoffTickets, and the distinct types select which
// registered state is read.
template <class Queue>
webshell::Result<Json> take_all(webshell::App& app) {
    auto pending = app.state<Queue>();
    // When no queue of that type is registered, the UI gets an empty array, the same answer as for
    // an empty queue.
    if (!pending) return Json::array();
    // The queue is emptied by this call, so each pending value reaches the UI at most once.
    return Json(pending->take());
}

}  // namespace

std::vector<webshell::Command> host_commands() {
    return {
        {"read_session_credential",
         {},
         [](webshell::App&, const Json& args) {
             return from_session(orvane::session::ipc::read_session_credential(nlohmann::json(args)));
         }},
        {"write_session_credential",
         {
             {"accessToken", ArgType::String},
             {"refreshToken", ArgType::String},
             {.key = "idToken", .type = ArgType::String, .optional = true, .nullable = true},
             {"expiresAt", ArgType::Integer},
             {.key = "orgId", .type = ArgType::String, .optional = true, .nullable = true},
             {.key = "userKey", .type = ArgType::String, .optional = true, .nullable = true},
             {"scopes", ArgType::StringArray},
             {"updatedBy", ArgType::String},
             {.key = "expectedSession", .type = ArgType::Object, .optional = true, .nullable = true},
         },
         [](webshell::App&, const Json& args) {
             return from_session(orvane::session::ipc::write_session_credential(nlohmann::json(args)));
         }},
        {"clear_session_credential",
         {},
         [](webshell::App&, const Json& args) {
             return from_session(orvane::session::ipc::clear_session_credential(nlohmann::json(args)));
         }},
        {"take_pending_sso_results",
         {},
         [](webshell::App& app, const Json&) { return take_all<orvane::launch::PendingSsoResults>(app); }},
        {"take_pending_launcher_handoffs",
         {},
         [](webshell::App& app, const Json&) {
             return take_all<orvane::launch::PendingHandoffTickets>(app);
         }},
    };
}

}  // namespace orvane::host
