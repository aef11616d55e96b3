// Prints, for each JSON-string line of the given corpus files, our parse of that input as one JSON
// line with the fields of the URL API; url_differential.js compares them with Node's.
#include <fstream>
#include <iostream>
#include <string>

#include <nlohmann/json.hpp>

#include "orvane/url/url.hpp"

namespace url = orvane::url;

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        std::ifstream in(argv[i]);
        if (!in) {
            std::cerr << "url_dump: cannot open " << argv[i] << "\n";
            return 2;
        }
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty()) continue;
            const std::string input = nlohmann::json::parse(line).get<std::string>();
            nlohmann::ordered_json out = {{"input", input}};
            if (auto u = url::parse(input)) {
                out["href"] = u->href();
                out["protocol"] = u->protocol();
                out["username"] = u->username;
                out["password"] = u->password;
                out["hostname"] = u->hostname();
                out["port"] = u->port_text();
                out["pathname"] = u->pathname();
                out["search"] = u->search();
                out["hash"] = u->hash();
                nlohmann::ordered_json params = nlohmann::ordered_json::array();
                for (const auto& [name, value] : url::parse_form_urlencoded(u->query.value_or(""))) {
                    params.push_back({name, value});
                }
                out["params"] = params;
            } else {
                out["failure"] = true;
            }
            std::cout << out.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::strict) << "\n";
        }
    }
    return 0;
}
