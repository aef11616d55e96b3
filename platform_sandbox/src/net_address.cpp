#include "net_address.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstring>
#include <vector>

namespace sandbox {
namespace {

bool hex_digit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool all_of(std::string_view s, bool (*pred)(char)) {
    for (char c : s)
        if (!pred(c)) return false;
    return true;
}

bool dec_digit(char c) {
    return c >= '0' && c <= '9';
}
bool oct_digit(char c) {
    return c >= '0' && c <= '7';
}

// One part of a numeric IPv4 host: 0x-prefixed hex, 0-prefixed octal or decimal.
std::optional<uint64_t> parse_part(std::string_view part) {
    if (part.empty()) return std::nullopt;
    int base = 10;
    if (part.size() >= 2 && part[0] == '0' && (part[1] == 'x' || part[1] == 'X')) {
        base = 16;
        part.remove_prefix(2);
        if (!all_of(part, hex_digit)) return std::nullopt;
    } else if (part.size() >= 2 && part[0] == '0') {
        base = 8;
        part.remove_prefix(1);
        if (!all_of(part, oct_digit)) return std::nullopt;
    } else if (!all_of(part, dec_digit)) {
        return std::nullopt;
    }
    uint64_t value = 0;
    for (char c : part) {
        int d = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
        value = value * base + d;
        if (value > 0xFFFFFFFFull) return 0x100000000ull;  // too large for any part; refused by the caller
    }
    return value;
}

// Whether the last label reads as a number, which makes the whole host an IPv4 address or invalid.
bool ends_in_number(std::string_view last) {
    if (!last.empty() && all_of(last, dec_digit)) return true;
    return last.size() >= 2 && last[0] == '0' && (last[1] == 'x' || last[1] == 'X') &&
           all_of(last.substr(2), hex_digit);
}

bool in_v4(uint32_t a, uint32_t net, int bits) {
    return bits == 0 || (a >> (32 - bits)) == (net >> (32 - bits));
}

bool in_v6(const IpAddress& a, std::vector<uint8_t> p, int bits) {
    p.resize(16, 0);
    for (int i = 0; i < bits; ++i) {
        int byte = i / 8;
        int mask = 0x80 >> (i % 8);
        if ((a.bytes[byte] & mask) != (p[byte] & mask)) return false;
    }
    return true;
}

IpAddress embedded_v4(const IpAddress& a, int offset, bool inverted = false) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v = (v << 8) | static_cast<uint8_t>(a.bytes[offset + i] ^ (inverted ? 0xFF : 0));
    return IpAddress::v4(v);
}

bool public_v4(uint32_t a) {
    struct Net {
        uint32_t net;
        int bits;
    };
    static const Net not_public[] = {
        {0x00000000, 8},   // "this network"
        {0x0A000000, 8},   // private
        {0x64400000, 10},  // shared (carrier-grade NAT), the 100.100.100.200 metadata address included
        {0x7F000000, 8},   // loopback
        {0xA9FE0000, 16},  // link-local, the usual metadata address included
        {0xAC100000, 12},  // private
        {0xC0000000, 24},  // protocol assignments
        {0xC0000200, 24},  // documentation
        {0xC0586300, 24},  // 6to4 relay anycast
        {0xC0A80000, 16},  // private
        {0xC6120000, 15},  // benchmarking
        {0xC6336400, 24},  // documentation
        {0xCB007100, 24},  // documentation
        {0xE0000000, 4},   // multicast
        {0xF0000000, 4},   // reserved, broadcast included
    };
    for (const auto& n : not_public)
        if (in_v4(a, n.net, n.bits)) return false;
    return true;
}

}  // namespace

IpAddress IpAddress::v4(uint32_t host_order) {
    IpAddress a;
    for (int i = 0; i < 4; ++i) a.bytes[i] = static_cast<uint8_t>(host_order >> (24 - 8 * i));
    return a;
}

uint32_t IpAddress::v4_value() const {
    return (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | bytes[3];
}

std::string to_string(const IpAddress& a) {
    char buf[INET6_ADDRSTRLEN] = {};
    inet_ntop(a.v6 ? AF_INET6 : AF_INET, a.bytes.data(), buf, sizeof buf);
    return buf;
}

std::optional<IpAddress> from_sockaddr(const sockaddr* addr) {
    IpAddress a;
    if (addr->sa_family == AF_INET) {
        std::memcpy(a.bytes.data(), &reinterpret_cast<const sockaddr_in*>(addr)->sin_addr, 4);
        return a;
    }
    if (addr->sa_family == AF_INET6) {
        a.v6 = true;
        std::memcpy(a.bytes.data(), &reinterpret_cast<const sockaddr_in6*>(addr)->sin6_addr, 16);
        return a;
    }
    return std::nullopt;
}

std::optional<IpAddress> parse_numeric_host(std::string_view host, bool* invalid) {
    auto fail = [invalid]() -> std::optional<IpAddress> {
        if (invalid) *invalid = true;
        return std::nullopt;
    };
    if (invalid) *invalid = false;
    if (host.find(':') != std::string_view::npos) {
        IpAddress a;
        a.v6 = true;
        // Zone ids ("%eth0") and anything else inet_pton does not take are no target.
        if (inet_pton(AF_INET6, std::string(host).c_str(), a.bytes.data()) != 1) return fail();
        return a;
    }
    std::vector<std::string_view> parts;
    for (size_t start = 0;;) {
        size_t dot = host.find('.', start);
        parts.push_back(
            host.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    if (parts.size() > 1 && parts.back().empty()) parts.pop_back();  // one trailing dot, as resolvers allow
    if (!ends_in_number(parts.back())) return std::nullopt;          // a name
    if (parts.size() > 4) return fail();
    std::vector<uint64_t> values;
    for (auto part : parts) {
        auto v = parse_part(part);
        if (!v) return fail();
        values.push_back(*v);
    }
    for (size_t i = 0; i + 1 < values.size(); ++i)
        if (values[i] > 255) return fail();
    const int rest = 5 - static_cast<int>(values.size());  // bytes the last part fills
    if (rest < 4 && values.back() >= (1ull << (8 * rest))) return fail();
    if (values.back() > 0xFFFFFFFFull) return fail();
    uint64_t v = values.back();
    for (size_t i = 0; i + 1 < values.size(); ++i) v += values[i] << (8 * (3 - i));
    return IpAddress::v4(static_cast<uint32_t>(v));
}

bool is_loopback_address(const IpAddress& a) {
    if (!a.v6) return in_v4(a.v4_value(), 0x7F000000, 8);
    if (in_v6(a, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, 128)) return true;
    return in_v6(a, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF}, 96) &&
           is_loopback_address(embedded_v4(a, 12));
}

bool is_public_address(const IpAddress& a) {
    if (!a.v6) return public_v4(a.v4_value());
    // Forms that carry an IPv4 address are as public as that address.
    if (in_v6(a, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF}, 96))
        return public_v4(embedded_v4(a, 12).v4_value());
    if (in_v6(a, {0x00, 0x64, 0xFF, 0x9B}, 96)) return public_v4(embedded_v4(a, 12).v4_value());  // NAT64
    if (in_v6(a, {0x20, 0x02}, 16)) return public_v4(embedded_v4(a, 2).v4_value());               // 6to4
    if (in_v6(a, {0x20, 0x01, 0x00, 0x00}, 32))                                                   // Teredo
        return public_v4(embedded_v4(a, 4).v4_value()) && public_v4(embedded_v4(a, 12, true).v4_value());
    // Everything outside global unicast (2000::/3) is not public: the unspecified and loopback
    // addresses, IPv4-compatible ::/96, 64:ff9b:1::/48, discard, unique-local fc00::/7, link-local
    // fe80::/10, site-local fec0::/10 and multicast ff00::/8.
    if (!in_v6(a, {0x20}, 3)) return false;
    struct Net {
        std::vector<uint8_t> prefix;
        int bits;
    };
    static const Net not_public[] = {
        {{0x20, 0x01, 0x00, 0x02, 0x00, 0x00}, 48},  // benchmarking
        {{0x20, 0x01, 0x00, 0x10}, 28},              // ORCHID
        {{0x20, 0x01, 0x00, 0x20}, 28},              // ORCHIDv2
        {{0x20, 0x01, 0x0D, 0xB8}, 32},              // documentation
        {{0x3F, 0xFF}, 20},                          // documentation
    };
    for (const auto& n : not_public)
        if (in_v6(a, n.prefix, n.bits)) return false;
    return true;
}

}  // namespace sandbox
