#include "desktop_notification.hpp"

#include <cstdint>
#include <vector>

namespace webshell {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes UTF-8; a malformed sequence yields U+FFFD and decoding goes on after its first byte.
std::vector<char32_t> decode_utf8(std::string_view s) {
    std::vector<char32_t> out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        auto b = static_cast<unsigned char>(s[i]);
        if (b < 0x80) {
            out.push_back(b);
            ++i;
            continue;
        }
        int extra = (b >> 5) == 0x6 ? 1 : (b >> 4) == 0xE ? 2 : (b >> 3) == 0x1E ? 3 : -1;
        if (extra < 0 || i + static_cast<std::size_t>(extra) >= s.size()) {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        char32_t cp = b & (0x3F >> extra);
        bool good = true;
        for (int k = 1; k <= extra; ++k) {
            auto c = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
            if ((c & 0xC0) != 0x80) {
                good = false;
                break;
            }
            cp = (cp << 6) | (c & 0x3F);
        }
        static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        if (!good || cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

void append_utf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

bool is_space(char32_t c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f' || c == 0x85 ||
           c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 ||
           c == 0x202F || c == 0x205F || c == 0x3000;
}

// Controls, and the invisible format characters that reorder or hide text (bidi overrides and
// isolates, zero-width characters, the soft hyphen, the byte-order mark, tag characters).
bool is_dropped(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0xAD || c == 0x61C || (c >= 0x200B && c <= 0x200F) ||
           (c >= 0x202A && c <= 0x202E) || (c >= 0x2060 && c <= 0x206F) || c == 0xFEFF ||
           (c >= 0xFFF9 && c <= 0xFFFB) || (c >= 0xE0000 && c <= 0xE007F);
}

char32_t without_markup(char32_t c) {
    switch (c) {
        case '<':
            return 0xFF1C;
        case '>':
            return 0xFF1E;
        case '&':
            return 0xFF06;
        default:
            return c;
    }
}

Result<std::string> required_text(const Json& args, const char* key) {
    auto found = args.find(key);
    if (found == args.end() || !found->is_string()) return Error{std::string(key) + " must be text"};
    return found->get<std::string>();
}

}  // namespace

std::string plain_notification_text(std::string_view text, std::size_t max_chars) {
    std::vector<char32_t> kept;
    bool pending_space = false;
    for (char32_t c : decode_utf8(text)) {
        if (is_space(c)) {
            pending_space = !kept.empty();
            continue;
        }
        if (is_dropped(c)) continue;
        if (pending_space) kept.push_back(' ');
        pending_space = false;
        kept.push_back(without_markup(c));
    }
    if (max_chars > 0 && kept.size() > max_chars) {
        kept.resize(max_chars - 1);
        while (!kept.empty() && kept.back() == ' ') kept.pop_back();
        kept.push_back(0x2026);
    }
    std::string out;
    for (char32_t c : kept) append_utf8(out, c);
    return out;
}

bool is_app_route(std::string_view target) {
    if (target.empty() || target.size() > kNotificationTargetMax || target[0] != '/') return false;
    if (target.size() > 1 && (target[1] == '/' || target[1] == '\\')) return false;
    for (char c : target) {
        auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u >= 0x7F || c == '\\') return false;
    }
    return true;
}

Result<DesktopNotification> read_desktop_notification(const Json& args) {
    if (!args.is_object()) return Error{"notification must be an object"};
    auto id = required_text(args, "id");
    if (!id) return id.error();
    if (id->empty() || id->size() > kNotificationIdMax)
        return Error{"notification id must be 1 to 128 bytes"};
    for (char c : *id) {
        auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u >= 0x7F) return Error{"notification id must be printable ASCII"};
    }
    auto title = required_text(args, "title");
    if (!title) return title.error();
    auto target = required_text(args, "target");
    if (!target) return target.error();
    if (!is_app_route(*target)) return Error{"notification target must be a path of the app"};

    DesktopNotification n;
    n.id = std::move(*id);
    n.title = plain_notification_text(*title, kNotificationTitleMax);
    if (n.title.empty()) return Error{"notification title is empty"};
    if (auto body = args.find("body"); body != args.end() && body->is_string())
        n.body = plain_notification_text(body->get<std::string>(), kNotificationBodyMax);
    n.target = std::move(*target);
    if (auto label = args.find("actionLabel"); label != args.end() && label->is_string())
        n.action_label = plain_notification_text(label->get<std::string>(), 24);
    if (n.action_label.empty()) n.action_label = "Open";
    return n;
}

}  // namespace webshell
