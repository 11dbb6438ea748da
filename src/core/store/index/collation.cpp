#include "core/store/index/collation.h"

#include "core/store/store_error.h"

#include <unicode/ucol.h>
#include <unicode/ustring.h>

namespace wz::store::idx {

Collator::Collator() {
    UErrorCode st = U_ZERO_ERROR;
    coll_ = ucol_open("hu", &st);
    if (U_FAILURE(st) || !coll_)
        throw StoreError(ErrorCode::Io, "", "the Hungarian collator of ICU cannot be opened");
    ucol_setStrength(coll_, UCOL_SECONDARY);
    ucol_setAttribute(coll_, UCOL_ALTERNATE_HANDLING, UCOL_SHIFTED, &st);
    ucol_setAttribute(coll_, UCOL_NORMALIZATION_MODE, UCOL_ON, &st);
    if (U_FAILURE(st))
        throw StoreError(ErrorCode::Io, "", "the Hungarian collator of ICU cannot be configured");

    UVersionInfo v;
    char text[U_MAX_VERSION_STRING_LENGTH];
    identity_ = "hu;";
    ucol_getVersion(coll_, v);
    u_versionToString(v, text);
    identity_ += text;
    identity_ += ";";
    ucol_getUCAVersion(coll_, v);
    u_versionToString(v, text);
    identity_ += text;
}

Collator::~Collator() {
    ucol_close(coll_);
}

const Collator& Collator::hungarian() {
    static const Collator instance;
    return instance;
}

void Collator::sortKey(std::string_view utf8, std::string& out) const {
    // UTF-16 never needs more units than the UTF-8 input has bytes.
    if (buf_.size() < utf8.size() + 1) buf_.resize(utf8.size() + 1);
    UErrorCode st = U_ZERO_ERROR;
    int32_t len = 0;
    u_strFromUTF8WithSub(buf_.data(), int32_t(buf_.size()), &len, utf8.data(), int32_t(utf8.size()),
                         0xFFFD, nullptr, &st);
    if (U_FAILURE(st)) len = 0;

    if (out.size() < 2 * utf8.size() + 16) out.resize(2 * utf8.size() + 16);
    int32_t n = ucol_getSortKey(coll_, buf_.data(), len, reinterpret_cast<uint8_t*>(out.data()),
                                int32_t(out.size()));
    if (size_t(n) > out.size()) {
        out.resize(size_t(n));
        n = ucol_getSortKey(coll_, buf_.data(), len, reinterpret_cast<uint8_t*>(out.data()),
                            int32_t(out.size()));
    }
    // The terminating zero carries no order.
    out.resize(n > 0 ? size_t(n - 1) : 0);
}

int Collator::compare(std::string_view a, std::string_view b) const {
    UErrorCode st = U_ZERO_ERROR;
    UCollationResult r =
        ucol_strcollUTF8(coll_, a.data(), int32_t(a.size()), b.data(), int32_t(b.size()), &st);
    return r == UCOL_LESS ? -1 : (r == UCOL_GREATER ? 1 : 0);
}

} // namespace wz::store::idx
