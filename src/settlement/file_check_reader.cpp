#include "settlement/file_check_reader.h"

#include "core/domain/money.h"
#include "core/schema/schema.h"
#include "core/store/dbf/codepage.h"
#include "core/store/io/ascii.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>

namespace wz::settlement {
namespace {

// The ten header widths add up to 51 (4+5+2+4+2+6+8+8+10+2), and CR LF makes it 53. A change to
// the field table must be followed here.
constexpr size_t kHeaderLine = 53;
constexpr char kEnd = '\x1A';

// Pads with blanks on the left, 4 in width 6 becoming five blanks and "4". A longer number is not
// cut.
std::string rightAligned(int64_t n, size_t width) {
    std::string s = std::to_string(n);
    return s.size() >= width ? s : std::string(width - s.size(), ' ') + s;
}

// Names and widths come from the schema table, in its order, which must be the order of the fields
// in the file. Captions stay empty.
std::vector<CheckField> itemFields(bool pecset6) {
    std::vector<CheckField> out;
    const core::TableDefn& d = core::tableDefn(pecset6 ? "xtbforg6" : "xtbforg");
    for (const auto& f : d.fields) out.push_back({f.name, int(f.length), {}});
    return out;
}

// Gives -1 for an unknown name. The callers use the result as an index without testing it, so they
// must pass names that the table has.
int fieldIndex(const std::vector<CheckField>& fields, std::string_view name) {
    for (size_t i = 0; i < fields.size(); ++i)
        if (fields[i].name == name) return int(i);
    return -1;
}

// Where each field of the layout starts in a record.
std::vector<size_t> offsetsOf(const std::vector<CheckField>& fields) {
    std::vector<size_t> out;
    size_t at = 0;
    for (const auto& f : fields) {
        out.push_back(at);
        at += size_t(f.width);
    }
    out.push_back(at); // the record's width
    return out;
}

const std::vector<size_t>& itemOffsets(bool pecset6) {
    static const std::vector<size_t> seven = offsetsOf(itemCheckFields(false));
    static const std::vector<size_t> nine = offsetsOf(itemCheckFields(true));
    return pecset6 ? nine : seven;
}

// The field as the user reads it: its bytes are of the file's code page, and a line end in it
// (a file read in the other layout) would break the message's line.
std::string amountProblem(size_t record, std::string_view text) {
    std::string shown = store::CodePage::windows1250().decode(text);
    for (char& c : shown)
        if (c == '\r' || c == '\n') c = ' ';
    return std::to_string(record) + ". tétel, tbft: \"" + shown + "\"";
}

// A header file whole (it was refused before when larger than a few KB), or nullopt when it
// cannot be opened or read.
std::optional<std::string> readSmallFile(const std::string& path) {
    std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!f) return std::nullopt;
    std::string out;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f.get())) > 0) out.append(buf, n);
    if (std::ferror(f.get())) return std::nullopt;
    return out;
}

// The largest file a settlement can make: the header counts its records in six digits.
constexpr uint64_t kMostItemRecords = 999'999;
uint64_t largestFile(bool header, bool pecset6) {
    return header ? 4096 : kMostItemRecords * (pecset6 ? 402 : 384) + 3;
}

// True, after the warning, when the file is larger than any settlement: it is not read.
bool tooLarge(const std::string& path, uint64_t limit, core::Messages& messages) {
    std::error_code ec;
    const uint64_t size = std::filesystem::file_size(path, ec);
    if (ec || size <= limit) return false;
    messages.warning("A " + path + " állomány nagyobb, mint amekkora egy TB elszámolás lehet!",
                     "Hiba");
    return true;
}

// A directory or a failed look-up gives false instead of an exception, and is then reported as a
// missing file.
bool isRegularFile(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

// A file read in the wrong layout has a problem in nearly every record: the box names the
// first few and counts the rest, so that it still fits on the screen.
constexpr size_t kProblemsNamed = 20;

void reportProblems(const std::vector<std::string>& problems, core::Messages& messages) {
    if (problems.empty()) return;
    std::string text = "Nem szám:";
    for (size_t i = 0; i < problems.size() && i < kProblemsNamed; ++i) text += "\n" + problems[i];
    if (problems.size() > kProblemsNamed)
        text += "\n... és további " + std::to_string(problems.size() - kProblemsNamed) + " tétel";
    messages.warning(text, "Hiba");
}

} // namespace

// The order is the file layout: each field starts where the widths before it end, so the count
// begins at byte 17 and the first day at byte 23. parseHeaderBytes also picks entries 5 and 6 by
// position.
const std::vector<CheckField>& headerCheckFields() {
    static const std::vector<CheckField> fields = {
        {"oepver", 4, "OEP hitelesítési szám"},
        {"sver", 5, "SW verzió száma"},
        {"megye", 2, "Megyekód"},
        {"patika", 4, "Elszámolói kód"},
        {"fldb", 2, "Küldött floppy-k darabszáma"},
        {"tetdb", 6, "Összesen küldött rekordok száma"},
        {"kezdet", 8, "Elszámolási időszak első napja"},
        {"veg", 8, "Elszámolási időszak utolsó napja"},
        {"biz", 10, "Benyújtott elszámolási biz. száma"},
        {"afakor", 2, "ÁFA körbe tartozás"},
    };
    return fields;
}

const std::vector<CheckField>& itemCheckFields(bool pecset6) {
    // Both lists are built on the first call and live until the program ends, so the returned
    // references stay valid.
    static const std::vector<CheckField> seven = itemFields(false);
    static const std::vector<CheckField> nine = itemFields(true);
    return pecset6 ? nine : seven;
}

std::string damagedFileText(std::string_view path) {
    std::string e = "A lemezen levő " + std::string(path) + "\u00A0állomány hibás !";
    e += kLineBreak;
    e += "Ismételje meg a TB elszámolást, ";
    e += kLineBreak;
    e += "ellenőrizze az adatállományt és hiba esetén hívja cégünket !";
    e += kLineBreak;
    return e;
}

// Returns the amount in hundredths, or nullopt when the text is not a plain decimal number. Blanks
// may surround it and one sign may lead: " -12.345 " gives -1235. Rounding works on the size
// before the sign is applied, so halves go away from zero.
std::optional<int64_t> amountOf(std::string_view t) {
    size_t i = 0;
    while (i < t.size() && t[i] == ' ') ++i;
    bool negative = false;
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) negative = t[i++] == '-';
    int64_t whole = 0;
    int digits = 0;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') {
        // Fifteen digits, leading zeros included, keep whole * 100 far inside 64 bits.
        if (++digits > 15) return std::nullopt;
        whole = whole * 10 + (t[i++] - '0');
    }
    int64_t fraction = 0;
    int fractionDigits = 0;
    bool roundUp = false;
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') {
            // Two decimals are kept and the third alone decides the rounding. Later ones are only
            // required to be digits.
            if (fractionDigits < 2)
                fraction = fraction * 10 + (t[i] - '0');
            else if (fractionDigits == 2)
                roundUp = t[i] >= '5';
            ++fractionDigits;
            ++i;
        }
    }
    while (i < t.size() && t[i] == ' ') ++i;
    // Anything left over, such as a letter or a blank inside the number, rejects the text. So does
    // a text without digits, whether blank or just "-" or "."; "12." and ".5" pass.
    if (i != t.size() || (digits == 0 && fractionDigits == 0)) return std::nullopt;
    // Brings a short fraction to hundredths: "1.5" has fraction 5, which becomes 50.
    for (int k = std::min(fractionDigits, 2); k < 2; ++k) fraction *= 10;
    // The carry needs no special case: "1.999" is 100 + 99 + 1 = 200.
    int64_t v = whole * 100 + fraction + (roundUp ? 1 : 0);
    return negative ? -v : v;
}

std::optional<HeaderCheck> parseHeaderBytes(std::string_view bytes, std::string_view path,
                                            ParseError& error) {
    if (bytes.size() < kHeaderLine) {
        error = {"Olvasási hiba !" + std::string(kLineBreak) + damagedFileText(path), "Hiba"};
        return std::nullopt;
    }
    if (bytes.substr(kHeaderLine - 2, 2) != "\r\n") {
        error = {damagedFileText(path), "Hiba"};
        return std::nullopt;
    }
    HeaderCheck h;
    size_t at = 0;
    for (const CheckField& f : headerCheckFields()) {
        h.values.emplace_back(bytes.substr(at, size_t(f.width)));
        at += size_t(f.width);
    }
    // The record count is kept as its number, the way the editor shows and writes it.
    std::string_view count = h.values[5];
    std::string_view trimmed = count.substr(count.find_first_not_of(' ') == std::string::npos
                                                ? count.size()
                                                : count.find_first_not_of(' '));
    if (!store::allDigits(trimmed)) {
        h.problems.push_back(headerCheckFields()[5].caption + ": \"" + std::string(count) + "\"");
        int64_t n = 0;
        for (char c : trimmed) {
            if (c < '0' || c > '9') break;
            n = n * 10 + (c - '0');
        }
        std::string digits = std::to_string(n);
        h.values[5] = std::string(6 - digits.size(), '0') + digits;
    }
    h.kezdet = core::stod(std::string_view(h.values[6]));
    return h;
}

size_t itemRecordWidth(bool pecset6) {
    return itemOffsets(pecset6).back();
}

ItemCheck::ItemCheck(bool pecset6)
    : pecset6_(pecset6), width_(itemRecordWidth(pecset6)), offsets_(&itemOffsets(pecset6)) {}

size_t ItemCheck::fieldCount() const {
    return offsets_->size() - 1;
}

std::string_view ItemCheck::field(size_t r, size_t c) const {
    if (!edits_.empty()) {
        const auto e = edits_.find({r, c});
        if (e != edits_.end()) return e->second;
    }
    return loadedRecord(r).substr((*offsets_)[c], (*offsets_)[c + 1] - (*offsets_)[c]);
}

bool ItemCheck::recordEdited(size_t r) const {
    const auto e = edits_.lower_bound({r, 0});
    return e != edits_.end() && e->first.first == r;
}

void ItemCheck::appendRecord(std::string_view record) {
    if (record.size() != width_) throw std::invalid_argument("item record of the wrong width");
    bytes_.append(record);
}

void ItemCheck::setField(size_t r, size_t c, std::string_view value) {
    if (r >= recordCount() || c >= fieldCount()) throw std::out_of_range("no such item field");
    std::string v(value.substr(0, (*offsets_)[c + 1] - (*offsets_)[c]));
    v.resize((*offsets_)[c + 1] - (*offsets_)[c], ' ');
    if (v == loadedRecord(r).substr((*offsets_)[c], v.size()))
        edits_.erase({r, c});
    else
        edits_[{r, c}] = std::move(v);
}

void ItemCheck::foldEdits() {
    for (const auto& [at, v] : edits_)
        bytes_.replace(at.first * width_ + (*offsets_)[at.second], v.size(), v);
    edits_.clear();
}

SupportSum::SupportSum(bool pecset6) {
    const auto& fields = itemCheckFields(pecset6);
    const auto& offsets = itemOffsets(pecset6);
    const auto tbft = size_t(fieldIndex(fields, "tbft"));
    tbft_ = offsets[tbft];
    tbftWidth_ = size_t(fields[tbft].width);
    venyazon_ = offsets[size_t(fieldIndex(fields, "venyazon"))];
}

void SupportSum::add(size_t number, std::string_view record, std::vector<std::string>* problems) {
    if (stopped_ || record.substr(venyazon_, 2) == "99") return;
    const std::string_view text = record.substr(tbft_, tbftWidth_);
    const auto v = amountOf(text);
    if (!v) {
        if (problems) problems->push_back(amountProblem(number, text));
        return;
    }
    const auto next = checkedSum(domain::Money::fromFiller(filler_), domain::Money::fromFiller(*v));
    if (!next) {
        // No settlement comes near it: the file is damaged, and the total so far is shown.
        if (problems)
            problems->push_back(std::to_string(number) +
                                ". tételtől a támogatások összege túl nagy");
        stopped_ = true;
        return;
    }
    filler_ = next->filler();
}

ItemFileCutter::ItemFileCutter(bool pecset6, std::string_view path, uint64_t expectedBytes)
    : items_(pecset6), sum_(pecset6), path_(path), line_(itemLineLength(pecset6)) {
    // One more for a marker record; a size past any settlement was refused before.
    if (expectedBytes > 0) items_.reserve(size_t(expectedBytes / line_) + 1);
}

void ItemFileCutter::take(std::string_view line) {
    // The line end is not looked at: the fields are what the file holds.
    const std::string_view record = line.substr(0, line_ - 2);
    items_.appendRecord(record);
    sum_.add(items_.recordCount(), record, &items_.problems);
}

void ItemFileCutter::feed(std::string_view block) {
    if (!carry_.empty()) {
        const size_t n = std::min(line_ - carry_.size(), block.size());
        carry_.append(block.substr(0, n));
        block.remove_prefix(n);
        if (carry_.size() < line_) return;
        take(carry_);
        carry_.clear();
    }
    for (; block.size() >= line_; block.remove_prefix(line_)) take(block.substr(0, line_));
    carry_.assign(block);
}

ItemCheck ItemFileCutter::finish(std::optional<ParseError>& error) {
    if (carry_.empty() || carry_[0] != kEnd) {
        const std::string number = rightAligned(int64_t(items_.recordCount() + 1), 6);
        error = ParseError{"Olvasási hiba !" + std::string(kLineBreak) + damagedFileText(path_),
                           "Hibás rekord:" + number};
        const auto& fields = itemCheckFields(items_.pecset6());
        const auto& offsets = itemOffsets(items_.pecset6());
        std::string marker(line_ - 2, ' ');
        auto put = [&](const char* name, std::string_view v) {
            marker.replace(offsets[size_t(fieldIndex(fields, name))], v.size(), v);
        };
        put("fdat", "Hib\xE1s"); // raw bytes of the code page, like every loaded field
        put("bdat", "rekord:");
        put("kdat", number);
        items_.appendRecord(marker);
        items_.markerAppended = true;
    }
    carry_.clear();
    items_.ftsum = sum_.filler();
    return std::move(items_);
}

ItemCheck parseItemBytes(std::string_view bytes, bool pecset6, std::string_view path,
                         std::optional<ParseError>& error) {
    ItemFileCutter cutter(pecset6, path, bytes.size());
    cutter.feed(bytes);
    return cutter.finish(error);
}

int64_t supportTotal(const ItemCheck& items, std::vector<std::string>* problems) {
    SupportSum sum(items.pecset6());
    const size_t real = items.recordCount() - (items.markerAppended ? 1 : 0);
    std::string record;
    for (size_t r = 0; r < real; ++r) {
        if (items.recordEdited(r)) {
            record.clear();
            for (size_t c = 0; c < items.fieldCount(); ++c) record += items.field(r, c);
            sum.add(r + 1, record, problems);
        } else {
            sum.add(r + 1, items.loadedRecord(r), problems);
        }
    }
    return sum.filler();
}

std::optional<HeaderCheck> readHeaderCheck(const std::string& path, core::Messages& messages) {
    if (!isRegularFile(path)) {
        messages.warning("Hiányzik a " + path + " állomány!", "Hiba");
        return std::nullopt;
    }
    if (tooLarge(path, largestFile(true, false), messages)) return std::nullopt;
    std::optional<std::string> bytes = readSmallFile(path);
    if (!bytes) {
        messages.warning("A " + path + " állományt nem lehet megnyitni!", "Hiba");
        return std::nullopt;
    }
    ParseError error;
    std::optional<HeaderCheck> h = parseHeaderBytes(*bytes, path, error);
    if (!h) {
        messages.warning(error.text, error.title);
        return std::nullopt;
    }
    reportProblems(h->problems, messages);
    return h;
}

std::optional<ItemCheck> readItemCheck(const std::string& path, bool pecset6,
                                       core::Messages& messages) {
    if (!isRegularFile(path)) {
        messages.warning("Hiányzik az " + path + " állomány!", "Hiba");
        return std::nullopt;
    }
    if (tooLarge(path, largestFile(false, pecset6), messages)) return std::nullopt;
    const auto cannotOpen = [&] {
        messages.warning("A " + path + " állományt nem lehet megnyitni !", "Hiba");
        return std::nullopt;
    };
    std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!f) return cannotOpen();
    std::error_code ec;
    const uint64_t size = std::filesystem::file_size(path, ec);
    ItemFileCutter cutter(pecset6, path, ec ? 0 : size);
    // Read in blocks, not whole: only the records stay.
    std::vector<char> block(1 << 20);
    size_t n;
    while ((n = std::fread(block.data(), 1, block.size(), f.get())) > 0)
        cutter.feed(std::string_view(block.data(), n));
    if (std::ferror(f.get())) return cannotOpen();
    std::optional<ParseError> error;
    ItemCheck items = cutter.finish(error);
    if (error) messages.warning(error->text, error->title);
    reportProblems(items.problems, messages);
    return items;
}

} // namespace wz::settlement
