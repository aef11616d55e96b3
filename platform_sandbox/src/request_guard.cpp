/*
 * Builds the list of Host values this server answers to and screens each request before routing.
 * own_hosts turns the settings and port into lower-case host strings, and request_refusal gets
 * that list with the allowed origins. The checks run in a fixed order: Host first, then a foreign
 * Origin on a /sandbox/ path, then the body type of POST, PUT, PATCH and DELETE. The first failure
 * is returned as a status and message; std::nullopt lets the request through.
 */
#include "request_guard.h"

#include <algorithm>

#include "body.h"
#include "cors.h"

namespace sandbox {
namespace {

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

void add_host(std::vector<std::string>& hosts, const std::string& host, int port, bool default_port) {
    if (host.empty()) return;
    std::string h = lower(host);
    // An IPv6 literal gets brackets so the port can follow it: "::1" with port 8080 becomes
    // "[::1]:8080".
    if (h.find(':') != std::string::npos && h[0] != '[') h = "[" + h + "]";
    hosts.push_back(h + ":" + std::to_string(port));
    if (default_port) hosts.push_back(h);  // clients leave a scheme's default port out
}

// Bodies other than JSON, by route: the avatar upload is a multipart form.
bool takes_multipart(const std::string& path) {
    return path == "/api/v1/users/me/avatar";
}

}  // namespace

std::vector<std::string> own_hosts(const Settings& settings, int port) {
    std::vector<std::string> hosts;
    // The bare name without a port is added only when listening on 80, so on port 8080 plain
    // "localhost" is refused.
    for (const char* h : {"localhost", "127.0.0.1", "::1"}) add_host(hosts, h, port, port == 80);
    const std::string& bound = settings.host;
    // Wildcard addresses and names already added above are skipped; any other specific address is
    // accepted too.
    if (bound != "0.0.0.0" && bound != "::" && bound != "127.0.0.1" && bound != "localhost")
        add_host(hosts, bound, port, port == 80);
    const std::string& url = settings.public_url;
    auto scheme_end = url.find("://");
    if (scheme_end != std::string::npos) {
        std::string authority =
            lower(url.substr(scheme_end + 3, url.find_first_of("/?#", scheme_end + 3) - (scheme_end + 3)));
        if (!authority.empty()) {
            hosts.push_back(authority);
            bool https = url.compare(0, 8, "https://") == 0;
            auto colon = authority.rfind(':');
            // A colon counts as a port separator only when no ']' follows it, so "[::1]" has no
            // port but "[::1]:80" does.
            bool has_port = colon != std::string::npos && authority.find(']', colon) == std::string::npos;
            if (!has_port) hosts.push_back(authority + (https ? ":443" : ":80"));
            if (has_port && authority.substr(colon + 1) == (https ? "443" : "80"))
                hosts.push_back(authority.substr(0, colon));
        }
    }
    return hosts;
}

std::optional<RequestRefusal> request_refusal(const httplib::Request& req,
                                              const std::vector<std::string>& hosts,
                                              const std::vector<std::string>& allowed_origins) {
    // A missing Host header gives "", which never matches because empty hosts are never added.
    std::string host = lower(trim(req.get_header_value("Host")));
    if (std::find(hosts.begin(), hosts.end(), host) == hosts.end())
        return RequestRefusal{421, "this server does not answer for that Host"};

    // This is a prefix test; requests without an Origin header, such as non-browser clients, pass
    // this check.
    const bool hook = req.path.rfind("/sandbox/", 0) == 0;
    if (hook && req.has_header("Origin") && !origin_allowed(allowed_origins, req.get_header_value("Origin")))
        return RequestRefusal{403, "test hooks answer no other site's pages"};

    if (req.method == "POST" || req.method == "PUT" || req.method == "PATCH" || req.method == "DELETE") {
        std::string type = req.get_header_value("Content-Type");
        // A Content-Length of "0" counts as no body, while any Transfer-Encoding counts as one.
        const bool has_body =
            req.has_header("Transfer-Encoding") ||
            (req.has_header("Content-Length") && req.get_header_value("Content-Length") != "0");
        if (type.empty() && !has_body) return std::nullopt;
        // Parameters after ';' are ignored, so "application/json; charset=utf-8" passes. A body
        // sent without any Content-Type gets the 415 below.
        std::string media = lower(trim(type.substr(0, type.find(';'))));
        if (media == "application/json") return std::nullopt;
        if (media == "multipart/form-data" && takes_multipart(req.path)) return std::nullopt;
        return RequestRefusal{415, "the request body must be JSON (Content-Type: application/json)"};
    }
    return std::nullopt;
}

}  // namespace sandbox
