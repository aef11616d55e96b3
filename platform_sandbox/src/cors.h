// Cross-origin access for the desktop UI's origin and the UI development server.
#pragma once

#include <httplib.h>

#include <string>
#include <vector>

namespace sandbox {

bool origin_allowed(const std::vector<std::string>& allowed, const std::string& origin);
// Adds the CORS answer headers when the request's Origin is allowed (echoing it, with credentials).
void apply_cors(const std::vector<std::string>& allowed, const httplib::Request& req, httplib::Response& res);
// Answers preflight requests for every path.
void register_preflight(httplib::Server& svr, const std::vector<std::string>& allowed);

}  // namespace sandbox
