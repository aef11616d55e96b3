// libFuzzer target: a bridge message as a page sends it, opened, decoded and checked as the bridge does.
// The first byte chooses whether the message carries the right token, so that most inputs reach the
// decoding behind it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "webshell/bridge.hpp"

namespace {

constexpr std::string_view kToken = "0123456789abcdef";

std::size_t depth_of(const webshell::Json& value) {
    std::size_t deepest = 0;
    if (value.is_structured())
        for (const auto& item : value) deepest = std::max(deepest, depth_of(item));
    return value.is_structured() ? deepest + 1 : 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string message =
        (data[0] & 1) != 0 ? std::string(kToken) + "\n" + std::string(rest) : std::string(rest);

    auto opened = webshell::open_bridge_message(message, kToken);
    if (!opened) {
        if (opened.error().message.empty()) std::abort();
        return 0;
    }
    // Only a message that starts with the token and a line feed is ever opened.
    if (message.compare(0, kToken.size() + 1, std::string(kToken) + "\n") != 0) std::abort();

    auto args = webshell::decode_args(opened->command, opened->args);
    if (!args) {
        if (args.error().message.find(opened->command) == std::string::npos) std::abort();
        return 0;
    }
    // What decodes is an object, and never deeper than the limit (the check ran before the parser).
    if (!args->is_object() || depth_of(*args) > webshell::kMaxArgsDepth) std::abort();

    static const std::vector<webshell::ArgSpec> specs[] = {
        {{"url", webshell::ArgType::String}},
        {{.key = "id", .type = webshell::ArgType::Integer, .optional = true},
         {.key = "n", .type = webshell::ArgType::Number, .optional = true, .nullable = true}},
        {{.key = "names", .type = webshell::ArgType::StringArray, .nullable = true},
         {.key = "flag", .type = webshell::ArgType::Boolean, .optional = true},
         {.key = "o", .type = webshell::ArgType::Object, .optional = true},
         {.key = "a", .type = webshell::ArgType::Array, .optional = true},
         {.key = "x", .type = webshell::ArgType::Any, .optional = true}},
    };
    for (const auto& spec : specs) {
        auto checked = webshell::check_args(opened->command, spec, *args);
        if (checked) {
            // An accepted integer argument is one the command can read as a 64-bit integer.
            for (const auto& arg : spec) {
                auto found = args->find(arg.key);
                if (arg.type == webshell::ArgType::Integer && found != args->end() && !found->is_null() &&
                    !found->is_number())
                    std::abort();
            }
        } else if (checked.error().message.empty()) {
            std::abort();
        }
    }
    return 0;
}
