/*
 * Provides token and password primitives built on OpenSSL: unpadded base64url, lowercase hex,
 * random bytes, SHA-256 and HMAC-SHA256. sign_token and verify_token build and check three-part
 * HS256 tokens from these, and verify_token checks the MAC in constant time before it parses any
 * JSON. hash_password and verify_password store PBKDF2-SHA256 results as '$'-separated text that
 * carries its own iteration count and salt, so stored hashes still verify after the default count
 * changes. load_or_create_key gives each data directory one 32-byte key, created exclusively on
 * first use and read back afterwards.
 */
#include "tokens.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <openssl/sha.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace sandbox {
namespace {

// Index i holds the character for the 6-bit value i; base64url_decode recovers a value from a
// character's position in this array.
constexpr char B64URL[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// High nibble first, lowercase: the byte 0xA7 becomes "a7", so the output is always twice the
// input length.
std::string to_hex(std::string_view bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out;
}

// Accepts only lowercase digits, the form to_hex writes, so "A7" is refused; odd lengths are
// refused before any byte is read.
std::optional<std::string> from_hex(std::string_view hex) {
    if (hex.size() % 2 != 0) return std::nullopt;
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    std::string out;
    for (size_t i = 0; i < hex.size(); i += 2) {
        int hi = nibble(hex[i]);
        int lo = nibble(hex[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out.push_back(static_cast<char>(hi * 16 + lo));
    }
    return out;
}

// Derives a 32-byte key with HMAC-SHA256; a library failure becomes an exception instead of a
// partly filled buffer.
std::string pbkdf2(std::string_view password, std::string_view salt, int iterations) {
    unsigned char out[32];
    if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                          reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()),
                          iterations, EVP_sha256(), sizeof out, out) != 1)
        throw std::runtime_error("PBKDF2 failed");
    return std::string(reinterpret_cast<char*>(out), sizeof out);
}

}  // namespace

// Unpadded output: 3 input bytes give 4 characters, a trailing 1 byte gives 2 and a trailing 2
// bytes give 3. The reserve uses the padded size, which is never smaller.
std::string base64url_encode(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    auto byte = [&](size_t k) { return static_cast<uint32_t>(static_cast<unsigned char>(bytes[k])); };
    // Only complete triples are handled here; i stops at the first byte of the 0, 1 or 2 bytes
    // left over.
    for (; i + 2 < bytes.size(); i += 3) {
        uint32_t v = byte(i) << 16 | byte(i + 1) << 8 | byte(i + 2);
        out += B64URL[v >> 18 & 63];
        out += B64URL[v >> 12 & 63];
        out += B64URL[v >> 6 & 63];
        out += B64URL[v & 63];
    }
    // One byte left: its 8 bits fill the first character and the top 2 bits of the second, so two
    // characters suffice.
    if (i + 1 == bytes.size()) {
        uint32_t v = byte(i) << 16;
        out += B64URL[v >> 18 & 63];
        out += B64URL[v >> 12 & 63];
    } else if (i + 2 == bytes.size()) {
        uint32_t v = byte(i) << 16 | byte(i + 1) << 8;
        out += B64URL[v >> 18 & 63];
        out += B64URL[v >> 12 & 63];
        out += B64URL[v >> 6 & 63];
    }
    return out;
}

// Tolerates '=' padding by stripping it, then turns each character into 6 bits and emits a byte
// whenever 8 or more bits have built up; leftover low bits are dropped.
std::optional<std::string> base64url_decode(std::string_view text) {
    while (!text.empty() && text.back() == '=') text.remove_suffix(1);
    // A length of 4k+1 would leave 6 bits, less than a byte, so no encoder output has that length.
    if (text.size() % 4 == 1) return std::nullopt;
    std::string out;
    uint32_t acc = 0;
    int bits = 0;
    for (char c : text) {
        // strchr also matches the array's terminating NUL, so an embedded '\0' would look valid
        // without the explicit check.
        const char* p = std::strchr(B64URL, c);
        if (c == '\0' || p == nullptr) return std::nullopt;
        acc = acc << 6 | static_cast<uint32_t>(p - B64URL);
        bits += 6;
        // Example: after two characters bits is 12, one byte is emitted and 4 bits carry over to
        // the next character.
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<char>(acc >> bits & 0xff));
        }
    }
    return out;
}

// Throws rather than returning predictable bytes when the generator cannot supply them.
std::string random_bytes(size_t n) {
    std::string out(n, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), static_cast<int>(n)) != 1)
        throw std::runtime_error("no random bytes available");
    return out;
}

std::string random_hex(size_t n_bytes) {
    return to_hex(random_bytes(n_bytes));
}

std::string sha256_hex(std::string_view data) {
    unsigned char md[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(data.data()), data.size(), md);
    return to_hex(std::string_view(reinterpret_cast<char*>(md), sizeof md));
}

// len is set by HMAC and is 32 for SHA-256; only those bytes are returned.
std::string hmac_sha256(std::string_view key, std::string_view data) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
         reinterpret_cast<const unsigned char*>(data.data()), data.size(), md, &len);
    return std::string(reinterpret_cast<char*>(md), len);
}

// Differing lengths return at once, but for equal lengths every byte is examined, with no early
// exit, so timing does not reveal where the first mismatch is.
bool constant_time_equal(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    for (size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

std::string sign_token(std::string_view key, const nlohmann::json& payload) {
    // Built once; every token carries the same header part.
    static const std::string header = base64url_encode(R"({"alg":"HS256","typ":"JWT"})");
    std::string signing_input = header + "." + base64url_encode(payload.dump());
    return signing_input + "." + base64url_encode(hmac_sha256(key, signing_input));
}

// Requires exactly two dots, a matching MAC, an HS256 header and an integer exp later than now_s.
// Any failure gives nullopt, with no reason attached.
std::optional<nlohmann::json> verify_token(std::string_view key, std::string_view token, int64_t now_s) {
    size_t first = token.find('.');
    if (first == std::string_view::npos) return std::nullopt;
    size_t second = token.find('.', first + 1);
    if (second == std::string_view::npos || token.find('.', second + 1) != std::string_view::npos)
        return std::nullopt;
    auto header = base64url_decode(token.substr(0, first));
    auto sig = base64url_decode(token.substr(second + 1));
    if (!header || !sig) return std::nullopt;
    // The MAC covers the header and payload texts exactly as received, so a token whose payload is
    // re-encoded differently no longer verifies.
    if (!constant_time_equal(*sig, hmac_sha256(key, token.substr(0, second)))) return std::nullopt;
    auto h = nlohmann::json::parse(*header, nullptr, false);
    if (!h.is_object() || h.value("alg", "") != "HS256") return std::nullopt;
    auto payload_text = base64url_decode(token.substr(first + 1, second - first - 1));
    if (!payload_text) return std::nullopt;
    auto payload = nlohmann::json::parse(*payload_text, nullptr, false);
    if (!payload.is_object() || !payload.contains("exp") || !payload["exp"].is_number_integer())
        return std::nullopt;
    // An exp equal to now_s already counts as expired.
    if (payload["exp"].get<int64_t>() <= now_s) return std::nullopt;
    return payload;
}

Expected<std::string> load_or_create_key(const std::string& path) {
    // O_EXCL makes exactly one opener create the file; every other caller sees EEXIST and reads
    // the key instead.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
        std::string key = random_bytes(32);
        bool ok = ::write(fd, key.data(), key.size()) == static_cast<ssize_t>(key.size());
        // Data is flushed to disk before the key is used, so a crash cannot leave a key in use
        // that was never stored. A failure in either the write or the fsync reports an error.
        ok = ::fsync(fd) == 0 && ok;
        ::close(fd);
        if (!ok) return Error{"cannot write signing key " + path + ": " + std::strerror(errno)};
        return key;
    }
    if (errno != EEXIST) return Error{"cannot create signing key " + path + ": " + std::strerror(errno)};
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return Error{"cannot open signing key " + path + ": " + std::strerror(errno)};
    struct stat st {};
    // Any group or other permission bit triggers the tightening; a failed stat skips it.
    if (::fstat(fd, &st) == 0 && (st.st_mode & 077) != 0) ::fchmod(fd, 0600);
    char buf[64];
    // The buffer is larger than a key, so a file of, say, 33 bytes reads 33 and is reported as
    // damaged instead of being cut to 32.
    ssize_t n = ::read(fd, buf, sizeof buf);
    ::close(fd);
    if (n != 32) return Error{"signing key " + path + " is damaged (expected 32 bytes)"};
    return std::string(buf, 32);
}

// A fresh 16-byte salt per call means hashing the same password twice gives different strings.
std::string hash_password(std::string_view password, int iterations) {
    std::string salt = random_bytes(16);
    return "pbkdf2-sha256$" + std::to_string(iterations) + "$" + to_hex(salt) + "$" +
           to_hex(pbkdf2(password, salt, iterations));
}

// Splits the stored text at its first three '$' signs; a wrong prefix, a non-digit or oversized
// count, bad salt hex or a count of 0 all return false instead of throwing.
bool verify_password(std::string_view password, std::string_view stored) {
    // pbkdf2-sha256$iter$salt$hash
    size_t a = stored.find('$');
    size_t b = a == std::string_view::npos ? a : stored.find('$', a + 1);
    size_t c = b == std::string_view::npos ? b : stored.find('$', b + 1);
    if (c == std::string_view::npos || stored.substr(0, a) != "pbkdf2-sha256") return false;
    int iterations = 0;
    for (char ch : stored.substr(a + 1, b - a - 1)) {
        // The bound is checked before each digit is added, so the value stays below about
        // 100,000,010 and fits in an int; "123" accumulates as 1, 12, 123.
        if (ch < '0' || ch > '9' || iterations > 10000000) return false;
        iterations = iterations * 10 + (ch - '0');
    }
    auto salt = from_hex(stored.substr(b + 1, c - b - 1));
    if (!salt || iterations < 1) return false;
    // Compares lowercase hex against the stored hex, so a stored hash written in uppercase would
    // not match.
    return constant_time_equal(to_hex(pbkdf2(password, *salt, iterations)), stored.substr(c + 1));
}

}  // namespace sandbox
