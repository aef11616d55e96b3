// A refusal with an HTTP status and a message for the client; handlers throw it, the glue answers it.
#pragma once

#include <stdexcept>
#include <string>

namespace sandbox {

struct ApiError : std::runtime_error {
    int status;
    ApiError(int s, const std::string& message) : std::runtime_error(message), status(s) {}
};

inline ApiError bad_request(const std::string& m) {
    return ApiError(400, m);
}
inline ApiError not_found(const std::string& m) {
    return ApiError(404, m);
}
inline ApiError conflict(const std::string& m) {
    return ApiError(409, m);
}

}  // namespace sandbox
