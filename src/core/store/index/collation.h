#pragma once
// Hungarian alphabetical order for index keys: ICU's "hu" collator, case-insensitive, accents
// significant, spaces and punctuation ignored (the Academy's rules sort "kis sorozat" between
// "Kiss Ernő" and "kissorozat"). One collator for the whole process, opened once.
#include <string>
#include <string_view>
#include <vector>

struct UCollator;

namespace wz::store::idx {

class Collator {
public:
    static const Collator& hungarian();

    // Appends nothing: replaces out with the binary sort key (memcmp order = collation order).
    void sortKey(std::string_view utf8, std::string& out) const;
    int compare(std::string_view a, std::string_view b) const;
    // "hu;<collator version>;<UCA version>": stored in every index header, since sort keys
    // may change between ICU versions.
    const std::string& identity() const { return identity_; }

    Collator(const Collator&) = delete;
    Collator& operator=(const Collator&) = delete;
    ~Collator();

private:
    Collator();
    void icuSortKey(std::string_view utf8, std::string& out) const;
    void learnDigitKeys();
    bool digitKey(std::string_view utf8, std::string& out) const;

    UCollator* coll_ = nullptr;
    // Codes, serial numbers and identifiers are digits and blanks: their keys are put
    // together from bytes learned from ICU itself (and checked against it at start), which
    // is several times faster than asking ICU for every key.
    bool digitsLearned_ = false;
    unsigned char digitPrimary_[11] = {}; // '0'..'9', then ' '
    std::vector<std::string> digitTail_;  // the bytes after the primaries, by length
    std::string identity_;
    mutable std::u16string buf_;
};

} // namespace wz::store::idx
