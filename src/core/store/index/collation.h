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
    UCollator* coll_ = nullptr;
    std::string identity_;
    mutable std::u16string buf_;
};

} // namespace wz::store::idx
