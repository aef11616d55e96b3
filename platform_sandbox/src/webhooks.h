// Webhook targets and deliveries: which addresses the sandbox may post events to, and the delivery
// of one event to every active subscription with retries, each outcome recorded.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "app.h"

namespace sandbox {

// Why a webhook URL is refused at save time, or nothing when it is acceptable: https to a host name or
// a public address only. In test mode local receivers (localhost, loopback addresses) may also be
// reached over http.
std::optional<std::string> webhook_url_refusal(const std::string& url, bool test_mode);

// The address a delivery to `url` connects to, after resolving its host: none when it does not resolve
// or when any answer is an address the target may not reach (as at save time).
std::optional<std::string> resolve_delivery_address(const std::string& url, bool test_mode);

// Records a pending delivery of `event` for each active webhook of the enterprise subscribed to it
// and attempts them in the background (up to WEBHOOK_ATTEMPTS tries). Answers the delivery ids.
inline constexpr int WEBHOOK_ATTEMPTS = 3;
std::vector<std::string> emit_webhook_event(App& app, const std::string& enterprise_id,
                                            const std::string& event, const nlohmann::json& data);

}  // namespace sandbox
