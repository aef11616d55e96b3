// HTTP glue shared by the route modules: JSON answers, authentication, query parameters and the
// wrapper that turns refusals into JSON error answers.
#pragma once

#include <httplib.h>

#include <functional>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "access.h"
#include "app.h"
#include "body.h"
#include "errors.h"

namespace sandbox {

using Req = httplib::Request;
using Res = httplib::Response;
using nlohmann::json;

void send_json(Res& res, const json& body, int status = 200);
void send_error(Res& res, int status, const std::string& message);
void no_content(Res& res);

// The caller behind the bearer token; for event streams also the access_token query parameter.
// Throws 401 for a missing, forged, expired or signed-out token.
AuthContext authenticate(App& app, const Req& req, bool allow_query_token = false);

// 403 unless the caller holds one of the scopes.
void require_scope(const AuthContext& ctx, const std::vector<std::string_view>& any_of);

// Query parameters; absurd values are 400s.
std::optional<int64_t> query_int(const Req& req, const char* name, int64_t lo, int64_t hi);
std::optional<std::string> query_str(const Req& req, const char* name, size_t max_len = 256);
// The "limit" of a list: 100 rows unless the client asks for 1 to 1000.
int64_t page_limit(const Req& req);
json body_json(const Req& req, bool allow_empty = false);

std::string new_id(std::string_view prefix);

// Appends to the unified audit log as the "enterprise" source.
void audit(Db& db, const AuthContext& ctx, const std::string& action, const std::string& resource_type,
           const std::string& resource_id);

// Adds a notification for a user and wakes the event streams.
json push_notification(App& app, Db& db, const std::string& user_id, const json& fields);

// Text for an HTML page the server draws (the stand-in provider and consent pages): markup characters
// escaped.
std::string html_escape(const std::string& s);

// Ad sources of an ad unit ranked by eCPM x fill rate over [from, to] (days since the epoch).
json rank_networks(Db& db, const std::string& unit, const std::optional<std::string>& country, int64_t from,
                   int64_t to, RoleView view);

using AuthedHandler = std::function<void(const Req&, Res&, const AuthContext&)>;
using WriteHandler = std::function<void(const Req&, Res&, const AuthContext&, const BodyReader&)>;
using PublicHandler = std::function<void(const Req&, Res&)>;

// Registers a handler for one method ("GET", "POST", "PUT", "PATCH" or "DELETE") and path.
void add_route(httplib::Server& svr, const char* method, const std::string& path, PublicHandler handler);

class Router {
  public:
    Router(httplib::Server& svr, App& app) : svr_(svr), app_(app) {}
    void pub(const char* method, const std::string& pattern, PublicHandler handler);
    void authed(const char* method, const std::string& pattern, AuthedHandler handler);
    // A write for holders of one of `scopes`, whose JSON object body may hold only the `members` named:
    // the caller is checked before the body is read, so a refused caller learns nothing about the body.
    void write(const char* method, const std::string& pattern, const std::vector<std::string_view>& scopes,
               std::vector<std::string_view> members, WriteHandler handler);
    // GET pattern: a page of the rows of `resource` the caller may see, for holders of a read scope;
    // with a `filter` column, a query parameter of the same name narrows it to the rows holding its value.
    void list(const std::string& pattern, const std::vector<std::string_view>& read_scopes,
              const Resource& resource, const char* order, const char* filter = nullptr);
    App& app() { return app_; }
    httplib::Server& server() { return svr_; }

  private:
    httplib::Server& svr_;
    App& app_;
};

// Runs a handler, answering its refusals as JSON errors.
void guarded(Res& res, const std::function<void()>& fn);

void register_auth_routes(Router& r);
void register_sso_routes(Router& r);
void register_identity_routes(Router& r);
void register_notification_routes(Router& r);
void register_report_routes(Router& r);
void register_supply_routes(Router& r);
void register_inventory_routes(Router& r);
void register_mediation_routes(Router& r);
void register_finance_routes(Router& r);
void register_dsp_routes(Router& r);
void register_alert_routes(Router& r);
void register_open_routes(Router& r);
void register_ai_routes(Router& r);
void register_audit_routes(Router& r);
void register_sandbox_routes(Router& r);

inline const std::string API = "/api/v1";
inline const std::string ID = "([^/]+)";

}  // namespace sandbox
