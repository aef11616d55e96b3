#pragma once
// Shared fixtures: a private runtime directory per test and small record builders.
#include <filesystem>
#include <optional>
#include <string>

#include "orvane/session/session.hpp"

namespace orvane::session::testing {

// Creates a fresh directory and points ORVANE_SESSION_RUNTIME_DIR at it for the test's lifetime.
class TempRuntimeDir {
  public:
    TempRuntimeDir();
    ~TempRuntimeDir();
    TempRuntimeDir(const TempRuntimeDir&) = delete;
    TempRuntimeDir& operator=(const TempRuntimeDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path file(std::string_view name) const { return path_ / name; }

  private:
    std::filesystem::path path_;
};

Session make_session(std::string access, std::string refresh, std::int64_t expires_at,
                     std::optional<std::string> user_key = "user-1:org-1");

std::string read_text(const std::filesystem::path& path);
void write_text(const std::filesystem::path& path, const std::string& text);
bool exists(const std::filesystem::path& path);

}  // namespace orvane::session::testing
