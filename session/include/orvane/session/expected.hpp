#pragma once
// The session library's names for the shared result type.
#include <orvane/expected.hpp>

namespace orvane::session {

using orvane::Expected;
using orvane::Unexpected;
using orvane::unexpected;

// Success without a value.
using Ok = orvane::Unit;

}  // namespace orvane::session
