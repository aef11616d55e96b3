// Faults the test hooks install per route: added latency, a forced error answer, a dropped stream.
#pragma once

#include <cstdint>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace sandbox {

struct Fault {
    std::string id;
    std::string method = "*";  // or GET, POST, ...
    std::string path;          // exact path, or a prefix when it ends in "*"
    int64_t latency_ms = 0;
    int status = 0;            // 0: no forced answer
    nlohmann::json body;       // answer body with the status (default {"message": ...})
    bool drop_stream = false;  // event streams close right after their first message
    int64_t remaining = -1;    // how many more requests it applies to; -1 for all
};

bool fault_matches(const Fault& f, const std::string& method, const std::string& path);
// Reads a fault from the hook's JSON body; throws ApiError on bad input.
Fault parse_fault(const nlohmann::json& body);
nlohmann::json fault_json(const Fault& f);

class Faults {
  public:
    std::string add(Fault f);
    // The fault that applies to this request, counting it down. Stream faults (dropStream) are taken
    // by the event stream itself, the others before routing.
    std::optional<Fault> take(const std::string& method, const std::string& path, bool stream);
    nlohmann::json list();
    void clear();

  private:
    std::mutex mutex_;
    std::vector<Fault> faults_;
    int64_t next_id_ = 1;
};

}  // namespace sandbox
