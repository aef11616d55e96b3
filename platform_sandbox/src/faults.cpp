/*
 * Keeps test-hook faults in a mutex-guarded list. parse_fault checks a JSON body and turns it into
 * a Fault, Faults::add gives it an id, and Faults::take finds the first fault that matches a
 * request and counts it down. Faults are searched in the order they were added, so an earlier
 * fault shadows later ones on the same route.
 */
#include "faults.h"

#include "body.h"
#include "errors.h"

namespace sandbox {

bool fault_matches(const Fault& f, const std::string& method, const std::string& path) {
    if (f.method != "*" && f.method != method) return false;
    if (!f.path.empty() && f.path.back() == '*')
        return path.rfind(f.path.substr(0, f.path.size() - 1), 0) == 0;
    return path == f.path;
}

Fault parse_fault(const nlohmann::json& body) {
    BodyReader b(body, {"method", "path", "latencyMs", "status", "body", "dropStream", "times"});
    Fault f;
    f.path = *b.str("path", true, 512);
    if (f.path.empty() || f.path[0] != '/') throw bad_request("path must start with /");
    if (auto m = b.str("method", false, 10)) {
        f.method = *m;
        static const char* known[] = {"*", "GET", "POST", "PUT", "PATCH", "DELETE"};
        bool ok = false;
        for (auto* k : known) ok = ok || f.method == k;
        if (!ok) throw bad_request("method must be *, GET, POST, PUT, PATCH or DELETE");
    }
    // Absent fields become zero or false; latency is capped at 60000 ms.
    f.latency_ms = b.integer("latencyMs", 0, 60000).value_or(0);
    // A 2xx status stages a well-formed but wrong answer (a body the client must refuse).
    f.status = static_cast<int>(b.integer("status", 200, 599).value_or(0));
    if (b.has("body")) f.body = b.raw("body");
    f.drop_stream = b.boolean("dropStream").value_or(false);
    // Without times, remaining is -1 and the fault stays until cleared.
    f.remaining = b.integer("times", 1, 1000000).value_or(-1);
    // A fault must do something, and a dropped stream cannot be combined with latency or a status.
    if (f.latency_ms == 0 && f.status == 0 && !f.drop_stream)
        throw bad_request("a fault needs latencyMs, status or dropStream");
    if (f.drop_stream && (f.latency_ms != 0 || f.status != 0))
        throw bad_request("dropStream is a fault of its own; add latency or status as another fault");
    return f;
}

nlohmann::json fault_json(const Fault& f) {
    nlohmann::json j = {{"id", f.id},
                        {"method", f.method},
                        {"path", f.path},
                        {"latencyMs", f.latency_ms},
                        {"dropStream", f.drop_stream}};
    if (f.status) j["status"] = f.status;
    if (!f.body.is_null()) j["body"] = f.body;
    if (f.remaining >= 0) j["times"] = f.remaining;
    return j;
}

std::string Faults::add(Fault f) {
    std::lock_guard lock(mutex_);
    // Ids count up from fault_1 and are not reused, even after clear.
    f.id = "fault_" + std::to_string(next_id_++);
    faults_.push_back(f);
    return f.id;
}

std::optional<Fault> Faults::take(const std::string& method, const std::string& path, bool stream) {
    std::lock_guard lock(mutex_);
    for (auto it = faults_.begin(); it != faults_.end(); ++it) {
        // Stream faults are returned only to stream lookups, and the others only to non-stream
        // ones.
        if (it->drop_stream != stream || !fault_matches(*it, method, path)) continue;
        Fault f = *it;
        // The copy is made before counting down, so the last use still gets the fault: with times
        // 1, remaining goes from 1 to 0 and the entry is erased. Unlimited faults (-1) are never
        // decremented.
        if (it->remaining > 0 && --it->remaining == 0) faults_.erase(it);
        return f;
    }
    return std::nullopt;
}

nlohmann::json Faults::list() {
    std::lock_guard lock(mutex_);
    nlohmann::json out = nlohmann::json::array();
    for (const auto& f : faults_) out.push_back(fault_json(f));
    return out;
}

void Faults::clear() {
    std::lock_guard lock(mutex_);
    faults_.clear();
}

}  // namespace sandbox
