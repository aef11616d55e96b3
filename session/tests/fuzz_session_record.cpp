// libFuzzer target: the session record parser and the write guard.
// Input: session file text, optionally followed by a NUL byte and a guard object in JSON.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "orvane/session/ipc.hpp"
#include "orvane/session/session.hpp"

using namespace orvane::session;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::string_view record_text = input.substr(0, input.find('\0'));
    auto parsed = parse_session(record_text);

    if (parsed) {
        // What we write, we read back unchanged.
        auto again = parse_session(serialize_session(*parsed));
        if (!again || !(*again == *parsed)) std::abort();
        // The guard a writer builds from what it read always matches that record.
        ipc::SessionWriteGuard own{parsed->accessToken, parsed->refreshToken, user_key_of(*parsed),
                                   parsed->updatedAt};
        if (!ipc::guard_matches(own, *parsed, false)) std::abort();
        if (user_key_of(*parsed).empty()) std::abort();
    }

    if (record_text.size() < input.size()) {
        std::string_view guard_text = input.substr(record_text.size() + 1);
        auto json = nlohmann::json::parse(guard_text, nullptr, false);
        if (!json.is_discarded()) {
            auto guard = ipc::parse_guard(json);
            if (guard) {
                std::optional<Session> current;
                if (parsed) current = *parsed;
                const bool matches = ipc::guard_matches(*guard, current, false);
                // No session: only the all-none guard matches; never once the marker exists.
                if (!current && matches != (!guard->accessToken && !guard->refreshToken && !guard->userKey &&
                                            !guard->updatedAt)) {
                    std::abort();
                }
                if (!current && ipc::guard_matches(*guard, current, true)) std::abort();
            }
        }
    }
    return 0;
}
