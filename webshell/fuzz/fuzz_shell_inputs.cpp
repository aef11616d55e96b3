// Outside input the shell parses: a second launch's bytes on the single-instance socket, asset paths
// from the web view, page URIs, and bridge arguments.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "webshell/assets.hpp"
#include "webshell/bridge.hpp"
#include "webshell/single_instance.hpp"

const webshell::AssetTable& webshell_fixture_assets();

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);

    if (auto launch = webshell::single_instance::decode_launch(bytes)) {
        // What decodes must encode back to the same bytes.
        if (webshell::single_instance::encode_launch(*launch) != bytes) __builtin_trap();
    }

    const webshell::Asset* asset = webshell::resolve_asset(webshell_fixture_assets(), bytes);
    if (asset == nullptr) __builtin_trap();  // the fixture has a fallback document
    if (asset->path != bytes && asset->path != std::string(bytes) + ".html" &&
        asset->path != webshell::kFallbackDocument) {
        __builtin_trap();
    }

    if (auto origin = webshell::origin_of(bytes)) {
        // An origin is its own origin.
        if (webshell::origin_of(*origin) != origin) __builtin_trap();
    }

    // Bridge messages: whatever the bytes, opening and decoding answer (no crash, no deep recursion).
    if (auto message = webshell::open_bridge_message(bytes, "t")) {
        (void)webshell::decode_args(message->command, message->args);
    }
    (void)webshell::decode_args("fuzz", bytes);

    auto args = webshell::Json::parse(bytes, nullptr, false);
    if (!args.is_discarded()) {
        static const std::vector<webshell::ArgSpec> expected_args{
            {"s", webshell::ArgType::String},
            {.key = "i", .type = webshell::ArgType::Integer, .optional = true},
            {.key = "l", .type = webshell::ArgType::StringArray, .optional = true, .nullable = true},
        };
        (void)webshell::check_args("fuzz", expected_args, args);
    }
    return 0;
}
