// The basic URL parser's state machine, reduced to what parsing without a base URL and without a
// state override reaches.
#include "orvane/url/url.hpp"

#include "text.hpp"
#include "url_host.hpp"

namespace orvane::url {
namespace {

using namespace detail;

// A sentinel outside the Unicode range, returned by at for any position before the start or past
// the end of the input.
constexpr char32_t kEof = 0xFFFFFFFF;

// Ports that are dropped when written explicitly. "file" and non-special schemes have no default,
// so any explicit port is kept for them.
std::optional<std::uint16_t> default_port(std::string_view scheme) {
    if (scheme == "http" || scheme == "ws") return 80;
    if (scheme == "https" || scheme == "wss") return 443;
    if (scheme == "ftp") return 21;
    return std::nullopt;
}

bool is_special_scheme(std::string_view s) {
    return s == "http" || s == "https" || s == "ws" || s == "wss" || s == "ftp" || s == "file";
}

// Compares against a pattern that is already lower-case, folding only the ASCII letters of a.
bool ieq(std::string_view a, std::string_view lower) {
    if (a.size() != lower.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (static_cast<char>(ascii_lower(static_cast<unsigned char>(a[i]))) != lower[i]) return false;
    }
    return true;
}

// Literal dots and "%2e" in either case count alike, so ".%2E" is a double dot.
bool is_single_dot(std::string_view s) {
    return s == "." || ieq(s, "%2e");
}
bool is_double_dot(std::string_view s) {
    return s == ".." || ieq(s, ".%2e") || ieq(s, "%2e.") || ieq(s, "%2e%2e");
}

// The second character may be "|" here; the normalized form requires ":".
bool is_windows_drive_letter(std::string_view s) {
    return s.size() == 2 && is_ascii_alpha(static_cast<unsigned char>(s[0])) && (s[1] == ':' || s[1] == '|');
}
bool is_normalized_windows_drive_letter(std::string_view s) {
    return is_windows_drive_letter(s) && s[1] == ':';
}

// Every code point up to U+0020 counts: the C0 controls and space.
bool is_c0_or_space(char32_t c) {
    return c <= 0x20;
}

void shorten_path(Url& url) {
    if (url.scheme == "file" && url.path.size() == 1 && is_normalized_windows_drive_letter(url.path[0]))
        return;
    if (!url.path.empty()) url.path.pop_back();
}

enum class State {
    scheme_start,
    scheme,
    special_authority_slashes,
    special_authority_ignore_slashes,
    path_or_authority,
    authority,
    host,
    port,
    file,
    file_slash,
    file_host,
    path_start,
    path,
    opaque_path,
    query,
    fragment,
};

}  // namespace

bool Url::is_special() const {
    return is_special_scheme(scheme);
}

std::optional<Url> parse(std::string_view raw) {
    // Invalid UTF-8 becomes U+FFFD here, so every later state works on code points.
    std::u32string input = utf8_decode(raw);
    {
        std::size_t begin = 0, end = input.size();
        while (begin < end && is_c0_or_space(input[begin])) ++begin;
        while (end > begin && is_c0_or_space(input[end - 1])) --end;
        std::u32string cleaned;
        cleaned.reserve(end - begin);
        for (std::size_t i = begin; i < end; ++i) {
            const char32_t c = input[i];
            if (c != '\t' && c != '\n' && c != '\r') cleaned.push_back(c);
        }
        input = std::move(cleaned);
    }

    Url url;
    State state = State::scheme_start;
    std::u32string buffer;
    bool at_sign_seen = false;
    // Set between "[" and "]" so the colons of an IPv6 literal are not taken as the port
    // separator.
    bool inside_brackets = false;
    bool password_token_seen = false;
    std::string path_buffer;  // the path state's buffer, already percent-encoded
    // Set once the scheme is known; the scheme states themselves never read it.
    bool special = false;

    // The pointer may step one before the start ("pointer - 1"), so it is signed.
    for (std::ptrdiff_t pointer = 0;; ++pointer) {
        const auto at = [&](std::ptrdiff_t i) -> char32_t {
            return (i >= 0 && static_cast<std::size_t>(i) < input.size()) ? input[static_cast<std::size_t>(i)]
                                                                          : kEof;
        };
        const char32_t c = at(pointer);
        const auto remaining_starts_with = [&](char32_t x) { return at(pointer + 1) == x; };
        // "Decrease pointer by 1": the next state reads this code point again.
        const auto reread_in = [&](State next) {
            state = next;
            // The loop's ++pointer then lands on the same position again.
            --pointer;
        };
        // Slashes the states below read alike: a backslash counts too (a file URL is special).
        const bool slash_or_backslash = c == '/' || c == '\\';
        // file and file slash: one more slash on the way to the host, or the path starts here.
        const auto slash_or_path = [&](State next) {
            if (slash_or_backslash) {
                state = next;
            } else {
                reread_in(State::path);
            }
        };
        // A backslash ends the authority only for special schemes.
        const bool authority_ends = c == kEof || c == '/' || c == '?' || c == '#' || (special && c == '\\');
        // The buffer parsed as the URL's host; false when it is not a valid host.
        const auto take_host = [&](bool opaque) {
            // The argument selects the opaque-host rules. The host state passes true only for
            // non-special schemes, and file_host passes false.
            url.host = detail::parse_host(buffer, opaque);
            buffer.clear();
            return url.host.has_value();
        };
        // "?" starts the query and "#" the fragment; false for any other code point.
        const auto starts_query_or_fragment = [&] {
            if (c == '?') {
                url.query = std::string();
                state = State::query;
                return true;
            }
            if (c == '#') {
                url.fragment = std::string();
                state = State::fragment;
                return true;
            }
            return false;
        };

        switch (state) {
            case State::scheme_start:
                if (!is_ascii_alpha(c)) return std::nullopt;  // a relative reference needs a base
                buffer.push_back(ascii_lower(c));
                state = State::scheme;
                break;

            case State::scheme:
                if (is_ascii_alphanumeric(c) || c == '+' || c == '-' || c == '.') {
                    buffer.push_back(ascii_lower(c));
                } else if (c == ':') {
                    // The buffer holds only lower-cased ASCII, so the scheme bytes come out
                    // unchanged.
                    url.scheme = utf8_encode(buffer);
                    buffer.clear();
                    special = url.is_special();
                    if (url.scheme == "file") {
                        state = State::file;
                    } else if (special) {
                        state = State::special_authority_slashes;
                    } else if (remaining_starts_with('/')) {
                        state = State::path_or_authority;
                        // Consumes the first "/" so that path_or_authority looks at the second
                        // one.
                        ++pointer;
                    } else {
                        // Anything else after "scheme:" that lacks a slash, such as "mailto:x",
                        // becomes an opaque path kept as one string in path[0].
                        url.opaque_path = true;
                        url.path.assign(1, std::string());
                        state = State::opaque_path;
                    }
                } else {
                    return std::nullopt;
                }
                break;

            case State::special_authority_slashes:
                // Always moves on. With "//" the second slash is skipped; otherwise the current
                // code point is reread, so "http:example.com" still gets host "example.com".
                state = State::special_authority_ignore_slashes;
                if (c == '/' && remaining_starts_with('/')) {
                    ++pointer;
                } else {
                    --pointer;
                }
                break;

            case State::special_authority_ignore_slashes:
                if (!slash_or_backslash) reread_in(State::authority);
                break;

            case State::path_or_authority:
                if (c == '/') {
                    state = State::authority;
                } else {
                    reread_in(State::path);
                }
                break;

            case State::authority:
                if (c == '@') {
                    // An earlier "@" belongs to the user information as "%40". It goes straight
                    // to the part being built; prepending it to the buffer would cost quadratic time.
                    if (at_sign_seen) (password_token_seen ? url.password : url.username) += "%40";
                    at_sign_seen = true;
                    for (char32_t cp : buffer) {
                        if (cp == ':' && !password_token_seen) {
                            password_token_seen = true;
                            continue;
                        }
                        append_percent_encoded(password_token_seen ? url.password : url.username, cp,
                                               EncodeSet::userinfo);
                    }
                    buffer.clear();
                } else if (authority_ends) {
                    if (at_sign_seen && buffer.empty()) return std::nullopt;
                    pointer -= static_cast<std::ptrdiff_t>(buffer.size()) + 1;
                    buffer.clear();
                    state = State::host;
                } else {
                    buffer.push_back(c);
                }
                break;

            case State::host:
                if (c == ':' && !inside_brackets) {
                    if (buffer.empty() || !take_host(!special)) return std::nullopt;
                    state = State::port;
                } else if (authority_ends) {
                    // Leaves the terminator for path_start to read.
                    --pointer;
                    if ((special && buffer.empty()) || !take_host(!special)) return std::nullopt;
                    state = State::path_start;
                } else {
                    if (c == '[') inside_brackets = true;
                    if (c == ']') inside_brackets = false;
                    buffer.push_back(c);
                }
                break;

            case State::port:
                if (is_ascii_digit(c)) {
                    buffer.push_back(c);
                } else if (authority_ends) {
                    if (!buffer.empty()) {
                        std::uint32_t port = 0;
                        for (char32_t d : buffer) {
                            // The check after each digit stops early, so a long run like
                            // "99999999999" never overflows the 32-bit value.
                            port = port * 10 + static_cast<std::uint32_t>(d - '0');
                            if (port > 65535) return std::nullopt;
                        }
                        if (default_port(url.scheme) == port) {
                            url.port.reset();
                        } else {
                            url.port = static_cast<std::uint16_t>(port);
                        }
                        buffer.clear();
                    }
                    state = State::path_start;
                    --pointer;
                } else {
                    return std::nullopt;
                }
                break;

            case State::file:
                // A file URL always has a host, which stays empty unless file_host finds one.
                url.host = std::string();
                slash_or_path(State::file_slash);
                break;

            case State::file_slash:
                slash_or_path(State::file_host);
                break;

            case State::file_host:
                if (authority_ends) {
                    --pointer;
                    const std::string host_text = utf8_encode(buffer);
                    if (is_windows_drive_letter(host_text)) {
                        // The drive letter quirk: the buffer becomes the first path segment.
                        path_buffer = host_text;
                        state = State::path;
                    } else if (buffer.empty()) {
                        url.host = std::string();
                        state = State::path_start;
                    } else {
                        if (!take_host(false)) return std::nullopt;
                        if (*url.host == "localhost") url.host = std::string();
                        state = State::path_start;
                    }
                } else {
                    buffer.push_back(c);
                }
                break;

            case State::path_start:
                // For special schemes a leading slash or backslash is consumed here; anything else
                // is reread as the first path character.
                if (special) {
                    state = State::path;
                    if (c != '/' && c != '\\') --pointer;
                } else if (!starts_query_or_fragment() && c != kEof) {
                    state = State::path;
                    if (c != '/') --pointer;
                }
                break;

            case State::path:
                if (c == kEof || c == '/' || (special && c == '\\') || c == '?' || c == '#') {
                    const bool slash = c == '/' || (special && c == '\\');
                    // Dot segments are tested on the already encoded buffer, which is why the
                    // "%2e" forms must count as dots.
                    if (is_double_dot(path_buffer)) {
                        shorten_path(url);
                        if (!slash) url.path.emplace_back();
                    } else if (is_single_dot(path_buffer)) {
                        if (!slash) url.path.emplace_back();
                    } else {
                        if (url.scheme == "file" && url.path.empty() &&
                            is_windows_drive_letter(path_buffer)) {
                            path_buffer[1] = ':';
                        }
                        url.path.push_back(path_buffer);
                    }
                    path_buffer.clear();
                    // At "/", "\" or end of input this does nothing and the state stays path.
                    starts_query_or_fragment();
                } else {
                    // Code points are encoded as they arrive, so path_buffer holds the final bytes
                    // of the segment.
                    append_percent_encoded(path_buffer, c, EncodeSet::path);
                }
                break;

            case State::opaque_path:
                if (starts_query_or_fragment()) break;
                if (c == ' ' && (remaining_starts_with('?') || remaining_starts_with('#'))) {
                    // A space just before the query or fragment is kept encoded, so that taking the
                    // query or fragment off later cannot leave a path that ends in a space.
                    url.path[0] += "%20";
                } else if (c != kEof) {
                    // Only controls and non-ASCII are encoded here; a space elsewhere stays
                    // literal.
                    append_percent_encoded(url.path[0], c, EncodeSet::c0_control);
                }
                break;

            case State::query:
                if (c == '#') {
                    url.fragment = std::string();
                    state = State::fragment;
                } else if (c != kEof) {
                    // Special schemes also encode "'" in the query.
                    append_percent_encoded(*url.query, c,
                                           special ? EncodeSet::special_query : EncodeSet::query);
                }
                break;

            case State::fragment:
                if (c != kEof) append_percent_encoded(*url.fragment, c, EncodeSet::fragment);
                break;
        }
        // Stops after the step that read kEof, so each state sees end of input once. A state that
        // rewinds on that step makes the loop run again.
        if (pointer >= static_cast<std::ptrdiff_t>(input.size())) break;
    }
    return url;
}

std::optional<std::string> Url::origin() const {
    // No origin for a missing or empty host or for file URLs.
    if (!host || host->empty() || scheme == "file") return std::nullopt;
    std::string h = *host;
    if (!is_special()) {
        // A non-special host containing "%" has no origin; any other non-special host is
        // lower-cased.
        if (h.find('%') != std::string::npos) return std::nullopt;
        for (char& c : h) c = static_cast<char>(ascii_lower(static_cast<unsigned char>(c)));
    }
    std::string out = scheme + "://" + h;
    if (port) out += ":" + std::to_string(*port);
    return out;
}

std::string Url::protocol() const {
    return scheme + ":";
}

std::string Url::hostname() const {
    return host.value_or(std::string());
}

std::string Url::port_text() const {
    return port ? std::to_string(*port) : std::string();
}

std::string Url::pathname() const {
    if (opaque_path) return path.empty() ? std::string() : path[0];
    std::string out;
    for (const auto& segment : path) {
        out.push_back('/');
        out += segment;
    }
    return out;
}

std::string Url::search() const {
    // An empty but present query gives "" here, while href still writes the lone "?".
    return (query && !query->empty()) ? "?" + *query : std::string();
}

std::string Url::hash() const {
    return (fragment && !fragment->empty()) ? "#" + *fragment : std::string();
}

std::string Url::href() const {
    std::string out = scheme + ":";
    if (host) {
        out += "//";
        if (!username.empty() || !password.empty()) {
            out += username;
            if (!password.empty()) out += ":" + password;
            out += "@";
        }
        out += *host;
        if (port) out += ":" + std::to_string(*port);
    } else if (!opaque_path && path.size() > 1 && path[0].empty()) {
        out += "/.";
    }
    out += pathname();
    if (query) out += "?" + *query;
    if (fragment) out += "#" + *fragment;
    return out;
}

}  // namespace orvane::url
