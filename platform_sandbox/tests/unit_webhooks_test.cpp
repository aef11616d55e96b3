// Which webhook targets are accepted when saved, and which addresses deliveries reach after resolving.
#include <gtest/gtest.h>

#include "net_address.h"
#include "webhooks.h"

using namespace sandbox;

namespace {

// A null refusal marks a case that must be accepted; the loop below branches on it.
constexpr const char* ACCEPTED = nullptr;
constexpr const char* NOT_PUBLIC = "url must point at a public address";
// Given for hosts that are neither a name nor a usable number. Examples are five dotted parts, a
// part over 255, 08 (not a valid octal number), 2^32 written whole, a numeric last label, a zone
// index, percent-encoding, and an empty label.
constexpr const char* BAD_HOST = "url must name a valid host";
// Outside test mode, http gets this text even for loopback, because the scheme is judged before
// the host. Test mode uses a longer text that mentions local receivers.
constexpr const char* HTTPS_ONLY = "url must use https";

}  // namespace

// Outside test mode, only https to a public host is accepted. Test mode also accepts loopback
// receivers over http or https, while every other private range stays refused there. Schemes other
// than http(s) are refused in both modes. User information, port 0 and ports past 65535 share one
// text.
TEST(WebhookTargets, OnlyPublicHttpsTargetsAndLocalReceiversInTestMode) {
    // Numeric hosts are judged in every spelling a resolver accepts. 2130706433 is 127 × 2^24 + 1,
    // 0177 is octal 127, and 3232235777 is 192 × 2^24 + 168 × 2^16 + 257. IPv4 carried inside
    // IPv6, whether mapped, compatible, NAT64, 6to4 or Teredo, is judged by the address it
    // carries.
    struct Case {
        const char* url;
        bool test_mode;
        // Holds the exact expected text, or ACCEPTED.
        const char* refusal;
    } cases[] = {
        // public names and addresses
        {"https://hooks.example/in", false, ACCEPTED},
        {"https://hooks.example:8443/in?x=1", false, ACCEPTED},
        {"https://93.184.216.34/in", false, ACCEPTED},
        {"https://[2606:2800:220:1:248:1893:25c8:1946]/in", false, ACCEPTED},
        {"https://169.253.255.255/", false, ACCEPTED},
        {"https://100.128.0.1/", false, ACCEPTED},  // just past the shared range
        {"https://172.32.0.1/", false, ACCEPTED},   // just past 172.16/12
        {"https://[::ffff:8.8.8.8]/", false, ACCEPTED},
        {"https://[64:ff9b::808:808]/", false, ACCEPTED},  // NAT64 of 8.8.8.8
        {"https://[2002:808:808::1]/", false, ACCEPTED},   // 6to4 of 8.8.8.8
        // loopback, in every spelling
        {"https://127.0.0.1:9/in", false, NOT_PUBLIC},
        {"https://127.1/", false, NOT_PUBLIC},
        {"https://127.0.1/", false, NOT_PUBLIC},
        {"https://2130706433/", false, NOT_PUBLIC},
        {"https://0x7f000001/", false, NOT_PUBLIC},
        {"https://0x7f.1/", false, NOT_PUBLIC},
        {"https://0177.0.0.1/", false, NOT_PUBLIC},
        {"https://017700000001/", false, NOT_PUBLIC},
        {"https://127.0.0.1./", false, NOT_PUBLIC},
        {"https://[::1]/", false, NOT_PUBLIC},
        {"https://[::ffff:127.0.0.1]/", false, NOT_PUBLIC},
        {"https://[::ffff:7f00:1]/", false, NOT_PUBLIC},
        {"https://[::127.0.0.1]/", false, NOT_PUBLIC},  // IPv4-compatible
        {"https://localhost/", false, NOT_PUBLIC},
        {"https://LOCALHOST./", false, NOT_PUBLIC},
        {"https://api.localhost/", false, NOT_PUBLIC},
        // private, shared, link-local, this network, multicast, reserved, documentation
        {"https://10.0.0.1/", false, NOT_PUBLIC},
        {"https://10.1/", false, NOT_PUBLIC},
        {"https://172.16.0.1/", false, NOT_PUBLIC},
        {"https://172.31.255.255/", false, NOT_PUBLIC},
        {"https://192.168.1.1/", false, NOT_PUBLIC},
        {"https://3232235777/", false, NOT_PUBLIC},  // 192.168.1.1
        {"https://0xc0.0xa8.1.1/", false, NOT_PUBLIC},
        {"https://100.64.0.1/", false, NOT_PUBLIC},
        {"https://100.100.100.200/", false, NOT_PUBLIC},
        {"https://169.254.169.254/latest/meta-data", false, NOT_PUBLIC},
        {"https://0.0.0.0/", false, NOT_PUBLIC},
        {"https://0/", false, NOT_PUBLIC},
        {"https://0.1.2.3/", false, NOT_PUBLIC},
        {"https://224.0.0.1/", false, NOT_PUBLIC},
        {"https://240.0.0.1/", false, NOT_PUBLIC},
        {"https://255.255.255.255/", false, NOT_PUBLIC},
        {"https://192.0.2.1/", false, NOT_PUBLIC},
        {"https://198.18.0.1/", false, NOT_PUBLIC},
        // IPv6 ranges and IPv4 carried in IPv6
        {"https://[::]/", false, NOT_PUBLIC},
        {"https://[fe80::1]/in", false, NOT_PUBLIC},
        {"https://[fec0::1]/", false, NOT_PUBLIC},
        {"https://[fc00::1]/", false, NOT_PUBLIC},
        {"https://[fd00:ec2::254]/", false, NOT_PUBLIC},
        {"https://[ff02::1]/", false, NOT_PUBLIC},
        {"https://[2001:db8::1]/", false, NOT_PUBLIC},
        {"https://[100::1]/", false, NOT_PUBLIC},
        {"https://[::ffff:169.254.169.254]/", false, NOT_PUBLIC},
        {"https://[::ffff:10.0.0.1]/", false, NOT_PUBLIC},
        {"https://[64:ff9b::7f00:1]/", false, NOT_PUBLIC},                       // NAT64 of 127.0.0.1
        {"https://[64:ff9b::a9fe:a9fe]/", false, NOT_PUBLIC},                    // NAT64 of 169.254.169.254
        {"https://[64:ff9b:1::808:808]/", false, NOT_PUBLIC},                    // local-use NAT64
        {"https://[2002:7f00:1::1]/", false, NOT_PUBLIC},                        // 6to4 of 127.0.0.1
        {"https://[2002:c0a8:101::1]/", false, NOT_PUBLIC},                      // 6to4 of 192.168.1.1
        {"https://[2001:0:4136:e378:8000:63bf:80ff:fffe]/", false, NOT_PUBLIC},  // Teredo client 127.0.0.1
        // names of metadata services, hosts that are no host
        {"https://metadata.google.internal/", false, NOT_PUBLIC},
        {"https://1.2.3.4.5/", false, BAD_HOST},
        {"https://256.1.1.1/", false, BAD_HOST},
        {"https://08.1.1.1/", false, BAD_HOST},
        {"https://4294967296/", false, BAD_HOST},
        {"https://hooks.example.123/", false, BAD_HOST},
        {"https://[fe80::1%25eth0]/", false, BAD_HOST},
        {"https://%31%32%37.0.0.1/", false, BAD_HOST},
        {"https://hooks..example/", false, BAD_HOST},
        // schemes, user information, ports
        {"http://hooks.example/in", false, HTTPS_ONLY},
        {"http://127.0.0.1:9/in", false, HTTPS_ONLY},
        {"https://user:pw@hooks.example/", false, "url must name a host (and port) without user information"},
        {"https://hooks.example:0/", false, "url must name a host (and port) without user information"},
        {"https://hooks.example:99999/", false, "url must name a host (and port) without user information"},
        {"ftp://hooks.example/", true, "url must be an http(s) URL"},
        {"file:///etc/passwd", true, "url must be an http(s) URL"},
        // test mode: local receivers over http or https, nothing else private
        {"http://127.0.0.1:9/in", true, ACCEPTED},
        {"http://localhost:9/in", true, ACCEPTED},
        {"http://LOCALHOST:9", true, ACCEPTED},
        {"http://[::1]:9/in", true, ACCEPTED},
        {"https://127.0.0.1:9/in", true, ACCEPTED},
        {"http://hooks.example/in", true, "url must use https (http only for local receivers)"},
        {"http://10.0.0.1/in", true, "url must use https (http only for local receivers)"},
        {"https://192.168.1.1/in", true, NOT_PUBLIC},
        {"https://169.254.169.254/", true, NOT_PUBLIC},
        {"https://hooks.example/in", true, ACCEPTED},
    };
    // When a refusal is expected, ASSERT stops before dereferencing a missing one. When acceptance
    // is expected, the failure message prints the refusal that came back.
    for (const auto& c : cases) {
        auto refusal = webhook_url_refusal(c.url, c.test_mode);
        if (c.refusal) {
            ASSERT_TRUE(refusal.has_value()) << c.url << (c.test_mode ? " (test mode)" : "");
            EXPECT_EQ(*refusal, c.refusal) << c.url;
        } else {
            EXPECT_FALSE(refusal.has_value()) << c.url << ": " << refusal.value_or("");
        }
    }
}

// With fewer than four dotted parts, the last part fills the remaining low bytes, so 65535 spreads
// over two bytes. 0x selects hex and a leading 0 selects octal, and a bare 0x reads as zero. A
// part that is not a number, as in 10.0.0.x or 0x1g, makes the host a name with no error. A host
// that is numeric in form but out of range sets invalid: 65536 as the last of three parts, 256 as
// the last of four, 09, or malformed IPv6.
TEST(WebhookTargets, NumericHostsReadAsResolversReadThem) {
    struct Case {
        const char* host;
        const char* address;  // nullptr: a name
        // True when the host looks numeric but cannot be an address.
        bool invalid;
    } cases[] = {
        {"127.0.0.1", "127.0.0.1", false},
        {"127.1", "127.0.0.1", false},
        {"2130706433", "127.0.0.1", false},
        {"0x7f.0.0.1", "127.0.0.1", false},
        {"0177.1", "127.0.0.1", false},
        {"10.65535", "10.0.255.255", false},
        {"1.2.65535", "1.2.255.255", false},
        {"0x", "0.0.0.0", false},
        {"::ffff:7f00:1", "::ffff:127.0.0.1", false},
        {"hooks.example", nullptr, false},
        {"10.0.0.x", nullptr, false},
        {"0x1g", nullptr, false},
        {"1.2.3.256", nullptr, true},
        {"1.2.65536", nullptr, true},
        {"09", nullptr, true},
        {"::1::", nullptr, true},
    };
    for (const auto& c : cases) {
        // Reset for each case so the flag reflects only this call.
        bool invalid = false;
        auto parsed = parse_numeric_host(c.host, &invalid);
        EXPECT_EQ(invalid, c.invalid) << c.host;
        if (c.address) {
            ASSERT_TRUE(parsed.has_value()) << c.host;
            // to_string writes IPv4-mapped IPv6 with a dotted tail.
            EXPECT_EQ(to_string(*parsed), c.address) << c.host;
        } else {
            EXPECT_FALSE(parsed.has_value()) << c.host;
        }
    }
}

// The check after resolving: a name that answers with this machine is refused outside test mode, and
// so is every numeric spelling the resolver itself expands.
TEST(WebhookTargets, DeliveriesResolveAndRefuseWhatIsNotPublic) {
    struct Case {
        const char* url;
        bool test_mode;
        // True when resolve_delivery_address answered an address.
        bool delivered;
    } cases[] = {
        {"https://localhost:9/in", false, false},    {"https://127.1:9/in", false, false},
        {"https://2130706433:9/in", false, false},   {"https://[::1]:9/in", false, false},
        {"https://10.0.0.1:9/in", false, false},     {"http://localhost:9/in", true, true},
        {"http://127.0.0.1:9/in", true, true},       {"https://10.0.0.1:9/in", true, false},
        {"http://93.184.216.34:9/in", true, false},  // http reaches local receivers only
        {"https://93.184.216.34:9/in", false, true},
    };
    // Only whether an address came back is compared, not which one. In test mode, http reaches
    // loopback only, so http to a public address is not delivered, and private non-loopback ranges
    // stay refused.
    for (const auto& c : cases)
        EXPECT_EQ(resolve_delivery_address(c.url, c.test_mode).has_value(), c.delivered)
            << c.url << (c.test_mode ? " (test mode)" : "");
}
