// libFuzzer target: the request body reader, which every route runs on what a client sent.
// Input: a request body. Refusals are ApiErrors; anything else escaping (a JSON type error, an
// out-of-range access) is a crash here, as it would be a 500 on the server.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "body.h"
#include "errors.h"
#include "money.h"

using namespace sandbox;

namespace {

// Runs one getter; a refusal must be a 4xx with a message.
template <typename F>
void refused_or_ok(F&& read) {
    try {
        read();
    } catch (const ApiError& e) {
        if (e.status < 400 || e.status > 499 || std::string_view(e.what()).empty()) std::abort();
    }
}

void check_text(const std::string& v, size_t max_len) {
    if (v.size() > max_len) std::abort();
    for (unsigned char c : v)
        if (c < 0x20 && c != '\n' && c != '\t') std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);

    std::string trimmed = trim(text);
    if (trim(trimmed) != trimmed) std::abort();
    (void)is_http_url(text);

    nlohmann::json body;
    try {
        body = parse_json_body(text, (size & 1) != 0);
    } catch (const ApiError& e) {
        if (e.status != 400 && e.status != 413) std::abort();
        return 0;
    }
    if (!body.is_object()) std::abort();

    refused_or_ok([&] {
        BodyReader r(body, {"name", "note", "amount", "enabled", "count", "tags", "url"});
        refused_or_ok([&] {
            if (auto v = r.str("name", false, 16)) check_text(*v, 16);
        });
        refused_or_ok([&] {
            if (auto v = r.text("note", true)) {
                check_text(*v, 256);
                if (v->empty() || trim(*v) != *v) std::abort();
            }
        });
        refused_or_ok([&] {
            if (auto v = r.money("amount", false, false))
                if (*v <= 0 || *v > MAX_MONEY_MICROS) std::abort();
        });
        refused_or_ok([&] { (void)r.boolean("enabled"); });
        refused_or_ok([&] {
            if (auto v = r.integer("count", -5, 1000))
                if (*v < -5 || *v > 1000) std::abort();
        });
        refused_or_ok([&] {
            if (auto v = r.str_list("tags", false, 4, 8)) {
                if (v->size() > 4) std::abort();
                for (const auto& s : *v)
                    if (s.size() > 8) std::abort();
            }
        });
        refused_or_ok([&] {
            if (auto v = r.str("url"); v && is_http_url(*v) && v->find(' ') != std::string::npos)
                std::abort();
        });
        if (r.has("name")) (void)r.raw("name");
    });
    return 0;
}
