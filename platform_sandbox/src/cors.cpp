/*
 * Grants cross-origin access by exact string match of the request's Origin against a list.
 * apply_cors adds the response headers to ordinary answers, and register_preflight installs an
 * OPTIONS handler for every path.
 */
#include "cors.h"

#include <algorithm>

namespace sandbox {

bool origin_allowed(const std::vector<std::string>& allowed, const std::string& origin) {
    // An absent Origin header reads as empty and is never allowed.
    return !origin.empty() && std::find(allowed.begin(), allowed.end(), origin) != allowed.end();
}

void apply_cors(const std::vector<std::string>& allowed, const httplib::Request& req,
                httplib::Response& res) {
    // Set on every answer, allowed or not, because the response varies with Origin.
    res.set_header("Vary", "Origin");
    std::string origin = req.get_header_value("Origin");
    if (!origin_allowed(allowed, origin)) return;
    res.set_header("Access-Control-Allow-Origin", origin);
    res.set_header("Access-Control-Allow-Credentials", "true");
    res.set_header("Access-Control-Expose-Headers", "Content-Disposition");
}

void register_preflight(httplib::Server& svr, const std::vector<std::string>& allowed) {
    // The list is captured by value, so the handler keeps its own copy after the caller's vector
    // is gone. A disallowed origin still gets 204, only without the allow headers.
    svr.Options(".*", [allowed](const httplib::Request& req, httplib::Response& res) {
        res.status = 204;
        if (!origin_allowed(allowed, req.get_header_value("Origin"))) return;
        res.set_header("Access-Control-Allow-Methods", "GET, POST, PUT, PATCH, DELETE, OPTIONS");
        res.set_header("Access-Control-Allow-Headers", "Authorization, Content-Type, X-Enterprise-Id");
        res.set_header("Access-Control-Max-Age", "600");
    });
}

}  // namespace sandbox
