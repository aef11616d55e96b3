// The web-platform-tests URL data (data/urltestdata.json, public test data kept as published) as a table
// test: every case without a base URL must come out as the data says. The parser takes no base, so the
// cases relative to a base are left out.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "orvane/url/url.hpp"

namespace url = orvane::url;
using Json = nlohmann::json;

namespace {

Json load_cases() {
    std::ifstream in(ORVANE_URLTESTDATA);
    if (!in) return Json::array();
    return Json::parse(in, nullptr, false);
}

// The origin as the data writes it. Ours has none for file: and other hostless URLs ("null" in the data);
// custom schemes with a host have one here on purpose (the web view gives their pages one), so their
// origin is not compared.
std::optional<std::string> comparable_origin(const url::Url& u) {
    if (!u.is_special() && u.host) return std::nullopt;
    if (u.scheme == "blob") return std::nullopt;  // the origin of the URL inside, which we do not parse
    return u.origin().value_or("null");
}

std::string describe(const Json& c) {
    return c.at("input").dump(-1, ' ', true, Json::error_handler_t::replace);
}

}  // namespace

TEST(UrlTestData, EveryCaseWithoutABaseComesOutAsTheDataSays) {
    const Json cases = load_cases();
    ASSERT_TRUE(cases.is_array() && cases.size() > 800) << "cannot read " << ORVANE_URLTESTDATA;

    int compared = 0;
    int agreed = 0;
    for (const auto& c : cases) {
        if (!c.is_object()) continue;  // comments between the cases
        const std::string input = c.at("input").get<std::string>();
        const auto parsed = url::parse(input);
        if (!c.at("base").is_null()) continue;  // relative to a base URL, which the parser does not take
        ++compared;
        if (c.contains("failure")) {
            EXPECT_FALSE(parsed) << describe(c) << " must fail, parsed as " << (parsed ? parsed->href() : "");
            agreed += parsed ? 0 : 1;
            continue;
        }
        if (!parsed) {
            ADD_FAILURE() << describe(c) << " failed, expected " << c.at("href").get<std::string>();
            continue;
        }
        const std::string host = parsed->hostname() + (parsed->port ? ":" + parsed->port_text() : "");
        const std::vector<std::pair<const char*, std::string>> fields = {
            {"href", parsed->href()},
            {"protocol", parsed->protocol()},
            {"username", parsed->username},
            {"password", parsed->password},
            {"host", host},
            {"hostname", parsed->hostname()},
            {"port", parsed->port_text()},
            {"pathname", parsed->pathname()},
            {"search", parsed->search()},
            {"hash", parsed->hash()},
        };
        bool same = true;
        for (const auto& [name, ours] : fields) {
            const std::string theirs = c.at(name).get<std::string>();
            if (ours != theirs) {
                ADD_FAILURE() << describe(c) << ": " << name << " is " << Json(ours).dump() << ", expected "
                              << Json(theirs).dump();
                same = false;
            }
        }
        if (c.contains("origin")) {
            if (auto origin = comparable_origin(*parsed);
                origin && *origin != c.at("origin").get<std::string>()) {
                ADD_FAILURE() << describe(c) << ": origin is " << *origin << ", expected " << c.at("origin");
                same = false;
            }
        }
        agreed += same ? 1 : 0;
    }
    std::cout << "urltestdata: " << agreed << " of " << compared << " cases without a base agree"
              << "\n";
    EXPECT_GT(compared, 500);
}
