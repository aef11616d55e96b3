#include "downloads.hpp"

#include "unicode_text.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

namespace webshell::downloads {

namespace {

// The longest prefix of `text` of at most `max` bytes that does not split a character.
std::string_view utf8_prefix(std::string_view text, std::size_t max) {
    if (text.size() <= max) return text;
    std::size_t cut = max;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return text.substr(0, cut);
}

// A name of 255 bytes is the most a Linux file system takes; room is left for " (9999)".
constexpr std::size_t kMaxName = 200;
// Longer "extensions" are part of the name, cut like the rest of it.
constexpr std::size_t kMaxExtension = 16;

}  // namespace

std::string safe_file_name(std::string_view suggested) {
    if (auto slash = suggested.find_last_of("/\\"); slash != std::string_view::npos) {
        suggested.remove_prefix(slash + 1);
    }
    std::string name;
    for (std::size_t at = 0; at < suggested.size();) {
        auto c = decode_utf8(suggested, at);
        if (c && !is_hidden_character(*c)) append_utf8(name, *c);
    }
    if (name.empty() || name == "." || name == "..") return "download";
    // A leading dot would hide the file (and "..bashrc" would still be one); each becomes "_".
    for (char& c : name) {
        if (c != '.') break;
        c = '_';
    }
    if (name.size() > kMaxName) {
        // Keep the extension, which decides what opens the file: cut the part before it.
        auto dot = name.rfind('.');
        std::string_view ext =
            dot == std::string::npos ? std::string_view() : std::string_view(name).substr(dot);
        if (ext.size() > kMaxExtension) ext = {};
        std::string stem(
            utf8_prefix(std::string_view(name).substr(0, name.size() - ext.size()), kMaxName - ext.size()));
        name = stem + std::string(ext);
    }
    return name;
}

std::filesystem::path download_directory(const std::optional<std::filesystem::path>& xdg_download_dir,
                                         const std::filesystem::path& home) {
    const auto fallback = home / "Downloads";
    if (!xdg_download_dir || xdg_download_dir->empty() || xdg_download_dir->is_relative()) return fallback;
    // With the download directory unset in the user's directories it resolves to the home directory
    // itself, where a download named like a start-up file would sit beside the real ones.
    std::error_code ec;
    const auto dir = std::filesystem::weakly_canonical(*xdg_download_dir, ec);
    const auto home_dir = std::filesystem::weakly_canonical(home, ec);
    if (dir.lexically_normal() == home_dir.lexically_normal() ||
        std::filesystem::equivalent(*xdg_download_dir, home, ec)) {
        return fallback;
    }
    return *xdg_download_dir;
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
