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
    // Blanks are characters of a key, sorting before every letter and digit, as in any
    // fixed-width table key: right-aligned serial numbers ("     2" < "    10") and keys of
    // several fields joined depend on it, so blanks and punctuation are not ignored.
    ucol_setAttribute(coll_, UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, &st);
    ucol_setAttribute(coll_, UCOL_NORMALIZATION_MODE, UCOL_ON, &st);
    if (U_FAILURE(st))
        throw StoreError(ErrorCode::Io, "", "the Hungarian collator of ICU cannot be configured");

    UVersionInfo v;
    char text[U_MAX_VERSION_STRING_LENGTH];
    // The settings above are part of the identity: an index sorted otherwise is rebuilt.
    identity_ = "hu-s2-ni;";
    ucol_getVersion(coll_, v);
    u_versionToString(v, text);
    identity_ += text;
    identity_ += ";";
    ucol_getUCAVersion(coll_, v);
    u_versionToString(v, text);
    identity_ += text;
    learnDigitKeys();
}

Collator::~Collator() {
    ucol_close(coll_);
}

const Collator& Collator::hungarian() {
    static const Collator instance;
    return instance;
}

void Collator::sortKey(std::string_view utf8, std::string& out) const {
    if (digitsLearned_ && digitKey(utf8, out)) return;
    icuSortKey(utf8, out);
}

bool Collator::digitKey(std::string_view utf8, std::string& out) const {
    if (utf8.size() >= digitTail_.size()) return false;
    out.resize(utf8.size());
    for (size_t i = 0; i < utf8.size(); ++i) {
        char c = utf8[i];
        if (c >= '0' && c <= '9')
            out[i] = char(digitPrimary_[c - '0']);
        else if (c == ' ')
            out[i] = char(digitPrimary_[10]);
        else
            return false;
    }
    out += digitTail_[utf8.size()];
    return true;
}

void Collator::learnDigitKeys() {
    constexpr size_t kMaxLength = 64;
    std::string key;
    const char chars[] = "0123456789 ";
    for (int i = 0; i < 11; ++i) {
        icuSortKey(std::string_view(chars + i, 1), key);
        // The first byte is the character's primary weight; whether the rest follows the
        // simple shape this shortcut relies on is checked below against ICU itself.
        if (key.size() < 2) return;
        digitPrimary_[i] = static_cast<unsigned char>(key[0]);
    }
    digitTail_.assign(kMaxLength + 1, std::string());
    std::string zeros;
    for (size_t n = 0; n <= kMaxLength; ++n) {
        icuSortKey(zeros, key);
        if (key.size() < n || key.compare(0, n, std::string(n, char(digitPrimary_[0]))) != 0)
            return;
        digitTail_[n] = key.substr(n);
        zeros += '0';
    }
    // Check the shortcut against ICU on digit and blank texts of every length.
    uint64_t x = 0x9E3779B97F4A7C15ull;
    std::string text, fast, slow;
    digitsLearned_ = true;
    for (int round = 0; round < 400; ++round) {
        text.clear();
        size_t len = size_t(round) % (kMaxLength + 1);
        for (size_t k = 0; k < len; ++k) {
            x ^= x << 13;
            x ^= x >> 7;
            x ^= x << 17;
            text += chars[x % 11];
        }
        icuSortKey(text, slow);
        if (!digitKey(text, fast) || fast != slow) {
            digitsLearned_ = false;
            return;
        }
    }
}

void Collator::icuSortKey(std::string_view utf8, std::string& out) const {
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
