#pragma once
// One fixed-width settlement record being filled field by field, in the layout of its table
// (the header table or one of the two item tables). Every field is text at its full width; a
// value that does not fit is written as asterisks over the width and named in overflows(), so
// the caller can report it instead of sending a silently cut value.
#include "core/schema/schema.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace wz::settlement {

class Layout {
public:
    explicit Layout(const core::TableDefn& defn);
    // The header record and the item record with the seven- or nine-character stamp.
    static const Layout& header();
    static const Layout& item(bool nineCharStamp);

    int index(std::string_view name) const; // core::UnknownName for an unknown field
    int width(int i) const { return fields_[static_cast<size_t>(i)].width; }
    int width(std::string_view name) const { return width(index(name)); }
    // Offset from 0 of a field in the record.
    int offset(std::string_view name) const;
    const std::string& name(int i) const { return fields_[static_cast<size_t>(i)].name; }
    int count() const { return static_cast<int>(fields_.size()); }
    int totalWidth() const { return total_; }
    const std::string& table() const { return table_; }

private:
    struct Field {
        std::string name;
        int width;
    };
    std::string table_;
    std::vector<Field> fields_;
    std::unordered_map<std::string, int> byName_;
    int total_ = 0;
};

class Record {
public:
    explicit Record(const Layout& layout);

    const Layout& layout() const { return *layout_; }
    // Left-aligned, padded with blanks on the right.
    void setText(std::string_view field, std::string_view value);
    // Exactly the field's width of one character.
    void fill(std::string_view field, char c);
    void zeros(std::string_view field) { fill(field, '0'); }
    // Right-aligned, padded on the left with `pad`.
    void setRight(std::string_view field, std::string_view value, char pad);
    // Right-aligned with zeros, keeping the rightmost characters when longer.
    void setRightKeepTail(std::string_view field, std::string_view value);
    // Padded on the right with `pad`.
    void setLeft(std::string_view field, std::string_view value, char pad);
    // units × 10^-scale with `decimals` decimals, right-aligned, minus before the first digit.
    void setNumber(std::string_view field, int64_t units, int scale, int decimals);
    // A count or serial number with leading zeros over the whole width; a negative one does
    // not fit.
    void setDigits(std::string_view field, int64_t value);
    // Marks a field whose value cannot be written (asterisks over its width).
    void markOverflow(std::string_view field) { overflow(layout_->index(field)); }

    const std::string& get(std::string_view field) const;
    const std::string& get(int i) const { return values_[static_cast<size_t>(i)]; }
    // The fields concatenated in layout order.
    std::string line() const;
    const std::vector<std::string>& overflows() const { return overflows_; }

private:
    void put(int i, std::string value);
    void overflow(int i);

    const Layout* layout_;
    std::vector<std::string> values_;
    std::vector<std::string> overflows_;
};

} // namespace wz::settlement
