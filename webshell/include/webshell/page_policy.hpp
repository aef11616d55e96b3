#pragma once
// The content security policy of the app's own documents, worked out from each document when the asset
// table is generated, so that the hashes of its inline scripts can never differ from the scripts.
#include <string>
#include <string_view>

#include "webshell/window.hpp"

namespace webshell {

// "script-src 'self' 'sha256-…'…" with one hash per inline script of `html`: scripts load only from the
// app itself, and a script injected later (or an inline handler) does not run. An error for a document
// with an inline event handler attribute, which the policy would disable.
Result<std::string> document_script_policy(std::string_view html);

}  // namespace webshell
