// The project's result type (Expected<T>, Unit, Status, TRY) under the server's own namespace:
//
//     std::string key = TRY(load_or_create_key(path));
#pragma once

#include <orvane/expected.hpp>

namespace sandbox {

using orvane::Error;
using orvane::Expected;
using orvane::ok;
using orvane::Status;
using orvane::Unexpected;
using orvane::Unit;

}  // namespace sandbox
