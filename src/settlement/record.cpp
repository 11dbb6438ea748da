#include "settlement/record.h"

#include "core/error/error.h"
#include "core/store/io/utf8.h"
#include "settlement/number_text.h"

#include <cctype>

namespace wz::settlement {

Layout::Layout(const core::TableDefn& defn) : table_(defn.name) {
    for (const auto& f : defn.fields) {
        byName_.emplace(f.name, static_cast<int>(fields_.size()));
        fields_.push_back({f.name, f.length});
        total_ += f.length;
    }
}

// Built on the first call and kept until the program ends, so records can safely point to it.
const Layout& Layout::header() {
    static const Layout l(core::tableDefn("tbfej"));
    return l;
}

const Layout& Layout::item(bool nineCharStamp) {
    static const Layout seven(core::tableDefn("tbforg"));
    static const Layout nine(core::tableDefn("tbforg6"));
    return nineCharStamp ? nine : seven;
}

int Layout::index(std::string_view name) const {
    auto it = byName_.find(std::string(name));
    if (it == byName_.end())
        throw core::UnknownName(table_,
                                "no field " + std::string(name) + " in the settlement record");
    return it->second;
}

// Adds up the widths of the fields before it, so the offset is in characters, not in bytes of the
// UTF-8 line.
int Layout::offset(std::string_view name) const {
    const int i = index(name);
    int off = 0;
    for (int k = 0; k < i; ++k) off += width(k);
    return off;
}

// Only a pointer to the layout is kept, so the layout must outlive the record.
Record::Record(const Layout& layout) : layout_(&layout) {
    values_.reserve(static_cast<size_t>(layout.count()));
    for (int i = 0; i < layout.count(); ++i)
        values_.emplace_back(static_cast<size_t>(layout.width(i)), ' ');
}

// A field is named once however often it overflows. Writing a fitting value later replaces the
// asterisks but leaves the name in the list.
void Record::overflow(int i) {
    values_[static_cast<size_t>(i)].assign(static_cast<size_t>(layout_->width(i)), '*');
    for (const auto& o : overflows_)
        if (o == layout_->name(i)) return;
    overflows_.push_back(layout_->name(i));
}

void Record::put(int i, std::string value) {
    values_[static_cast<size_t>(i)] = std::move(value);
}

void Record::setText(std::string_view field, std::string_view value) {
    setLeft(field, value, ' ');
}

void Record::fill(std::string_view field, char c) {
    const int i = layout_->index(field);
    put(i, std::string(static_cast<size_t>(layout_->width(i)), c));
}

void Record::setLeft(std::string_view field, std::string_view value, char pad) {
    const int i = layout_->index(field);
    const size_t w = static_cast<size_t>(layout_->width(i));
    const size_t n = store::utf8Length(value);
    if (n > w) return overflow(i);
    put(i, std::string(value) + std::string(w - n, pad));
}

void Record::setRight(std::string_view field, std::string_view value, char pad) {
    const int i = layout_->index(field);
    const size_t w = static_cast<size_t>(layout_->width(i));
    const size_t n = store::utf8Length(value);
    if (n > w) return overflow(i);
    put(i, std::string(w - n, pad) + std::string(value));
}

// At width 7, "123456789" becomes "3456789" and "42" becomes "0000042". This setter never marks an
// overflow for single-byte values.
void Record::setRightKeepTail(std::string_view field, std::string_view value) {
    const int i = layout_->index(field);
    const size_t w = static_cast<size_t>(layout_->width(i));
    // The kept values are codes of digits and letters, one byte each.
    if (value.size() > w) value = value.substr(value.size() - w);
    setRight(field, value, '0');
}

void Record::setNumber(std::string_view field, int64_t units, int scale, int decimals) {
    const int i = layout_->index(field);
    auto text = numberText(units, scale, layout_->width(i), decimals);
    if (!text) return overflow(i);
    // The text is plain ASCII already padded to the width, so it can be stored as it is.
    put(i, std::move(*text));
}

void Record::setDigits(std::string_view field, int64_t value) {
    // With zero padding the minus sign would end up inside the number, as in "00-5", so a negative
    // value is marked instead.
    if (value < 0) return markOverflow(field);
    setRight(field, std::to_string(value), '0');
}

const std::string& Record::get(std::string_view field) const {
    return values_[static_cast<size_t>(layout_->index(field))];
}

// No separator or line end is added; the reserved size is in characters, and the string grows if
// accented letters need more bytes.
std::string Record::line() const {
    std::string out;
    out.reserve(static_cast<size_t>(layout_->totalWidth()));
    for (const auto& v : values_) out += v;
    return out;
}

} // namespace wz::settlement
