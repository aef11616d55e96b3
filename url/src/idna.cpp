// Unicode domain names go through ICU's UTS #46 implementation: its mapping, normalisation and
// validity tables are data we should not maintain by hand.
#include <unicode/uidna.h>

#include <cstdint>

#include "url_host.hpp"

namespace orvane::url::detail {
namespace {

const UIDNA* uts46() {
    static const UIDNA* instance = [] {
        UErrorCode status = U_ZERO_ERROR;
        // CheckBidi and CheckJoiners on; CheckHyphens, UseSTD3ASCIIRules, VerifyDnsLength and
        // transitional processing off.
        const UIDNA* idna =
            uidna_openUTS46(UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ | UIDNA_NONTRANSITIONAL_TO_ASCII |
                                UIDNA_NONTRANSITIONAL_TO_UNICODE,
                            &status);
        return U_SUCCESS(status) ? idna : nullptr;
    }();
    return instance;
}

// Errors that only the options switched off above would report.
constexpr uint32_t kIgnoredErrors = UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG |
                                    UIDNA_ERROR_DOMAIN_NAME_TOO_LONG | UIDNA_ERROR_LEADING_HYPHEN |
                                    UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;

}  // namespace

std::optional<std::string> domain_to_ascii_unicode(const std::string& utf8_domain) {
    const UIDNA* idna = uts46();
    if (idna == nullptr || utf8_domain.size() > 0x7FFFFFF) return std::nullopt;
    std::string out(utf8_domain.size() * 4 + 64, '\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        UErrorCode status = U_ZERO_ERROR;
        UIDNAInfo info = UIDNA_INFO_INITIALIZER;
        const int32_t length =
            uidna_nameToASCII_UTF8(idna, utf8_domain.data(), static_cast<int32_t>(utf8_domain.size()),
                                   out.data(), static_cast<int32_t>(out.size()), &info, &status);
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            out.assign(static_cast<std::size_t>(length) + 1, '\0');
            continue;
        }
        if (U_FAILURE(status) || (info.errors & ~kIgnoredErrors) != 0) return std::nullopt;
        out.resize(static_cast<std::size_t>(length));
        return out;
    }
    return std::nullopt;
}

}  // namespace orvane::url::detail
