#include "settlement/file_check_reader.h"

#include "core/domain/money.h"
#include "core/schema/schema.h"
#include "core/store/io/ascii.h"

#include <cstdio>
#include <filesystem>
#include <memory>

namespace wz::settlement {
namespace {

constexpr size_t kHeaderLine = 53;
constexpr char kEnd = '\x1A';

std::string rightAligned(int64_t n, size_t width) {
    std::string s = std::to_string(n);
    return s.size() >= width ? s : std::string(width - s.size(), ' ') + s;
}

std::vector<CheckField> itemFields(bool pecset6) {
    std::vector<CheckField> out;
    const core::TableDefn& d = core::tableDefn(pecset6 ? "xtbforg6" : "xtbforg");
    for (const auto& f : d.fields) out.push_back({f.name, int(f.length), {}});
    return out;
}

int fieldIndex(const std::vector<CheckField>& fields, std::string_view name) {
    for (size_t i = 0; i < fields.size(); ++i)
        if (fields[i].name == name) return int(i);
    return -1;
}

std::string amountProblem(size_t record, std::string_view text) {
    return std::to_string(record) + ". tétel, tbft: \"" + std::string(text) + "\"";
}

// Whole file, or nullopt when it cannot be opened or read.
std::optional<std::string> readAll(const std::string& path) {
    std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!f) return std::nullopt;
    std::string out;
    char buf[65536];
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

bool isRegularFile(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

void reportProblems(const std::vector<std::string>& problems, core::Messages& messages) {
    if (problems.empty()) return;
    std::string text = "Nem szám:";
    for (const auto& p : problems) text += "\n" + p;
    messages.warning(text, "Hiba");
}

} // namespace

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

std::optional<int64_t> amountOf(std::string_view t) {
    size_t i = 0;
    while (i < t.size() && t[i] == ' ') ++i;
    bool negative = false;
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) negative = t[i++] == '-';
    int64_t whole = 0;
    int digits = 0;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') {
        if (++digits > 15) return std::nullopt;
        whole = whole * 10 + (t[i++] - '0');
    }
    int64_t fraction = 0;
    int fractionDigits = 0;
    bool roundUp = false;
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') {
            if (fractionDigits < 2)
                fraction = fraction * 10 + (t[i] - '0');
            else if (fractionDigits == 2)
                roundUp = t[i] >= '5';
            ++fractionDigits;
            ++i;
        }
    }
    while (i < t.size() && t[i] == ' ') ++i;
    if (i != t.size() || (digits == 0 && fractionDigits == 0)) return std::nullopt;
    for (int k = std::min(fractionDigits, 2); k < 2; ++k) fraction *= 10;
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

ItemCheck parseItemBytes(std::string_view bytes, bool pecset6, std::string_view path,
                         std::optional<ParseError>& error) {
    const std::vector<CheckField>& fields = itemCheckFields(pecset6);
    const size_t lineLength = pecset6 ? 402 : 384;
    ItemCheck items;
    items.pecset6 = pecset6;
    size_t at = 0;
    size_t piece = 1;
    for (; bytes.size() - at >= lineLength; at += lineLength, ++piece) {
        std::vector<std::string> rec;
        rec.reserve(fields.size());
        size_t p = at;
        for (const CheckField& f : fields) {
            rec.emplace_back(bytes.substr(p, size_t(f.width)));
            p += size_t(f.width);
        }
        items.records.push_back(std::move(rec));
    }
    if (at == bytes.size() || bytes[at] != kEnd) {
        const std::string number = rightAligned(int64_t(piece), 6);
        error = ParseError{"Olvasási hiba !" + std::string(kLineBreak) + damagedFileText(path),
                           "Hibás rekord:" + number};
        std::vector<std::string> marker;
        for (const CheckField& f : fields) marker.emplace_back(size_t(f.width), ' ');
        auto put = [&](const char* name, std::string_view v) {
            std::string& s = marker[size_t(fieldIndex(fields, name))];
            s.replace(0, v.size(), v);
        };
        put("fdat", "Hib\xE1s"); // raw bytes of the code page, like every loaded field
        put("bdat", "rekord:");
        put("kdat", number);
        items.records.push_back(std::move(marker));
        items.markerAppended = true;
    }
    items.ftsum = supportTotal(items, &items.problems);
    return items;
}

int64_t supportTotal(const ItemCheck& items, std::vector<std::string>* problems) {
    const std::vector<CheckField>& fields = itemCheckFields(items.pecset6);
    const size_t tbft = size_t(fieldIndex(fields, "tbft"));
    const size_t venyazon = size_t(fieldIndex(fields, "venyazon"));
    domain::Money sum;
    const size_t real = items.records.size() - (items.markerAppended ? 1 : 0);
    for (size_t r = 0; r < real; ++r) {
        const auto& rec = items.records[r];
        if (rec[venyazon].starts_with("99")) continue;
        const auto v = amountOf(rec[tbft]);
        if (!v) {
            if (problems) problems->push_back(amountProblem(r + 1, rec[tbft]));
            continue;
        }
        const auto next = checkedSum(sum, domain::Money::fromFiller(*v));
        if (!next) {
            // No settlement comes near it: the file is damaged, and the total so far is shown.
            if (problems)
                problems->push_back(std::to_string(r + 1) +
                                    ". tételtől a támogatások összege túl nagy");
            break;
        }
        sum = *next;
    }
    return sum.filler();
}

std::optional<HeaderCheck> readHeaderCheck(const std::string& path, core::Messages& messages) {
    if (!isRegularFile(path)) {
        messages.warning("Hiányzik a " + path + " állomány!", "Hiba");
        return std::nullopt;
    }
    if (tooLarge(path, largestFile(true, false), messages)) return std::nullopt;
    std::optional<std::string> bytes = readAll(path);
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
    std::optional<std::string> bytes = readAll(path);
    if (!bytes) {
        messages.warning("A " + path + " állományt nem lehet megnyitni !", "Hiba");
        return std::nullopt;
    }
    std::optional<ParseError> error;
    ItemCheck items = parseItemBytes(*bytes, pecset6, path, error);
    if (error) messages.warning(error->text, error->title);
    reportProblems(items.problems, messages);
    return items;
}

} // namespace wz::settlement
