#pragma once
// UTF-8 and the characters that must not reach a name or a notification a person reads.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace webshell {

// Decodes one UTF-8 sequence at `at`; none for a malformed one, and then only one byte is skipped.
std::optional<char32_t> decode_utf8(std::string_view text, std::size_t& at);

void append_utf8(std::string& out, char32_t c);

// Control characters, the invisible format characters (Unicode category Cf: zero-width characters, soft
// hyphen, the bidirectional embeddings, overrides and isolates) and the line and paragraph separators.
// A text shown with them can read as something else: "invoice\u202Efdp.exe" shows as "invoiceexe.pdf".
bool is_hidden_character(char32_t c);

}  // namespace webshell
