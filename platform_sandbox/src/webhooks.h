// Webhook targets and deliveries: which addresses the sandbox may post events to, and the delivery
// of one event to every active subscription with retries, each outcome recorded.
#pragma once

#include <sys/socket.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "app.h"

namespace sandbox {

// Why a webhook URL is refused at save time, or nothing when it is acceptable. Only https, except
// that in test mode http to localhost or 127.0.0.1 is allowed for local receivers; never a
// link-local or cloud-metadata address.
std::optional<std::string> webhook_url_refusal(const std::string& url, bool test_mode);

// True for addresses the sandbox never posts to: link-local (169.254/16, fe80::/10, which holds the
// usual metadata address), the other metadata endpoints, and unspecified or broadcast addresses.
bool forbidden_delivery_address(const sockaddr* addr);

// Records a pending delivery of `event` for each active webhook of the enterprise subscribed to it
// and attempts them in the background (up to WEBHOOK_ATTEMPTS tries). Answers the delivery ids.
inline constexpr int WEBHOOK_ATTEMPTS = 3;
std::vector<std::string> emit_webhook_event(App& app, const std::string& enterprise_id,
                                            const std::string& event, const nlohmann::json& data);

}  // namespace sandbox
