/*
 * Pins the download helpers through tables of cases. safe_file_name turns a suggested name into a
 * single plain file name, and download_directory picks the target directory from an optional XDG
 * value and the home path. numbered_name builds the alternate names, and reserve_download_path
 * combines these, leaving the chosen file in place so later calls see the name as taken. Tests
 * that touch the disk work inside a TempDir, and the numbered results in
 * NeverReplacesAnExistingFile depend on the calls running in the order written.
 */
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "downloads.hpp"
#include "temp_dir.hpp"

namespace fs = std::filesystem;
namespace dl = webshell::downloads;

namespace {

using webshell_test::TempDir;

// Reads the whole file as raw bytes; a missing file gives an empty string, because the stream
// iterators reach the end at once.
std::string read_all(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(Downloads, SuggestedNamesAreMadeSafe) {
    // Each pair is a suggested name and the expected result. Anything before the last slash or
    // backslash is dropped, and each leading dot becomes an underscore ("..profile" gives two). A
    // name left empty or only dots becomes "download". In the 300-x row, 196 x's plus ".csv" is
    // 200 bytes, so the cap counts the kept extension.
    const std::pair<std::string, std::string> cases[] = {
        {"report.csv", "report.csv"},
        {"收入报表 2026-01.csv", "收入报表 2026-01.csv"},
        {"../../.bashrc", "_bashrc"},
        {"..profile", "__profile"},
        {"/etc/passwd", "passwd"},
        {"dir\\evil.csv", "evil.csv"},
        {"line\nbreak\t.csv", "linebreak.csv"},
        {"", "download"},
        {".", "download"},
        {"..", "download"},
        {"a/", "download"},
        {std::string(300, 'x') + ".csv", std::string(196, 'x') + ".csv"},
        // An "extension" too long to be one is cut like the rest.
        {"a." + std::string(300, 'x'), "a." + std::string(198, 'x')},
        // Bidirectional overrides and isolates, zero-width and other format characters, C1 controls, line
        // separators and bytes that are not UTF-8 are dropped: the name reads as what it is.
        {"invoice\u202Efdp.exe", "invoicefdp.exe"},
        {"\u2067report\u2069\u200B.csv\u200E", "report.csv"},
        {"pay\u00ADslip\uFEFF\u2060.csv", "payslip.csv"},
        {"a\u0085b\u2028c\u2029.csv", "abc.csv"},
        {"bad\xFF\xC0\x80utf8.csv", "badutf8.csv"},
        {"\u202E.bashrc", "_bashrc"},
        {"\u200B", "download"},
    };
    for (const auto& [suggested, expected] : cases)
        EXPECT_EQ(dl::safe_file_name(suggested), expected) << suggested;
    // A cut never splits a character.
    std::string long_cjk;
    // 100 copies of a three-byte UTF-8 character make 300 bytes, over the 200-byte cap; 200 is not
    // a multiple of three, so a plain byte cut would split a character.
    for (int i = 0; i < 100; ++i) long_cjk += "报";
    auto cut = dl::safe_file_name(long_cjk);
    EXPECT_LE(cut.size(), 200u);
    // A size divisible by three means only whole characters were kept; at most 66 of them fit in
    // 200 bytes.
    EXPECT_EQ(cut.size() % 3, 0u);
    auto cut_with_ext = dl::safe_file_name(long_cjk + ".xlsx");
    EXPECT_LE(cut_with_ext.size(), 200u);
    EXPECT_EQ(cut_with_ext.substr(cut_with_ext.size() - 5), ".xlsx");
    // The extension survives whole and only the stem before it is cut, again on character
    // boundaries.
    EXPECT_EQ((cut_with_ext.size() - 5) % 3, 0u);
}

TEST(Downloads, NeverIntoTheHomeDirectoryItself) {
    TempDir home;
    fs::create_directory(home.path() / "Dl");
    // A link inside the candidate directory that leads back to home, so the check must resolve
    // links, not only compare path text.
    fs::create_directory_symlink(home.path(), home.path() / "Dl" / "back-home");
    const auto fallback = home.path() / "Downloads";
    // Only an absolute directory that is not home, after resolving ".." and links, is taken as
    // given; an empty, relative or home-equivalent value falls back to home/Downloads.
    const std::pair<std::optional<fs::path>, fs::path> cases[] = {
        {home.path() / "Dl", home.path() / "Dl"},
        {std::nullopt, fallback},
        {fs::path(""), fallback},
        {fs::path("Dl"), fallback},  // relative: not a place we can name
        {home.path(), fallback},
        {home.path() / "", fallback},
        {home.path() / "Dl" / "..", fallback},
        {home.path() / "Dl" / "back-home", fallback},  // a link to home is home
    };
    for (const auto& [xdg, expected] : cases)
        EXPECT_EQ(dl::download_directory(xdg, home.path()), expected) << (xdg ? xdg->string() : "none");
}

TEST(Downloads, NumbersGoBeforeTheLastExtension) {
    // Name, number, expected name. Only the last dot splits off an extension, and a name whose
    // only dot is its first character (".env") counts as having none.
    const std::tuple<const char*, int, const char*> cases[] = {
        {"report.csv", 1, "report (1).csv"},
        {"report.csv", 12, "report (12).csv"},
        {"archive.tar.gz", 1, "archive.tar (1).gz"},
        {"README", 2, "README (2)"},
        {".env", 1, ".env (1)"},
    };
    for (const auto& [name, n, expected] : cases) EXPECT_EQ(dl::numbered_name(name, n), expected) << name;
}

TEST(Downloads, NeverReplacesAnExistingFile) {
    TempDir dir;
    const auto target = dir.path() / "Downloads";  // made on first use
    auto first = dl::reserve_download_path(target, "report.csv");
    ASSERT_TRUE(first) << first.error().message;
    EXPECT_EQ(*first, target / "report.csv");
    { std::ofstream(*first) << "first export"; }
    auto second = dl::reserve_download_path(target, "report.csv");
    // The "../" is removed by the same name cleaning, so this asks for report.csv again and gets
    // the next free number.
    auto third = dl::reserve_download_path(target, "../report.csv");
    ASSERT_TRUE(second && third);
    EXPECT_EQ(*second, target / "report (1).csv");
    EXPECT_EQ(*third, target / "report (2).csv");
    EXPECT_EQ(read_all(*first), "first export");
    EXPECT_TRUE(fs::exists(*second));  // reserved, so a parallel download cannot take the name

    // A dangling link is a taken name as well: it is never written through.
    fs::create_symlink(dir.path() / "elsewhere.txt", target / "audit.csv");
    auto beside_link = dl::reserve_download_path(target, "audit.csv");
    ASSERT_TRUE(beside_link);
    EXPECT_EQ(*beside_link, target / "audit (1).csv");
    // Had the reservation written through the link, the target file would exist now.
    EXPECT_FALSE(fs::exists(dir.path() / "elsewhere.txt"));
}

TEST(Downloads, AnUnusableDirectoryIsAClearError) {
    TempDir dir;
    std::ofstream(dir.path() / "file") << "x";
    // A regular file stands where a parent directory is needed, so the directory cannot be made;
    // the error must say it concerns the download directory.
    auto refused = dl::reserve_download_path(dir.path() / "file" / "sub", "report.csv");
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().message.find("download directory"), std::string::npos)
        << refused.error().message;
}

}  // namespace
