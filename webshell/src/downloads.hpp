#pragma once
// Where a page's download is saved: the user's download directory, under the name the page suggested,
// made safe, and never over an existing file ("report (1).csv" beside "report.csv").
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "webshell/window.hpp"

namespace webshell::downloads {

// The last path component of a suggestion, without control, format and bidirectional characters (or bytes
// that are not UTF-8), its leading dots made "_", cut to 200 bytes on a character boundary keeping a short
// extension; "download" when nothing usable is left ("", ".", "..", "/").
std::string safe_file_name(std::string_view suggested);

// Where downloads go: the user's download directory, or `home`/Downloads when there is none or when it
// resolves to the home directory itself.
std::filesystem::path download_directory(const std::optional<std::filesystem::path>& xdg_download_dir,
                                         const std::filesystem::path& home);

// "name (n).ext": the number goes before the last extension; a leading dot is not an extension.
std::string numbered_name(std::string_view name, int n);

// Creates an empty file in `dir` (made when missing) named after the suggestion, numbered when the name
// is taken, and answers its path. Creating it exclusively reserves the name against a second download
// that picks a name at the same moment.
Result<std::filesystem::path> reserve_download_path(const std::filesystem::path& dir,
                                                    std::string_view suggested);

}  // namespace webshell::downloads
