// Feeds arbitrary bytes to the URL parser, the form parser and both argument parsers, and checks
// the properties routing depends on: a parse serialises to ASCII and re-parses to itself, a ticket
// is 40 hexadecimal digits, and an SSO query is what the parser holds for an "sso/result" link.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "orvane/launch/routing.hpp"
#include "orvane/url/url.hpp"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

bool is_ascii(std::string_view s) {
    for (char ch : s) {
        if (static_cast<unsigned char>(ch) >= 0x80) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    namespace url = orvane::url;

    if (auto parsed = url::parse(input)) {
        const std::string href = parsed->href();
        check(is_ascii(href));
        auto again = url::parse(href);
        check(again.has_value());
        check(again->href() == href);
        for (const auto& pair : url::parse_form_urlencoded(parsed->query.value_or(""))) {
            (void)pair;
        }
    }
    url::parse_form_urlencoded(input);

    if (auto query = orvane::launch::parse_sso_result_query(input)) {
        check(is_ascii(*query));
        check(query->find('#') == std::string::npos);
    }
    if (auto ticket = orvane::launch::parse_handoff_ticket(input)) {
        check(ticket->size() == 40);
        check(ticket->find_first_not_of("0123456789abcdefABCDEF") == std::string::npos);
    }
    return 0;
}
