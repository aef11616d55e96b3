/*
 * Tests the token helpers: unpadded URL-safe base64, signed tokens that must carry an expiry,
 * salted password hashes, and a signing key file that is kept at mode 0600 and refused when
 * damaged.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tokens.h"

using namespace sandbox;

TEST(Tokens, Base64UrlRoundTripsAndRejectsForeignText) {
    for (const std::string& s :
         std::vector<std::string>{"", "f", "fo", "foo", "foob", std::string("\x00\xff\xfe", 3)})
        EXPECT_EQ(base64url_decode(base64url_encode(s)), s);
    // Bytes fb ff are the bits 111110 111111 1111. The last group is padded to 111100, giving
    // indices 62, 63 and 60, which are '-', '_' and '8', with no '=' padding.
    EXPECT_EQ(base64url_encode("\xfb\xff"), "-_8");
    EXPECT_FALSE(base64url_decode("a+b/"));
    // Five characters cannot come from whole bytes: a length of 1 mod 4 leaves a lone 6-bit group.
    EXPECT_FALSE(base64url_decode("abcde"));
}

TEST(Tokens, SignedTokensVerifyOnlyWithTheirKeyAndBeforeExpiry) {
    const std::string key(32, 'a');
    nlohmann::json payload = {{"sub", "usr_1"}, {"exp", 2000}};
    std::string token = sign_token(key, payload);
    // A token is valid strictly before exp. At 1999 the payload comes back unchanged; at 2000 it
    // is refused.
    EXPECT_EQ(verify_token(key, token, 1999), payload);
    EXPECT_FALSE(verify_token(key, token, 2000));
    EXPECT_FALSE(verify_token(std::string(32, 'b'), token, 1000));
    std::string tampered = token;
    // Flipping one bit in a character after the first dot must make verification fail.
    tampered[token.find('.') + 2] ^= 1;
    EXPECT_FALSE(verify_token(key, tampered, 1000));
    EXPECT_FALSE(verify_token(key, token + ".x", 1000));
    EXPECT_FALSE(verify_token(key, sign_token(key, {{"sub", "x"}}), 1000));  // no exp
}

// Two hashes of the same password differ, and neither contains it. Stored values that lack the
// expected form, or whose fields are unusable, are refused.
TEST(Tokens, PasswordsAreHashedWithSalt) {
    std::string a = hash_password("orvane-demo", 1000);
    std::string b = hash_password("orvane-demo", 1000);
    EXPECT_NE(a, b);
    EXPECT_EQ(a.find("orvane-demo"), std::string::npos);
    EXPECT_TRUE(verify_password("orvane-demo", a));
    EXPECT_FALSE(verify_password("orvane-dem0", a));
    EXPECT_FALSE(verify_password("orvane-demo", "plain"));
    EXPECT_FALSE(verify_password("orvane-demo", "pbkdf2-sha256$x$00$00"));
}

TEST(Tokens, TheSigningKeyIsPrivateAndStable) {
    char tmpl[] = "/tmp/orvane-key-test-XXXXXX";
    ASSERT_TRUE(mkdtemp(tmpl));
    std::string path = std::string(tmpl) + "/signing.key";
    auto first = load_or_create_key(path);
    ASSERT_TRUE(first) << first.error().message;
    EXPECT_EQ(first->size(), 32u);
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // After the mode is loosened, loading again must return the same key and put the mode back to
    // 0600.
    chmod(path.c_str(), 0644);
    auto again = load_or_create_key(path);
    ASSERT_TRUE(again) << again.error().message;
    EXPECT_EQ(*again, *first);
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);  // tightened
    // A file cut down to five bytes cannot be a 32-byte key. It must be refused with a message
    // containing "damaged".
    std::ofstream(path, std::ios::trunc) << "short";
    auto damaged = load_or_create_key(path);
    ASSERT_FALSE(damaged);
    EXPECT_NE(damaged.error().message.find("damaged"), std::string::npos);
    std::filesystem::remove_all(tmpl);
}
