/*
 * Builds a Content-Security-Policy script-src value for an HTML document by scanning it tag by
 * tag. Comments are skipped, each tag is read with its attributes, and any attribute whose name
 * starts with "on" fails the whole document. The body of each script without a src attribute is
 * hashed with SHA-256 and added as a 'sha256-…' source next to 'self', so those inline scripts may
 * run. Script and style bodies are jumped over unread, so markup inside them is never taken for
 * tags.
 */
#include "webshell/page_policy.hpp"

#include <openssl/evp.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace webshell {
namespace {

// Only the text side is lowered, so `word` must already be lower case, as every caller passes it;
// a window running past the end returns false instead of reading beyond the text.
bool iequals_at(std::string_view text, std::size_t at, std::string_view word) {
    if (at + word.size() > text.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[at + i])) != word[i]) return false;
    }
    return true;
}

// Case-insensitive search from `from`; npos when no match fits, including when `from` is already
// past the end.
std::size_t ifind(std::string_view text, std::string_view word, std::size_t from) {
    for (std::size_t at = from; at + word.size() <= text.size(); ++at) {
        if (iequals_at(text, at, word)) return at;
    }
    return std::string_view::npos;
}

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// Hashes the exact bytes between the script's start and end tags and encodes them as padded
// Base64, the form a CSP hash source takes: SHA-256 gives 32 bytes, so 4 * 11 = 44 characters. The
// buffer fits the largest EVP digest plus the NUL that EVP_EncodeBlock writes.
std::string sha256_base64(std::string_view text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_Digest(text.data(), text.size(), digest, &size, EVP_sha256(), nullptr);
    unsigned char encoded[4 * ((EVP_MAX_MD_SIZE + 2) / 3) + 1];
    const int length = EVP_EncodeBlock(encoded, digest, static_cast<int>(size));
    return std::string(reinterpret_cast<const char*>(encoded), static_cast<std::size_t>(length));
}

// One start or end tag as read_tag finds it; attributes keep document order and duplicates.
struct Tag {
    std::string name;                                             // lower case; "/x" for an end tag
    std::vector<std::pair<std::string, std::string>> attributes;  // names in lower case
    std::size_t end = 0;                                          // just past the closing '>'
};

// The tag starting at `at` (text[at] == '<' followed by a letter or '/').
std::optional<Tag> read_tag(std::string_view text, std::size_t at) {
    // The name runs up to a space, '>' or '/'. If it is empty and a '/' follows, this is an end
    // tag, so "</Script >" gives "/script". The loop then reads attributes until '>'. Running out
    // of text, or an unclosed quote, returns none, which the caller reports as an unterminated
    // tag.
    Tag tag;
    std::size_t i = at + 1;
    while (i < text.size() && !is_space(text[i]) && text[i] != '>' && text[i] != '/') {
        tag.name.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(text[i]))));
        ++i;
    }
    if (tag.name.empty() && i < text.size() && text[i] == '/') {
        ++i;
        tag.name = "/";
        while (i < text.size() && !is_space(text[i]) && text[i] != '>') {
            tag.name.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(text[i]))));
            ++i;
        }
    }
    for (;;) {
        while (i < text.size() && (is_space(text[i]) || text[i] == '/')) ++i;
        if (i >= text.size()) return std::nullopt;
        if (text[i] == '>') {
            tag.end = i + 1;
            return tag;
        }
        // A bare attribute such as `defer` keeps an empty value; an unquoted value runs to a space
        // or '>'.
        std::string name;
        while (i < text.size() && !is_space(text[i]) && text[i] != '=' && text[i] != '>' && text[i] != '/') {
            name.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(text[i]))));
            ++i;
        }
        while (i < text.size() && is_space(text[i])) ++i;
        std::string value;
        if (i < text.size() && text[i] == '=') {
            ++i;
            while (i < text.size() && is_space(text[i])) ++i;
            // A quoted value may hold spaces, '/' or '>', and ends only at the matching quote.
            if (i < text.size() && (text[i] == '"' || text[i] == '\'')) {
                const char quote = text[i++];
                auto close = text.find(quote, i);
                if (close == std::string_view::npos) return std::nullopt;
                value = std::string(text.substr(i, close - i));
                i = close + 1;
            } else {
                while (i < text.size() && !is_space(text[i]) && text[i] != '>') value.push_back(text[i++]);
            }
        }
        // An empty name, as from a stray '=', adds nothing.
        if (!name.empty()) tag.attributes.emplace_back(std::move(name), std::move(value));
    }
}

}  // namespace

Result<std::string> document_script_policy(std::string_view html) {
    // 'self' stays in every policy, so script files from the page's own origin remain allowed
    // alongside the hashed inline ones.
    std::string policy = "script-src 'self'";
    std::size_t at = 0;
    while ((at = html.find('<', at)) != std::string_view::npos) {
        // An unclosed comment ends the scan and returns the policy gathered so far, not an error.
        if (html.compare(at, 4, "<!--") == 0) {
            auto close = html.find("-->", at + 4);
            if (close == std::string_view::npos) break;
            at = close + 3;
            continue;
        }
        // Only '<' followed by a letter or '/' opens a tag, so "a < b" or "<!DOCTYPE html>" are
        // stepped over one character at a time.
        const char next = at + 1 < html.size() ? html[at + 1] : '\0';
        if (!std::isalpha(static_cast<unsigned char>(next)) && next != '/') {
            ++at;
            continue;
        }
        auto tag = read_tag(html, at);
        if (!tag) return Error{"an unterminated tag in the document"};
        for (const auto& [name, value] : tag->attributes) {
            // The policy turns inline handlers off without a word; a document that relies on one is a
            // mistake to catch here, not a button that silently does nothing.
            if (name.size() > 2 && name.compare(0, 2, "on") == 0) {
                return Error{"inline event handler " + name + " on <" + tag->name + ">: use a script file"};
            }
        }
        // Scanning resumes after the tag. Only script and style bodies are jumped, because their
        // contents are raw text in which '<' starts no tag.
        at = tag->end;
        if (tag->name != "script" && tag->name != "style") continue;
        const std::string close_tag = "</" + tag->name;
        // The body ends at the first "</script" in any case: "<script>a()</SCRIPT>" hashes "a()".
        const auto close = ifind(html, close_tag, at);
        if (close == std::string_view::npos)
            return Error{"an unterminated <" + tag->name + "> in the document"};
        // A script with src gets no hash: the browser runs the file, not the body, and 'self'
        // covers the file.
        const bool external = std::any_of(tag->attributes.begin(), tag->attributes.end(),
                                          [](const auto& a) { return a.first == "src"; });
        if (tag->name == "script" && !external) {
            policy += " 'sha256-" + sha256_base64(html.substr(at, close - at)) + "'";
        }
        // Resuming at the end tag lets the next round read it as an ordinary "/script" tag.
        at = close;
    }
    return policy;
}

}  // namespace webshell
