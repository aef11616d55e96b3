// IP addresses as webhook deliveries see them: numeric host spellings, and which addresses are public.
#pragma once

#include <sys/socket.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sandbox {

struct IpAddress {
    bool v6 = false;
    std::array<uint8_t, 16> bytes{};  // IPv4 in the first four

    static IpAddress v4(uint32_t host_order);
    uint32_t v4_value() const;  // host order; IPv4 only
};

std::string to_string(const IpAddress& a);
std::optional<IpAddress> from_sockaddr(const sockaddr* addr);

// A URL host (lower case, IPv6 without brackets) read as an address the way resolvers read it: IPv6
// literals, dotted IPv4, and the numeric forms inet_aton also takes (2130706433, 0177.0.0.1, 0x7f.1,
// 127.1). None for a host name. `invalid` is set for a host that looks numeric but is no address
// (such as 1.2.3.4.5 or 0x1g), which must be refused rather than looked up.
std::optional<IpAddress> parse_numeric_host(std::string_view host, bool* invalid = nullptr);

// False for loopback, private, shared, link-local, unique- and site-local, multicast, reserved and
// documentation ranges, and for IPv4-mapped, IPv4-compatible, NAT64, 6to4 and Teredo forms of them.
bool is_public_address(const IpAddress& a);
bool is_loopback_address(const IpAddress& a);

}  // namespace sandbox
