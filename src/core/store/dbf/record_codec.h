#pragma once
// Converts between the bytes of one record and Values, field by field, in the table's code
// page. Errors name the table, the field and, when reading, the record number.
#include "core/store/dbf/codepage.h"
#include "core/store/dbf/dbf_header.h"
#include "core/store/dbf/value.h"

#include <string>
#include <string_view>
#include <vector>

namespace wz::store {

class MemoFile;

class RecordCodec {
public:
    RecordCodec(DbfHeader header, const CodePage& codePage, std::string tableName);

    // C: UTF-8 text as stored, padding kept. N/F: Decimal (blank = 0). D: Date (blank = empty).
    // L: bool, null for '?' or blank. I: int64. Y: Decimal scale 4. B (Visual FoxPro), O:
    // double. T: DateTime (empty date for none). M: the memo's text, null without a block or
    // memo file; G/P/W/Q and dBase B memos: the memo's raw bytes. Null when the field's
    // _NullFlags bit is set. StoreError(BadValue) for garbage.
    Value get(const uint8_t* rec, int field, uint32_t recno) const;
    // The field as a number without building a Value: N/F and Y as they are, I as a whole
    // number, null as zero. StoreError(Usage) for a field of any other kind, BadValue for
    // garbage, as get().
    Decimal number(const uint8_t* rec, int field, uint32_t recno) const;
    // Writes v into the record. StoreError(Usage) for a Value of the wrong kind or a field we
    // do not write (memo, system), CodePage for text the code page cannot hold, ValueTooWide
    // for a number or integer that does not fit. Text is cut at the field width.
    void set(uint8_t* rec, int field, const Value& v) const;
    // The common case of set() without building a Value: ASCII text into a text field of a
    // single-byte code page. False (and nothing written) when the case does not apply.
    bool setAsciiText(uint8_t* rec, int field, std::string_view text) const;
    std::string_view raw(const uint8_t* rec, int field) const;
    std::vector<uint8_t> blankRecord() const;

    static bool isDeleted(const uint8_t* rec) { return rec[0] == '*'; }
    static void setDeleted(uint8_t* rec, bool deleted) { rec[0] = deleted ? '*' : ' '; }

    const DbfHeader& header() const { return header_; }
    const CodePage& codePage() const { return *codePage_; }
    const std::string& tableName() const { return tableName_; }
    // The memo file M fields read through; null when the table has none (or it is missing).
    void setMemo(const MemoFile* memo) { memo_ = memo; }
    const MemoFile* memo() const { return memo_; }
    // The block number a memo field points to (0 = none).
    uint64_t memoBlock(const uint8_t* rec, int field, uint32_t recno) const;
    bool isNullFlagged(const uint8_t* rec, int field) const;

private:
    DbfHeader header_;
    const CodePage* codePage_;
    std::string tableName_;
    const MemoFile* memo_ = nullptr;

    [[noreturn]] void badValue(int field, uint32_t recno, const std::string& msg) const;
    void setNullFlag(uint8_t* rec, int bit, bool on) const;
};

// Days <-> Julian day numbers, as T fields store them.
int64_t julianDayFromDate(const Date& d);
Date dateFromJulianDay(int64_t jd);

} // namespace wz::store
