#pragma once
// The records a load writes: the header and lines of one prescription built from its work rows,
// and their writing into tables that may be received ones, narrower or ordered differently.
#include "core/domain/item.h"
#include "core/domain/money.h"
#include "core/store/table.h"
#include "eprescription/work_rows.h"

#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace wz::eprescription {

// One record to write, field by name: received tables may order their fields differently.
using OutRecord = std::vector<std::pair<const char*, store::Value>>;

// Where each field of a record stands in one table, found once: every record of a kind names
// the same fields in the same order.
class FieldSlots {
public:
    explicit FieldSlots(store::Table& table) : table_(table) {}
    // -1 for a field the table lacks (an older received table).
    int at(size_t position, const char* name);
    store::Table& table() { return table_; }

private:
    store::Table& table_;
    std::vector<std::pair<const char*, int>> slots_;
};

class RecordWriter {
public:
    explicit RecordWriter(store::Table& table) : slots_(table) {}
    void append(const OutRecord& record);

private:
    FieldSlots slots_;
};

// The first value of the record that its field in the table cannot hold, as "name: value"; empty
// when every one fits. A received table may be narrower than ours.
class WidthCheck {
public:
    explicit WidthCheck(store::Table& table) : slots_(table) {}
    std::string tooWide(const OutRecord& record);

private:
    FieldSlots slots_;
};

// The header and lines of one prescription: start() with its first row, line() for each row
// that gives a line, then header(). The records are rebuilt in place, so a load holds one.
class PrescriptionBuilder {
public:
    PrescriptionBuilder(store::Table& cikkek, std::string forghely)
        : cikkek_(cikkek), forghely_(std::move(forghely)) {}
    void start(const WorkRow& first);
    // The line of `row`, its amounts added to the header's totals.
    const OutRecord& line(const WorkRow& row, const std::string& sorszam);
    // `country`: the three-character country and two-character form type codes.
    const OutRecord& header(const std::string& sorszam, const std::string& country);

private:
    const std::optional<domain::Item>& masterItem(const std::string& code);
    store::Table& cikkek_;
    std::string forghely_;
    // The item master record of each item of the load, read once; nullopt when missing.
    std::unordered_map<std::string, std::optional<domain::Item>> items_;
    WorkRow first_;
    int jog_ = 0;
    domain::Money sertek_, stbtam_, sterit_;
    OutRecord line_, header_;
};

} // namespace wz::eprescription
