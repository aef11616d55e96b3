/*
 * Turns a page's notification request into plain, bounded text and a checked route. Each field is
 * read and checked in turn; text is decoded as UTF-8, stripped of hidden characters, its white
 * space folded and its markup characters swapped for full-width look-alikes, then cut with an
 * ellipsis. The target must be an absolute path of the app.
 */
#include "desktop_notification.hpp"

#include "unicode_text.hpp"

#include <vector>

namespace webshell {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Unicode white space, including no-break and ideographic spaces; each run folds to one ASCII
// space.
bool is_space(char32_t c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f' || c == 0x85 ||
           c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 ||
           c == 0x202F || c == 0x205F || c == 0x3000;
}

char32_t without_markup(char32_t c) {
    switch (c) {
        case '<':
            // Full-width less-than, greater-than and ampersand, so no server reads them as tags or
            // entities.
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
    for (std::size_t at = 0; at < text.size();) {
        char32_t c = decode_utf8(text, at).value_or(kReplacement);
        if (is_space(c)) {
            // A space is pending only after kept text, and it is written only before the next kept
            // character, so leading and trailing white space vanish: "  a \n b " gives "a b".
            pending_space = !kept.empty();
            continue;
        }
        // Dropped without touching the pending space, so white space on both sides still yields
        // one space.
        if (is_hidden_character(c)) continue;
        if (pending_space) kept.push_back(' ');
        pending_space = false;
        kept.push_back(without_markup(c));
    }
    if (max_chars > 0 && kept.size() > max_chars) {
        // With a limit of 80, 100 code points become 79, trailing spaces are trimmed, then "…" is
        // added, so the result never exceeds 80.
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
    // "//host" or "/\host" could be read as a reference to another host, so exactly one leading
    // slash is allowed.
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
    // The length is in bytes, 1 to 128, and every byte must be printable ASCII without space.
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
    // A title of only white space or hidden characters leaves nothing to show, so it is refused.
    if (n.title.empty()) return Error{"notification title is empty"};
    // A missing or non-string body is ignored and leaves the body empty.
    if (auto body = args.find("body"); body != args.end() && body->is_string())
        n.body = plain_notification_text(body->get<std::string>(), kNotificationBodyMax);
    n.target = std::move(*target);
    if (auto label = args.find("actionLabel"); label != args.end() && label->is_string())
        n.action_label = plain_notification_text(label->get<std::string>(), 24);
    // The label is cut to 24 code points; when nothing is left, it becomes "Open".
    if (n.action_label.empty()) n.action_label = "Open";
    return n;
}

}  // namespace webshell
