// Which webhook targets are accepted, and which addresses deliveries never reach.
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include "webhooks.h"

using namespace sandbox;

namespace {

sockaddr_storage address(const char* text) {
    sockaddr_storage ss{};
    auto* v4 = reinterpret_cast<sockaddr_in*>(&ss);
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&ss);
    if (inet_pton(AF_INET, text, &v4->sin_addr) == 1)
        v4->sin_family = AF_INET;
    else if (inet_pton(AF_INET6, text, &v6->sin6_addr) == 1)
        v6->sin6_family = AF_INET6;
    return ss;
}

}  // namespace

TEST(WebhookAddress, LinkLocalMetadataAndUnspecifiedAreForbidden) {
    struct Case {
        const char* address;
        bool forbidden;
    } cases[] = {
        {"169.254.169.254", true},
        {"169.254.0.1", true},
        {"100.100.100.200", true},
        {"0.0.0.0", true},
        {"255.255.255.255", true},
        {"fe80::1", true},
        {"fd00:ec2::254", true},
        {"::", true},
        {"::ffff:169.254.169.254", true},
        {"127.0.0.1", false},
        {"::1", false},
        {"93.184.216.34", false},
        {"169.253.255.255", false},
        {"169.255.0.1", false},
        {"2001:db8::1", false},
        {"100.100.100.201", false},
    };
    for (const auto& c : cases) {
        sockaddr_storage ss = address(c.address);
        EXPECT_EQ(forbidden_delivery_address(reinterpret_cast<const sockaddr*>(&ss)), c.forbidden)
            << c.address;
    }
}

TEST(WebhookUrl, HttpsOnlyAndHttpToLocalhostOnlyInTestMode) {
    struct Case {
        const char* url;
        bool test_mode;
        const char* refusal;  // nullptr when accepted
    } cases[] = {
        {"https://hooks.example/in", false, nullptr},
        {"https://hooks.example:8443/in?x=1", false, nullptr},
        {"https://127.0.0.1:9/in", false, nullptr},
        {"http://hooks.example/in", false, "url must use https"},
        {"http://127.0.0.1:9/in", false, "url must use https"},
        {"http://127.0.0.1:9/in", true, nullptr},
        {"http://localhost:9/in", true, nullptr},
        {"http://LOCALHOST:9", true, nullptr},
        {"http://hooks.example/in", true, "url must use https (http only for localhost or 127.0.0.1)"},
        {"http://127.0.0.2/in", true, "url must use https (http only for localhost or 127.0.0.1)"},
        {"https://169.254.169.254/latest/meta-data", false,
         "url must not point at a link-local or metadata address"},
        {"https://[fe80::1]/in", false, "url must not point at a link-local or metadata address"},
        {"https://[::ffff:169.254.169.254]/", false,
         "url must not point at a link-local or metadata address"},
        {"https://metadata.google.internal/", false,
         "url must not point at a link-local or metadata address"},
        {"https://user:pw@hooks.example/", false, "url must name a host (and port) without user information"},
        {"https://hooks.example:0/", false, "url must name a host (and port) without user information"},
        {"https://hooks.example:99999/", false, "url must name a host (and port) without user information"},
        {"ftp://hooks.example/", true, "url must be an http(s) URL"},
        {"file:///etc/passwd", true, "url must be an http(s) URL"},
    };
    for (const auto& c : cases) {
        auto refusal = webhook_url_refusal(c.url, c.test_mode);
        if (c.refusal) {
            ASSERT_TRUE(refusal.has_value()) << c.url;
            EXPECT_EQ(*refusal, c.refusal) << c.url;
        } else {
            EXPECT_FALSE(refusal.has_value()) << c.url << ": " << refusal.value_or("");
        }
    }
}
