#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "webshell/assets.hpp"
#include "webshell/page_policy.hpp"

const webshell::AssetTable& webshell_fixture_assets();

namespace {

std::string read_fixture(const std::string& rel) {
    std::ifstream in(std::string(WEBSHELL_FIXTURE_DIR) + rel, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST(AssetTable, EveryFixtureFileRoundTripsByteForByte) {
    const auto& table = webshell_fixture_assets();
    ASSERT_EQ(table.entries.size(), 6u);
    for (const auto& asset : table.entries) {
        auto bytes = webshell::decompress(asset);
        ASSERT_TRUE(bytes) << bytes.error().message;
        EXPECT_EQ(*bytes, read_fixture(std::string(asset.path))) << asset.path;
        EXPECT_LT(asset.brotli_size, asset.size + 16) << asset.path;
    }
}

TEST(AssetTable, ResolvesExactPathThenHtmlThenIndex) {
    const auto& table = webshell_fixture_assets();
    std::string nul_path("/index.html\0/../../etc/passwd", 29);
    std::string long_path = "/" + std::string(5000, 'a');
    std::string long_existing = std::string(2000, '/') + "about";
    struct Case {
        std::string request;
        std::string served;
        std::string mime;
    };
    const Case cases[] = {
        {"/index.html", "/index.html", "text/html"},
        {"/assets/app.js", "/assets/app.js", "text/javascript"},
        {"/assets/logo.svg", "/assets/logo.svg", "image/svg+xml"},
        {"/docs/data.json", "/docs/data.json", "application/json"},
        {"/about", "/about.html", "text/html"},
        {"/sso/result", "/index.html", "text/html"},
        {"/", "/index.html", "text/html"},
        {"", "/index.html", "text/html"},
        {"/assets/../about.html", "/index.html", "text/html"},
        {"/../../../etc/passwd", "/index.html", "text/html"},
        {"/%2e%2e/%2e%2e/etc/passwd", "/index.html", "text/html"},
        {"/assets/%2E%2E/about", "/index.html", "text/html"},
        {"/ABOUT", "/index.html", "text/html"},
        {nul_path, "/index.html", "text/html"},
        {long_path, "/index.html", "text/html"},
        {long_existing, "/index.html", "text/html"},
        {WEBSHELL_FIXTURE_DIR "/about.html", "/index.html", "text/html"},
    };
    for (const auto& c : cases) {
        const webshell::Asset* asset = webshell::resolve_asset(table, c.request);
        ASSERT_NE(asset, nullptr) << c.request.substr(0, 60);
        EXPECT_EQ(asset->path, c.served) << c.request.substr(0, 60);
        EXPECT_EQ(asset->mime, c.mime) << c.request.substr(0, 60);
    }
}

TEST(AssetTable, TableWithoutFallbackAnswersNothingForUnknownPaths) {
    static const std::uint8_t empty[] = {0};
    const webshell::Asset entries[] = {{"/a.js", "text/javascript", empty, 0, 0, ""}};
    webshell::AssetTable table{entries};
    EXPECT_EQ(webshell::resolve_asset(table, "/b.js"), nullptr);
    EXPECT_EQ(webshell::resolve_asset(table, "/a.js"), &entries[0]);
}

TEST(AssetTable, CorruptCompressedBytesAreAnErrorNotGarbage) {
    static const std::uint8_t junk[] = {0xff, 0x00, 0x13, 0x37};
    webshell::Asset asset{"/x.html", "text/html", junk, sizeof junk, 100};
    auto bytes = webshell::decompress(asset);
    ASSERT_FALSE(bytes);
    EXPECT_NE(bytes.error().message.find("/x.html"), std::string::npos);
}

TEST(MimeTypes, ByExtensionCaseInsensitive) {
    struct Case {
        const char* name;
        const char* mime;
    };
    const Case cases[] = {
        {"/a.HTML", "text/html"},
        {"/b.css", "text/css"},
        {"/c.mjs", "text/javascript"},
        {"/d.png", "image/png"},
        {"/e.woff2", "font/woff2"},
        {"/noext", "application/octet-stream"},
        {"/dir.v2/file", "application/octet-stream"},
        {"/f.unknown", "application/octet-stream"},
    };
    for (const auto& c : cases) EXPECT_EQ(webshell::mime_type_for(c.name), c.mime) << c.name;
}

}  // namespace

namespace {

TEST(DocumentPolicy, ScriptsFromTheAppAndTheDocumentsOwnInlineScriptsByHash) {
    // sha256("alert(1)html") and sha256("") in base64.
    const std::string alert = "'sha256-bhHHL3z2vDgxUt0W3dWQOrprscmda2Y5pLsLg4GF+pI='";
    const std::string empty = "'sha256-47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU='";
    const std::pair<std::string, std::string> cases[] = {
        {"<!doctype html><p>no scripts</p>", "script-src 'self'"},
        {R"html(<script type="module" crossorigin src="/assets/index.js"></script>)html",
         "script-src 'self'"},
        {"<head><script>alert(1)</script></head>", "script-src 'self' " + alert},
        {"<SCRIPT type=text/javascript>alert(1)</Script >", "script-src 'self' " + alert},
        {"<script>alert(1)</script><script></script>", "script-src 'self' " + alert + " " + empty},
        {"<!-- <script>alert(2)</script> --><script>alert(1)</script>", "script-src 'self' " + alert},
        // A tag written inside a script is the script's text, not a tag.
        {"<script>alert(1)</script><style>p > a { color: red }</style>", "script-src 'self' " + alert},
        {R"html(<a title="a > b" href="/x">x</a>)html", "script-src 'self'"},
    };
    for (const auto& [html, expected] : cases) {
        auto policy = webshell::document_script_policy(html);
        ASSERT_TRUE(policy) << html << ": " << policy.error().message;
        EXPECT_EQ(*policy, expected) << html;
    }
}

TEST(DocumentPolicy, InlineEventHandlersAndBrokenTagsAreBuildErrors) {
    const char* refused[] = {
        R"html(<button onclick="go()">Go</button>)html",
        R"html(<img src=x ONERROR=alert(1)>)html",
        R"html(<body onload = 'start()'>)html",
        "<script>never closed",
        R"html(<a href="unterminated>)html",
    };
    for (const char* html : refused) EXPECT_FALSE(webshell::document_script_policy(html)) << html;
    EXPECT_TRUE(webshell::document_script_policy(R"html(<p data-onclick="1" title="onclick=x">x</p>)html"));
}

TEST(DocumentPolicy, TheFixtureSiteIsEmbeddedWithItsPolicy) {
    const auto& table = webshell_fixture_assets();
    const auto* index = table.find("/index.html");
    ASSERT_NE(index, nullptr);
    auto html = webshell::decompress(*index);
    ASSERT_TRUE(html);
    auto policy = webshell::document_script_policy(*html);
    ASSERT_TRUE(policy);
    EXPECT_EQ(index->content_security_policy, *policy);
    for (const auto& asset : table.entries) {
        if (asset.mime.rfind("text/html", 0) != 0) {
            EXPECT_TRUE(asset.content_security_policy.empty()) << asset.path;
        }
    }
}

}  // namespace
