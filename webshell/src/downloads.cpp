#include "downloads.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace webshell::downloads {

std::string safe_file_name(std::string_view suggested) {
    if (auto slash = suggested.find_last_of("/\\"); slash != std::string_view::npos) {
        suggested.remove_prefix(slash + 1);
    }
    std::string name;
    for (char c : suggested) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) continue;
        name.push_back(c);
    }
    // A name of 255 bytes is the most a Linux file system takes; cut on a UTF-8 boundary.
    constexpr std::size_t kMaxName = 200;
    if (name.size() > kMaxName) {
        std::size_t cut = kMaxName;
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
        name.resize(cut);
    }
    if (name.empty() || name == "." || name == "..") return "download";
    return name;
}

std::string numbered_name(std::string_view name, int n) {
    auto dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) dot = name.size();
    return std::string(name.substr(0, dot)) + " (" + std::to_string(n) + ")" + std::string(name.substr(dot));
}

Result<std::filesystem::path> reserve_download_path(const std::filesystem::path& dir,
                                                    std::string_view suggested) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) return Error{"cannot make the download directory " + dir.string() + ": " + ec.message()};
    const std::string name = safe_file_name(suggested);
    constexpr int kMaxNumber = 9999;
    for (int n = 0; n <= kMaxNumber; ++n) {
        auto path = dir / (n == 0 ? name : numbered_name(name, n));
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0) {
            ::close(fd);
            return path;
        }
        if (errno != EEXIST)
            return Error{"cannot save the download as " + path.string() + ": " + std::strerror(errno)};
    }
    return Error{"cannot save the download: every name for " + name + " is taken"};
}

}  // namespace webshell::downloads
