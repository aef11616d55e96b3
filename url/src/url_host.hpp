#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace orvane::url::detail {

// The host parser: returns the serialised host (IPv6 in brackets, IPv4 dotted, domain in
// ASCII, or the percent-encoded opaque host of a non-special scheme), or none on failure.
std::optional<std::string> parse_host(std::u32string_view input, bool is_opaque);

// UTS #46 ToASCII with the URL Standard's options; none on failure.
std::optional<std::string> domain_to_ascii_unicode(const std::string& utf8_domain);

}  // namespace orvane::url::detail
