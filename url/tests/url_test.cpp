// Cases where the standard's answer is worth pinning here: what the differential test cannot
// check (Node disagrees, or the input is not valid UTF-8) and the forms launch routing relies on.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "orvane/url/url.hpp"

namespace url = orvane::url;

namespace {

struct HrefCase {
    std::string input;
    std::optional<std::string> href;  // none: the parse fails
};

void PrintTo(const HrefCase& c, std::ostream* os) {
    *os << testing::PrintToString(c.input);
}

class UrlHref : public testing::TestWithParam<HrefCase> {};

TEST_P(UrlHref, SerialisesAsTheStandardDoes) {
    const auto& c = GetParam();
    const auto parsed = url::parse(c.input);
    ASSERT_EQ(parsed.has_value(), c.href.has_value()) << c.input;
    if (parsed) {
        EXPECT_EQ(parsed->href(), *c.href) << c.input;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UrlHref,
    testing::Values(
        // scheme lower-cased, opaque host case kept, query kept encoded
        HrefCase{"ORVANE-Monetization://SSO/result?a=%41+b", "orvane-monetization://SSO/result?a=%41+b"},
        HrefCase{"  http://EXAMPLE.com:80/a/./b/../c?x y#z w \x01", "http://example.com/a/c?x%20y#z%20w"},
        HrefCase{"ht\ttp://h/\na", "http://h/a"},
        // a trailing ".." leaves an empty last segment, for non-special schemes too
        HrefCase{"foo://h/..", "foo://h/"}, HrefCase{"non-special:/..", "non-special:/"},
        HrefCase{"non-special:/a/..", "non-special:/"}, HrefCase{"foo:/.//x", "foo:/.//x"},
        // only a lone drive letter survives ".." in a file path
        HrefCase{"file:///u:p/..", "file:///"}, HrefCase{"file:///C|/..", "file:///C:/"},
        HrefCase{"file://localhost/x", "file:///x"},
        // hosts
        HrefCase{"http://0x7f.1/", "http://127.0.0.1/"}, HrefCase{"http://1.2.3/", "http://1.2.0.3/"},
        HrefCase{"http://4294967296/", std::nullopt}, HrefCase{"http://a.09/", std::nullopt},
        HrefCase{"http://[0:0:1:0:0:0:0:0]/", "http://[0:0:1::]/"},
        HrefCase{"http://[::ffff:1.2.3.4]/", "http://[::ffff:102:304]/"},
        HrefCase{"http://[1::2::3]/", std::nullopt},
        HrefCase{"http://ÜBER.example/", "http://xn--ber-goa.example/"},
        // an ASCII name is only lower-cased, "xn--" labels that are not valid Punycode included; a
        // name with other characters still goes through UTS #46, which refuses them
        HrefCase{"http://XN--a.com/", "http://xn--a.com/"}, HrefCase{"http://xn--/", "http://xn--/"},
        HrefCase{"http://\xC3\xBC.xn--a/", std::nullopt}, HrefCase{"http://%41.com/", "http://a.com/"},
        // "^" is encoded in paths; in an opaque path, a space just before "?" or "#" is
        HrefCase{"http://h/a^b?^#^", "http://h/a%5Eb?^#^"}, HrefCase{"foo://h/^", "foo://h/%5E"},
        HrefCase{"foo:a b  ?q", "foo:a b %20?q"}, HrefCase{"foo:a  #f", "foo:a %20#f"},
        HrefCase{"foo:a b  ", "foo:a b"}, HrefCase{"http://a%25b/", std::nullopt},
        HrefCase{"http://\xD9\xA1\xD9\xA2.com/", std::nullopt},  // Arabic-Indic digits: bidi rule 1
        HrefCase{"sc://a b/", std::nullopt}, HrefCase{"sc://\xC3\xB1/x", "sc://%C3%B1/x"},
        // ports
        HrefCase{"https://h:443/", "https://h/"}, HrefCase{"https://h:0443/", "https://h/"},
        HrefCase{"http://h:65536/", std::nullopt}, HrefCase{"http://h:99999999999999999999/", std::nullopt},
        // userinfo
        HrefCase{"http://a@b@c/", "http://a%40b@c/"}, HrefCase{"http://user@/", std::nullopt},
        // no base URL: relative references fail
        HrefCase{"//host/path", std::nullopt}, HrefCase{"/path", std::nullopt}, HrefCase{"", std::nullopt},
        HrefCase{"1a:x", std::nullopt},
        // invalid UTF-8 is read as U+FFFD
        HrefCase{"foo:\xFF?\xC3", "foo:%EF%BF%BD?%EF%BF%BD"},
        HrefCase{"foo:\xED\xA0\x80", "foo:%EF%BF%BD%EF%BF%BD%EF%BF%BD"},
        HrefCase{"foo:\xF0\x9F\x98", "foo:%EF%BF%BD"}));

TEST(UrlComponents, AbsentAndEmptyQueryDiffer) {
    const auto empty = url::parse("orvane-monetization://sso/result?");
    const auto absent = url::parse("orvane-monetization://sso/result");
    ASSERT_TRUE(empty && absent);
    EXPECT_EQ(empty->query, std::optional<std::string>(""));
    EXPECT_EQ(absent->query, std::nullopt);
    EXPECT_EQ(empty->search(), "");
    EXPECT_EQ(empty->host, std::optional<std::string>("sso"));
    EXPECT_EQ(empty->pathname(), "/result");
}

TEST(UrlComponents, QueryEncodingDependsOnTheScheme) {
    EXPECT_EQ(url::parse("http://h/?a'b\"")->query, std::optional<std::string>("a%27b%22"));
    EXPECT_EQ(url::parse("foo://h/?a'b\"")->query, std::optional<std::string>("a'b%22"));
}

struct FormCase {
    std::string input;
    std::vector<url::NameValue> pairs;
};

void PrintTo(const FormCase& c, std::ostream* os) {
    *os << testing::PrintToString(c.input);
}

class FormUrlencoded : public testing::TestWithParam<FormCase> {};

TEST_P(FormUrlencoded, SplitsAndDecodes) {
    EXPECT_EQ(url::parse_form_urlencoded(GetParam().input), GetParam().pairs) << GetParam().input;
}

INSTANTIATE_TEST_SUITE_P(Cases, FormUrlencoded,
                         testing::Values(FormCase{"", {}}, FormCase{"&&", {}}, FormCase{"a", {{"a", ""}}},
                                         FormCase{"a=1&a=2&b", {{"a", "1"}, {"a", "2"}, {"b", ""}}},
                                         FormCase{"a==b=c", {{"a", "=b=c"}}}, FormCase{"=x", {{"", "x"}}},
                                         FormCase{"a+b=c+d%2B", {{"a b", "c d+"}}},
                                         FormCase{"ti%63ket=%41", {{"ticket", "A"}}},
                                         FormCase{"a=%zz%2&b=%", {{"a", "%zz%2"}, {"b", "%"}}},
                                         FormCase{"a=%C3%28", {{"a", "\xEF\xBF\xBD("}}},
                                         FormCase{"%EF%BB%BFa=1",
                                                  {{"\xEF\xBB\xBF"
                                                    "a",
                                                    "1"}}},  // the BOM is kept
                                         FormCase{"a=%E4%BD%A0", {{"a", "\xE4\xBD\xA0"}}}));

TEST(PercentDecode, DecodesOnlyCompleteEscapes) {
    EXPECT_EQ(url::percent_decode("%41%4a%4A%"), "AJJ%");
    EXPECT_EQ(url::percent_decode("%4"), "%4");
    EXPECT_EQ(url::percent_decode("%g1%00"), std::string("%g1\0", 4));
}

}  // namespace

namespace {

TEST(Origin, SchemeHostAndPortAsTheWebViewGivesThemToPages) {
    struct Case {
        const char* input;
        const char* origin;  // empty: none
    };
    const Case cases[] = {
        {"orvane://localhost/index.html", "orvane://localhost"},
        {"ORVANE://LocalHost/sso/result?x=1", "orvane://localhost"},
        {"orvane://localhost:8080/", "orvane://localhost:8080"},
        {"http://LOCALHOST:4200/api", "http://localhost:4200"},
        {"http://localhost:80/", "http://localhost"},
        {"https://example.test:443/", "https://example.test"},
        {"http://user:pw@localhost:4200/", "http://localhost:4200"},
        {"http://localhost:4200@evil.test/", "http://evil.test"},
        {"http://[0:0::1]:4200/", "http://[::1]:4200"},
        {"http://0x7f.1/", "http://127.0.0.1"},
        {"http://b\xc3\xbc\x63her.example/", "http://xn--bcher-kva.example"},
        {"nn://%41host/", ""},
        {"nn://\xaa\x10host/", ""},
        {"orvane:///index.html", ""},
        {"file:///etc/passwd", ""},
        {"file://server/share", ""},
        {"about:blank", ""},
        {"data:text/html,hi", ""},
        {"blob:orvane://localhost/5c1f", ""},
        {"javascript:alert(1)", ""},
    };
    for (const auto& c : cases) {
        auto parsed = orvane::url::parse(c.input);
        auto origin = parsed ? parsed->origin() : std::nullopt;
        if (c.origin[0] == '\0') {
            EXPECT_FALSE(origin) << c.input << " -> " << origin.value_or("");
        } else {
            ASSERT_TRUE(origin) << c.input;
            EXPECT_EQ(*origin, c.origin) << c.input;
        }
    }
}

}  // namespace
