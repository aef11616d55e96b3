/*
 * Test helpers: a temporary runtime directory bound to the variable named by kRuntimeDirEnv for
 * the lifetime of one object, a session builder with fixed defaults, and small file helpers that
 * do not throw.
 */
#include "test_support.hpp"

#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace orvane::session::testing {

TempRuntimeDir::TempRuntimeDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "orvane-session-test-XXXXXX").string();
    // mkdtemp replaces the trailing XXXXXX in place with a unique suffix and creates the
    // directory, so the pattern must be a writable buffer.
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
    ::setenv(std::string(kRuntimeDirEnv).c_str(), path_.c_str(), 1);
}

// The variable is unset first; owner permissions are restored so remove_all can enter every
// subdirectory, and both calls report through ec so the destructor never throws.
TempRuntimeDir::~TempRuntimeDir() {
    ::unsetenv(std::string(kRuntimeDirEnv).c_str());
    std::error_code ec;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(path_, ec);
}

// Tests rely on the defaults set here: one scope, updatedAt 1000 and updatedBy "test".
Session make_session(std::string access, std::string refresh, std::int64_t expires_at,
                     std::optional<std::string> user_key) {
    Session s;
    s.accessToken = std::move(access);
    s.refreshToken = std::move(refresh);
    s.expiresAt = expires_at;
    s.userKey = std::move(user_key);
    s.scopes = {"monetization:reports:read"};
    s.updatedAt = 1000;
    s.updatedBy = "test";
    return s;
}

std::string read_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void write_text(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// The error_code overload returns false instead of throwing when the path cannot be examined.
bool exists(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

}  // namespace orvane::session::testing
