#pragma once
// Reading a settlement header or item file back for the file check: the bytes as they lie on
// the medium, cut into the fields of the record layout. The files come from outside (a
// diskette, another folder), so every damage is reported through the messages and ends the
// check with nothing written; the fields keep their raw bytes, so a file saved unchanged is
// rewritten byte for byte.
#include "core/rules/date.h"
#include "core/rules/messages.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wz::settlement {

struct CheckField {
    std::string name;
    int width;
    std::string caption; // empty for the item fields
};

// The ten fields of the header work record, in line order.
const std::vector<CheckField>& headerCheckFields();
// The fields of the item work record for the layout in use (field 10 is `venyazon`, field 31
// `taj`).
const std::vector<CheckField>& itemCheckFields(bool pecset6);

// The text shown when a file is damaged: it names the file.
std::string damagedFileText(std::string_view path);
inline constexpr std::string_view kLineBreak = "\n\r";

struct HeaderCheck {
    std::vector<std::string> values; // raw bytes, each at its field's width
    core::Date kezdet;               // the period's first day; empty when not a date
    // Fields whose content should be a number and is not, named for the user.
    std::vector<std::string> problems;
};

// The loaded records of an item file. Every record has the layout's width, so they lie in one
// run of bytes and a field is a view at a fixed offset: a file of a million records costs its
// own size, not a string per field. Edits wait beside the bytes, field by field, until a save
// folds them in, so an unedited record is written back exactly as it was read.
class ItemCheck {
public:
    explicit ItemCheck(bool pecset6 = false);

    bool pecset6() const { return pecset6_; }
    size_t recordCount() const { return bytes_.size() / width_; }
    size_t fieldCount() const;
    // The bytes of record r's field c (0-based), an edit waiting for it included.
    std::string_view field(size_t r, size_t c) const;
    // A record's bytes as read, without its line end.
    std::string_view loadedRecord(size_t r) const {
        return std::string_view(bytes_).substr(r * width_, width_);
    }
    bool recordEdited(size_t r) const;

    // `record` is one record's bytes without the line end, exactly the layout's width.
    void appendRecord(std::string_view record);
    void reserve(size_t records) { bytes_.reserve(records * width_); }
    // The value is kept at the field's width: cut, or padded with blanks.
    void setField(size_t r, size_t c, std::string_view value);
    bool edited() const { return !edits_.empty(); }
    void foldEdits();
    void dropEdits() { edits_.clear(); }

    bool markerAppended = false; // the file ended in a damaged piece
    int64_t ftsum = 0;           // fillér
    std::vector<std::string> problems;

private:
    bool pecset6_;
    size_t width_;
    const std::vector<size_t>* offsets_;
    std::string bytes_;
    std::map<std::pair<size_t, size_t>, std::string> edits_; // (record, field) -> bytes
};

// The width of an item record without its line end, and of the line with it.
size_t itemRecordWidth(bool pecset6);
inline size_t itemLineLength(bool pecset6) {
    return itemRecordWidth(pecset6) + 2;
}

// Parsing of bytes already read; nullopt with `error` set to the warning text when they do
// not make a file of this kind. The fuzz target drives these.
struct ParseError {
    std::string text;
    std::string title;
};
std::optional<HeaderCheck> parseHeaderBytes(std::string_view bytes, std::string_view path,
                                            ParseError& error);
// Never fails: a damaged piece ends the records with a marker record and sets `error`.
ItemCheck parseItemBytes(std::string_view bytes, bool pecset6, std::string_view path,
                         std::optional<ParseError>& error);

// The support total taken record by record: `tbft` of the records whose prescription code does
// not begin with "99". An amount that is not a number is named in `problems`; a total past what
// the money type holds is named once and ends the summing (no settlement comes near it).
class SupportSum {
public:
    explicit SupportSum(bool pecset6);
    // `record` is the record's bytes; number is 1-based, for the messages.
    void add(size_t number, std::string_view record, std::vector<std::string>* problems);
    int64_t filler() const { return filler_; }

private:
    size_t tbft_, tbftWidth_, venyazon_;
    int64_t filler_ = 0;
    bool stopped_ = false;
};

// Cuts an item file into records as its bytes arrive, in blocks of any size, and sums the
// support total on the way, so the file is never held twice. parseItemBytes is one block.
class ItemFileCutter {
public:
    // expectedBytes, when known, reserves the records' room at once.
    ItemFileCutter(bool pecset6, std::string_view path, uint64_t expectedBytes = 0);
    void feed(std::string_view block);
    // What is left is the first incomplete piece: the file is whole when it begins with 1A,
    // else a marker record ends the records and `error` is set.
    ItemCheck finish(std::optional<ParseError>& error);

private:
    void take(std::string_view record);

    ItemCheck items_;
    SupportSum sum_;
    std::string path_;
    size_t line_;
    std::string carry_; // the start of a line cut by the block's end
};

// The readers the screen calls: a missing or unreadable file and a damaged header are reported
// as warnings and give nullopt; a damaged item file is reported and still loads what it holds.
std::optional<HeaderCheck> readHeaderCheck(const std::string& path, core::Messages& messages);
std::optional<ItemCheck> readItemCheck(const std::string& path, bool pecset6,
                                       core::Messages& messages);

// A settlement amount as the files write it (blanks, a minus, a point); nullopt when it is
// not one. Fillér, rounded half away from zero.
std::optional<int64_t> amountOf(std::string_view text);

// The support total: `tbft` of the records whose prescription code does not begin with "99".
int64_t supportTotal(const ItemCheck& items, std::vector<std::string>* problems = nullptr);

} // namespace wz::settlement
