// Checks every request passes before routing: the Host must be this server's own (a page of another
// site whose name was re-pointed at 127.0.0.1 sends its own name), JSON routes take JSON bodies only
// (a cross-site form can post text/plain without asking), and the test hooks answer no foreign page.
#pragma once

#include <httplib.h>

#include <optional>
#include <string>
#include <vector>

#include "config.h"

namespace sandbox {

struct RequestRefusal {
    int status;
    std::string message;
};

// The Host values clients use for us, lower case: localhost, 127.0.0.1 and [::1] with the port, the
// host of the public URL, and the address listened on when it is a specific one.
std::vector<std::string> own_hosts(const Settings& settings, int port);

std::optional<RequestRefusal> request_refusal(const httplib::Request& req,
                                              const std::vector<std::string>& hosts,
                                              const std::vector<std::string>& allowed_origins);

}  // namespace sandbox
