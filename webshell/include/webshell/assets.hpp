#pragma once
// The compiled-in asset table and how requests are answered from it. Nothing here ever reads the disk:
// every request is answered from the table or with the fallback document.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "webshell/window.hpp"

namespace webshell {

struct Asset {
    std::string_view path;  // from the root, beginning with "/"
    std::string_view mime;
    const std::uint8_t* brotli = nullptr;  // compressed bytes
    std::size_t brotli_size = 0;
    std::size_t size = 0;  // uncompressed
    // Sent with an HTML document (see page_policy.hpp); empty for every other asset.
    std::string_view content_security_policy;
};

// Entries sorted by path (the generator writes them so).
struct AssetTable {
    std::span<const Asset> entries;

    const Asset* find(std::string_view path) const;
};

// Paths longer than this never match an entry; they go straight to the fallback.
inline constexpr std::size_t kMaxAssetPathLength = 1024;
inline constexpr std::string_view kFallbackDocument = "/index.html";

// The entry that answers a request for `path`: the path itself, else the path plus ".html", else the
// fallback document. None only when the table has no fallback document either.
const Asset* resolve_asset(const AssetTable& table, std::string_view path);

// The uncompressed bytes of an entry.
Result<std::string> decompress(const Asset& asset);

// The MIME type used for a file name, by its extension.
std::string_view mime_type_for(std::string_view file_name);

}  // namespace webshell
