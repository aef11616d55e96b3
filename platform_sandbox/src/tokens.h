// Signed access tokens (three-part, HMAC-SHA256), opaque random tokens, hashes and password hashing.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>

#include <string>
#include <string_view>
#include <vector>
#include "expected.h"

namespace sandbox {

std::string base64url_encode(std::string_view bytes);
std::optional<std::string> base64url_decode(std::string_view text);

std::string random_bytes(size_t n);
std::string random_hex(size_t n_bytes);  // 2 * n_bytes hex digits
std::string sha256_hex(std::string_view data);
std::string hmac_sha256(std::string_view key, std::string_view data);
bool constant_time_equal(std::string_view a, std::string_view b);

// Token = base64url(header).base64url(payload).base64url(HMAC-SHA256(key, first two parts)).
std::string sign_token(std::string_view key, const nlohmann::json& payload);

// The payload when the signature matches and `exp` (seconds) is after now_s; nullopt otherwise.
std::optional<nlohmann::json> verify_token(std::string_view key, std::string_view token, int64_t now_s);

// The per-data-dir signing key: 32 random bytes in `path`, created with mode 0600. A key file that
// others may read is tightened to 0600.
Expected<std::string> load_or_create_key(const std::string& path);

// "pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>"
std::string hash_password(std::string_view password, int iterations = 20000);
bool verify_password(std::string_view password, std::string_view stored);

}  // namespace sandbox
