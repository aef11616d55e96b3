#pragma once
// Absolute-URL parsing after the WHATWG URL Standard, and its application/x-www-form-urlencoded
// parser. Nothing here has a base URL (command-line arguments, a web view's addresses), so relative
// references are failures.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvane::url {

struct Url {
    std::string scheme;  // lower case, without ":"
    std::string username;
    std::string password;
    std::optional<std::string> host;    // serialised host; none for URLs without an authority
    std::optional<std::uint16_t> port;  // none when absent or the scheme's default
    bool opaque_path = false;
    std::vector<std::string> path;        // segments; exactly one item when opaque_path
    std::optional<std::string> query;     // without "?", percent-encoding kept
    std::optional<std::string> fragment;  // without "#"

    bool is_special() const;

    // The accessors of the URL API, serialised as the standard does.
    std::string href() const;
    std::string protocol() const;  // "scheme:"
    std::string hostname() const;
    std::string port_text() const;
    std::string pathname() const;
    std::string search() const;  // "" for an absent or empty query, else "?query"
    std::string hash() const;

    // The origin "scheme://host[:port]" (default ports left out) as the web view gives it to its pages:
    // custom schemes with a host have one too (the standard calls theirs opaque), their host compared in
    // lower case. None for URLs without a host (about:, data:, blob:, javascript:, file:) and for a
    // custom scheme's host that had to be percent-encoded: no page of ours has such an origin.
    std::optional<std::string> origin() const;
};

// Parses `input` (UTF-8; invalid sequences count as U+FFFD) as an absolute URL.
std::optional<Url> parse(std::string_view input);

using NameValue = std::pair<std::string, std::string>;

// application/x-www-form-urlencoded parsing: pairs split on "&" and the first "=", "+" as space,
// percent-decoded, then decoded as UTF-8 with U+FFFD for invalid bytes.
std::vector<NameValue> parse_form_urlencoded(std::string_view input);

// Percent-decoding of bytes: "%" followed by two hexadecimal digits becomes that byte; any other
// "%" stays as it is.
std::string percent_decode(std::string_view input);

}  // namespace orvane::url
