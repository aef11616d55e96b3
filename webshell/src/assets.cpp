/*
 * Serves the app's embedded files from a table kept sorted by path: a request is looked up
 * exactly, then with ".html" appended, then falls back to one document. A found entry is
 * Brotli-decompressed into a buffer of its recorded size, and its MIME type comes from the
 * extension of the file name.
 */
#include "webshell/assets.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include <brotli/decode.h>

namespace webshell {

const Asset* AssetTable::find(std::string_view path) const {
    // Binary search, so the entries must be sorted by path in the byte order of operator<;
    // lower_bound gives the first entry not below `path`, which is a hit only when it is equal.
    auto it = std::lower_bound(entries.begin(), entries.end(), path,
                               [](const Asset& a, std::string_view p) { return a.path < p; });
    if (it == entries.end() || it->path != path) return nullptr;
    return &*it;
}

const Asset* resolve_asset(const AssetTable& table, std::string_view path) {
    // Oversized or NUL-carrying paths cannot name an entry; skip the lookups and fall back.
    if (path.size() <= kMaxAssetPathLength && path.find('\0') == std::string_view::npos) {
        if (const Asset* exact = table.find(path)) return exact;
        // Lets an address without an extension name a page: "about" is tried as "about.html".
        std::string with_html(path);
        with_html += ".html";
        if (const Asset* page = table.find(with_html)) return page;
    }
    return table.find(kFallbackDocument);
}

Result<std::string> decompress(const Asset& asset) {
    // `decoded` starts as the buffer's capacity and the decoder sets it to the bytes written; a
    // stream needing more room fails rather than growing the buffer, and a shorter result also
    // counts as corrupt.
    std::string out(asset.size, '\0');
    std::size_t decoded = out.size();
    auto status = BrotliDecoderDecompress(asset.brotli_size, asset.brotli, &decoded,
                                          reinterpret_cast<std::uint8_t*>(out.data()));
    if (status != BROTLI_DECODER_RESULT_SUCCESS || decoded != asset.size) {
        return Error{"corrupt embedded asset " + std::string(asset.path)};
    }
    return out;
}

std::string_view mime_type_for(std::string_view file_name) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 20> kTypes{{
        {".html", "text/html"},        {".htm", "text/html"},
        {".js", "text/javascript"},    {".mjs", "text/javascript"},
        {".css", "text/css"},          {".json", "application/json"},
        {".map", "application/json"},  {".svg", "image/svg+xml"},
        {".png", "image/png"},         {".jpg", "image/jpeg"},
        {".jpeg", "image/jpeg"},       {".gif", "image/gif"},
        {".webp", "image/webp"},       {".ico", "image/x-icon"},
        {".woff", "font/woff"},        {".woff2", "font/woff2"},
        {".ttf", "font/ttf"},          {".txt", "text/plain"},
        {".wasm", "application/wasm"}, {".webmanifest", "application/manifest+json"},
    }};
    auto dot = file_name.rfind('.');
    auto slash = file_name.rfind('/');
    // A dot before the last slash belongs to a directory, so "v1.2/readme" has no extension.
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) {
        return "application/octet-stream";
    }
    std::string ext(file_name.substr(dot));
    // ASCII-only lowering, so "LOGO.PNG" matches ".png"; "a.tar.gz" yields ".gz", which is not
    // listed.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    for (const auto& [suffix, mime] : kTypes) {
        if (suffix == ext) return mime;
    }
    return "application/octet-stream";
}

}  // namespace webshell
