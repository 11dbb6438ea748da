/*
 * Moves a table to the record that a typed pattern or a name parameter points at. Seeks run in
 * whatever order is in force, so setOrder has to come first. In name order a pattern starting with
 * '?' is kept in contains_, and searchOn reuses it to step to later matches. A search that fails
 * warns and returns to the record it started from, or to the top if there was none.
 */
#include "masterdata/list_search.h"

#include "core/domain/text.h"
#include "core/rules/text.h"
#include "core/store/index/index_key.h"
#include "core/store/io/utf8.h"

#include <array>
#include <cctype>
#include <optional>
#include <utility>

namespace wz::masterdata {
namespace {} // namespace

bool isCodeParameter(std::string_view p) {
    // This test keeps the nine reads below inside the text. After nine digits only trailing blanks
    // can still pass: "123456789  " is a code, "1234567890" and " 123456789" are not.
    if (p.size() < 9) return false;
    for (size_t i = 0; i < 9; ++i)
        if (!std::isdigit(static_cast<unsigned char>(p[i]))) return false;
    return core::trim(p).size() == 9;
}

ListSearch::ListSearch(store::Table& table, OrderTags tags, core::Messages& messages)
    : table_(table), tags_(std::move(tags)), messages_(messages) {}

void ListSearch::setOrder(ListOrder order) {
    order_ = order;
    // Taken before the tag changes, so that the same record stays current in the new order.
    const uint32_t recno = table_.recno();
    table_.setOrder(order == ListOrder::Code  ? tags_.code
                    : order == ListOrder::Iso ? tags_.iso
                                              : tags_.name);
    if (recno != 0) table_.goTo(recno);
}

void ListSearch::backTo(uint32_t recno) {
    if (recno != 0)
        table_.goTo(recno);
    else
        table_.goTop();
}

void ListSearch::positionByName(std::string_view parameter) {
    const std::string p(core::trim(parameter));
    const size_t blank = p.find(' ');
    if (blank == std::string::npos) {
        table_.seekNear(store::Value(domain::hungarianUpper(p)));
        return;
    }
    const std::string rest = p.substr(blank + 1);
    // The record found by the first word lends its full first word to the second seek: "alma 10"
    // landing on "ALMAFA 20" seeks "ALMAFA 10".
    table_.seekNear(store::Value(domain::hungarianUpper(p.substr(0, blank))));
    if (!table_.hasRecord()) return;
    const std::string name = table_.trimmed("cikknev");
    const size_t nameBlank = name.find(' ');
    if (nameBlank == std::string::npos) return;
    table_.seekNear(store::Value(domain::hungarianUpper(name.substr(0, nameBlank) + " " + rest)));
}

// The next match in the order in force is found by one scan in stored order, which reads the
// file straight through, ten times faster than stepping along the tag; the match that comes
// first in the tag's order (key, then record number) wins.
bool ListSearch::findContaining(bool fromTop) {
    using Entry = std::pair<std::string, uint32_t>;
    std::optional<Entry> after;
    if (!fromTop && table_.hasRecord())
        after = Entry{store::idx::textKey(table_.text("cikknev")), table_.recno()};
    const std::string order = table_.order();
    table_.setOrder("");
    std::optional<Entry> best;
    for (table_.goTop(); !table_.eof(); table_.skip()) {
        const std::string name = table_.text("cikknev");
        if (name.find(contains_) == std::string::npos) continue;
        Entry e{store::idx::textKey(name), table_.recno()};
        // Leaves out the current record and those before it; the record number decides between
        // equal keys, so after (K, 7) record 5 is skipped and record 9 counts.
        if (after && !(*after < e)) continue;
        if (!best || e < *best) best = std::move(e);
    }
    table_.setOrder(order);
    // The scan has run to the end of the table by now, so the caller must reposition it.
    if (!best) return false;
    table_.goTo(best->second);
    return true;
}

void ListSearch::search(std::string_view rawPattern) {
    const std::string pattern(core::trim(rawPattern));
    const uint32_t remembered = table_.recno();
    if (order_ == ListOrder::Name && !pattern.empty() && pattern[0] == '?') {
        contains_ = pattern.substr(1);
        if (findContaining(true)) {
            searchOnShown_ = true;
        } else {
            messages_.warning("Nincs ilyen!", "");
            backTo(remembered);
        }
        return;
    }
    // Keeps a full-length code that misses both seeks from raising two warnings.
    bool exactWarned = false;
    const size_t length = store::utf8Length(pattern);
    if (order_ == ListOrder::Code && length == 9 && !table_.seek(pattern)) {
        messages_.warning("Nincs pontosan egyező TTT-kód!", "");
        exactWarned = true;
    } else if (order_ == ListOrder::Iso && length == 13 && !table_.seek(pattern)) {
        messages_.warning("Nincs pontosan egyező ISO-kód!", "");
        exactWarned = true;
    }
    table_.seekNear(store::Value(pattern));
    if (!table_.hasRecord()) {
        if (!exactWarned) messages_.warning("Nincs ilyen!", "");
        backTo(remembered);
    }
}

void ListSearch::searchOn() {
    const uint32_t from = table_.recno();
    if (findContaining(false)) return;
    searchOnShown_ = false;
    messages_.warning("Nincs több!", "");
    backTo(from);
}

} // namespace wz::masterdata
