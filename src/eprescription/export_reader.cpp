/*
 * Turns the raw bytes of an export into lines of separate columns. readExportFile loads the file,
 * the ExportReader constructor refuses what is not text and converts the rest to Windows-1250, and
 * next then walks that converted text, handing each line that is not blank to splitLine. Dates go
 * through parseExportDate on the way. The conversions in both directions share one set of tables,
 * built from the store's code page at first use.
 */
#include "eprescription/export_reader.h"

#include "core/store/dbf/codepage.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <unordered_map>

#include <sys/stat.h>

namespace wz::eprescription {
namespace {

constexpr size_t kMaxFileSize = size_t(256) << 20;

// Windows-1250 in both directions, from the store's code page once. Bytes the code page leaves
// undefined map to nothing, so they become "?" like any character it cannot hold.
struct Cp1250Tables {
    std::array<std::string, 256> toUtf8;
    std::unordered_map<char32_t, char> fromCodePoint;
};

// Declared ahead because building the tables below already needs it.
char32_t decodeOne(std::string_view s, size_t& i);

const Cp1250Tables& cp1250() {
    static const Cp1250Tables tables = [] {
        Cp1250Tables t;
        const store::CodePage& cp = store::CodePage::windows1250();
        for (int b = 0; b < 256; ++b) {
            const char byte = static_cast<char>(b);
            std::string utf8 =
                b < 0x80 ? std::string(1, byte) : cp.decode(std::string_view(&byte, 1));
            std::string back;
            size_t bad = 0;
            // A byte counts only if it survives the round trip to UTF-8 and back unchanged.
            // Otherwise it reads as "?" and gets no entry in the reverse map, so no character can
            // be turned into it.
            if (utf8.empty() || !cp.encode(utf8, back, &bad) || back != std::string(1, byte)) {
                t.toUtf8[size_t(b)] = "?";
                continue;
            }
            t.toUtf8[size_t(b)] = utf8;
            size_t i = 0;
            t.fromCodePoint[decodeOne(utf8, i)] = byte;
        }
        return t;
    }();
    return tables;
}

// One code point of valid UTF-8 at i (i moves past it); U+FFFD and one byte for a bad sequence.
char32_t decodeOne(std::string_view s, size_t& i) {
    // The caller makes sure i is inside s. For "á" (C3 A1) the lead byte gives 3 and the next one
    // 0x21, so the result is 3 * 64 + 33 = 225, U+00E1, and i moves by two.
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    int len = 0;
    char32_t cp = 0;
    if ((b0 & 0xE0) == 0xC0) {
        len = 2;
        cp = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3;
        cp = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4;
        cp = b0 & 0x07;
    } else {
        ++i;
        return 0xFFFD;
    }
    // A sequence cut off by the end of the text is bad too; this test keeps the loop below inside
    // s.
    if (i + size_t(len) > s.size()) {
        ++i;
        return 0xFFFD;
    }
    for (int k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + size_t(k)]);
        if ((b & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    // Overlong forms and surrogates are not UTF-8.
    static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    // kMin is indexed by the sequence length: C0 80 decodes to 0, below the 0x80 a two-byte form
    // must reach, and is refused.
    if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return 0xFFFD;
    }
    i += size_t(len);
    return cp;
}

bool isValidUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        if (static_cast<unsigned char>(s[i]) < 0x80) {
            ++i;
            continue;
        }
        const size_t at = i;
        // U+FFFD may also stand in the text as a genuine character, which takes three bytes. Only
        // the step of a single byte tells a bad sequence from it.
        if (decodeOne(s, i) == 0xFFFD && i == at + 1) return false;
    }
    return true;
}

bool isControl(unsigned char c) {
    return (c < 0x20 && c != '\t' && c != '\r' && c != '\n') || c == 0x7F;
}

// Reads at most maxDigits digits and leaves i behind them; -1 means there was no digit at all,
// which keeps it apart from a real 0.
int digitsAt(std::string_view s, size_t& i, int maxDigits) {
    int value = 0;
    int n = 0;
    while (i < s.size() && n < maxDigits && s[i] >= '0' && s[i] <= '9') {
        value = value * 10 + (s[i] - '0');
        ++i;
        ++n;
    }
    return n == 0 ? -1 : value;
}

} // namespace

std::string utf8ToWindows1250(std::string_view utf8) {
    const auto& map = cp1250().fromCodePoint;
    std::string out;
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        if (b < 0x80) {
            out += utf8[i++];
            continue;
        }
        const char32_t cp = decodeOne(utf8, i);
        // A bad byte arrives here as U+FFFD and is looked up like any other character, so
        // malformed input costs a "?" and never stops the conversion.
        auto it = map.find(cp);
        out += it == map.end() ? '?' : it->second;
    }
    return out;
}

std::string windows1250ToUtf8(std::string_view bytes) {
    const auto& table = cp1250().toUtf8;
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 4);
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80)
            out += c;
        else
            out += table[b];
    }
    return out;
}

store::Date parseExportDate(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    if (text.empty()) return {};
    size_t i = 0;
    int y = 0, m = 0, d = 0;
    // Eight leading digits mean the compact form, so none of the three reads below can come back
    // as -1.
    if (text.size() >= 8 &&
        std::all_of(text.begin(), text.begin() + 8, [](char c) { return c >= '0' && c <= '9'; })) {
        // yyyymmdd, with or without a time after it
        y = digitsAt(text, i, 4);
        m = digitsAt(text, i, 2);
        d = digitsAt(text, i, 2);
    } else {
        y = digitsAt(text, i, 4);
        // The year needs all four digits, while month and day may have one: "2024. 3. 5." gives
        // 2024, 3 and 5, the blanks being skipped by separator.
        if (y < 0 || i != 4) return {};
        auto separator = [&] {
            if (i >= text.size() || (text[i] != '.' && text[i] != '-' && text[i] != '/'))
                return false;
            ++i;
            while (i < text.size() && text[i] == ' ') ++i;
            return true;
        };
        if (!separator()) return {};
        m = digitsAt(text, i, 2);
        if (m < 0 || !separator()) return {};
        d = digitsAt(text, i, 2);
        if (d < 0) return {};
    }
    // What follows the day may be its closing point and a time, never another digit.
    if (i < text.size() && text[i] >= '0' && text[i] <= '9') return {};
    store::Date date(y, m, d);
    // The calendar check comes last: 2024.02.30 passes the parsing above and is turned into the
    // empty date here.
    return date.valid() ? date : store::Date();
}

std::string readExportFile(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        throw UnreadableExport(path, std::string("cannot be read: ") + std::strerror(errno));
    // A folder can be opened on some systems and would fail only at the read, so anything but a
    // regular file is refused first.
    if (!S_ISREG(st.st_mode)) throw UnreadableExport(path, "not a file");
    if (uint64_t(st.st_size) > kMaxFileSize)
        throw UnreadableExport(path, "too large for an e-prescription export");
    std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!f) throw UnreadableExport(path, std::string("cannot be opened: ") + std::strerror(errno));
    std::string bytes;
    char buf[1 << 16];
    size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, f.get())) > 0) {
        bytes.append(buf, n);
        // Checked again while reading, since the file may have grown after stat or may still be
        // written to.
        if (bytes.size() > kMaxFileSize)
            throw UnreadableExport(path, "too large for an e-prescription export");
    }
    if (std::ferror(f.get())) throw UnreadableExport(path, "read error");
    return bytes;
}

ExportReader::ExportReader(std::string_view bytes, std::vector<ExportColumn> columns,
                           std::string fileName)
    : columns_(std::move(columns)) {
    bool bom = false;
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        bytes.remove_prefix(3);
        bom = true;
    }
    // A DOS end-of-file mark may close a text file.
    while (!bytes.empty() && bytes.back() == '\x1A') bytes.remove_suffix(1);
    size_t controls = 0;
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b == 0) throw UnreadableExport(fileName, "not a text file (NUL byte)");
        if (isControl(b)) ++controls;
    }
    // In 1000 bytes 10 control characters still pass and 11 are refused. Tabs and line ends are
    // not counted, and the closing end-of-file marks are already gone.
    if (controls > 0 && controls * 100 > bytes.size())
        throw UnreadableExport(fileName, "not a text file (control characters)");
    // A byte-order mark settles the encoding without a check; bad sequences in such a file become
    // "?". Without the mark a single invalid sequence makes the whole file Windows-1250, and plain
    // ASCII counts as UTF-8.
    if (bom || isValidUtf8(bytes)) {
        encoding_ = TextEncoding::Utf8;
        text_ = utf8ToWindows1250(bytes);
    } else {
        encoding_ = TextEncoding::Windows1250;
        text_.assign(bytes);
    }
    // Stray control characters would end up in the tables: blanks instead.
    for (char& c : text_)
        if (isControl(static_cast<unsigned char>(c)) || c == '\t') c = ' ';
}

bool ExportReader::next(ExportLine& line) {
    while (pos_ < text_.size()) {
        size_t end = text_.find_first_of("\r\n", pos_);
        if (end == std::string::npos) end = text_.size();
        std::string_view raw(text_.data() + pos_, end - pos_);
        // CR LF is taken as one line end, a lone CR or a lone LF as one each. Blank lines are
        // skipped but still counted, so lineNumber agrees with what a text editor shows.
        pos_ = end;
        if (pos_ < text_.size() && text_[pos_] == '\r') ++pos_;
        if (pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
        ++lineNo_;
        if (raw.find_first_not_of(' ') == std::string_view::npos) continue;
        // raw points into text_, but splitLine copies every field, so the caller may keep the line
        // after the next call.
        splitLine(raw, line);
        line.lineNumber = lineNo_;
        return true;
    }
    return false;
}

void ExportReader::splitLine(std::string_view raw, ExportLine& line) const {
    const size_t n = columns_.size();
    // The caller's line is reused from row to row, so every column is overwritten below, including
    // those this line lacks.
    line.text.resize(n);
    line.dates.resize(n);
    std::string field;
    size_t p = 0;
    bool more = true; // a column is still to be read from the line
    for (size_t col = 0; col < n; ++col) {
        field.clear();
        if (more) {
            if (p < raw.size() && raw[p] == '"') {
                // Quoted: up to the quote that is not doubled; anything after it up to the
                // separator is kept too rather than lost.
                ++p;
                // The line was cut out before the quotes are looked at, so a quoted field cannot
                // run over a line end; a quote that is never closed takes the rest of the line.
                while (p < raw.size()) {
                    if (raw[p] == '"') {
                        if (p + 1 < raw.size() && raw[p + 1] == '"') {
                            field += '"';
                            p += 2;
                            continue;
                        }
                        ++p;
                        break;
                    }
                    field += raw[p++];
                }
            }
            // For "a;b"x;c the quoted part gives a;b, the x is appended here, and the next column
            // starts at c.
            size_t sep = raw.find(';', p);
            if (sep == std::string_view::npos) sep = raw.size();
            field.append(raw.substr(p, sep - p));
            // A separator at the very end still announces one more, empty column: p then equals
            // raw.size(), which find and substr accept. Without a separator, more stops any
            // further use of p.
            more = sep < raw.size();
            p = sep + 1;
        }
        const ExportColumn& c = columns_[col];
        if (c.type == 'D') {
            line.text[col].clear();
            line.dates[col] = parseExportDate(field);
        } else {
            // One byte is one character in Windows-1250, so the cut cannot split a letter.
            if (field.size() > size_t(c.width)) field.resize(size_t(c.width));
            line.text[col] = field;
            line.dates[col] = store::Date();
        }
    }
}

} // namespace wz::eprescription
