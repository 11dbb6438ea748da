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

namespace {

constexpr size_t kBlock = size_t(1) << 16;

class MemorySource : public ByteSource {
public:
    explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}
    size_t read(char* buf, size_t n) override {
        n = std::min(n, bytes_.size() - pos_);
        std::memcpy(buf, bytes_.data() + pos_, n);
        pos_ += n;
        return n;
    }
    void rewind() override { pos_ = 0; }

private:
    std::string bytes_;
    size_t pos_ = 0;
};

class FileSource : public ByteSource {
public:
    FileSource(std::FILE* f, std::string path) : f_(f), path_(std::move(path)) {}
    ~FileSource() override { std::fclose(f_); }
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;
    size_t read(char* buf, size_t n) override {
        const size_t got = std::fread(buf, 1, n, f_);
        if (got < n && std::ferror(f_)) throw UnreadableExport(path_, "read error");
        return got;
    }
    void rewind() override {
        if (std::fseek(f_, 0, SEEK_SET) != 0) throw UnreadableExport(path_, "read error");
        std::clearerr(f_);
    }

private:
    std::FILE* f_;
    std::string path_;
};

// UTF-8 checked as it streams by, a sequence split between two blocks included.
class Utf8Check {
public:
    void feed(unsigned char b) {
        if (!valid_) return;
        if (need_ == 0) {
            if (b < 0x80) return;
            if ((b & 0xE0) == 0xC0) {
                len_ = 2;
                cp_ = b & 0x1F;
            } else if ((b & 0xF0) == 0xE0) {
                len_ = 3;
                cp_ = b & 0x0F;
            } else if ((b & 0xF8) == 0xF0) {
                len_ = 4;
                cp_ = b & 0x07;
            } else {
                valid_ = false;
                return;
            }
            need_ = len_ - 1;
            return;
        }
        if ((b & 0xC0) != 0x80) {
            valid_ = false;
            return;
        }
        cp_ = (cp_ << 6) | (b & 0x3F);
        if (--need_ > 0) return;
        // Overlong forms and surrogates are not UTF-8.
        static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp_ < kMin[len_] || cp_ > 0x10FFFF || (cp_ >= 0xD800 && cp_ <= 0xDFFF)) valid_ = false;
    }
    bool valid() const { return valid_ && need_ == 0; }

private:
    bool valid_ = true;
    int need_ = 0, len_ = 0;
    char32_t cp_ = 0;
};

} // namespace

ExportReader::ExportReader(std::string_view bytes, std::vector<ExportColumn> columns,
                           std::string fileName)
    : ExportReader(std::make_unique<MemorySource>(bytes), std::move(columns), fileName) {}

ExportReader::ExportReader(std::unique_ptr<ByteSource> source, std::vector<ExportColumn> columns,
                           const std::string& fileName)
    : source_(std::move(source)), columns_(std::move(columns)), buffer_(kBlock) {
    for (const ExportColumn& c : columns_)
        // A character is at most four bytes of UTF-8 and one of Windows-1250, so the bytes past
        // these can only be cut off; a date is read from its first characters.
        keepBytes_.push_back(c.type == 'D' ? 64 : size_t(c.width) * 4);
    raw_.resize(columns_.size());
    judge(fileName);
}

ExportReader::~ExportReader() = default;

std::unique_ptr<ExportReader> ExportReader::open(const std::string& path,
                                                 std::vector<ExportColumn> columns) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        throw UnreadableExport(path, std::string("cannot be read: ") + std::strerror(errno));
    if (!S_ISREG(st.st_mode)) throw UnreadableExport(path, "not a file");
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) throw UnreadableExport(path, std::string("cannot be opened: ") + std::strerror(errno));
    auto source = std::make_unique<FileSource>(f, path);
    return std::unique_ptr<ExportReader>(
        new ExportReader(std::move(source), std::move(columns), path));
}

// The whole file is judged before a line is handed on: text or not, and in which encoding.
void ExportReader::judge(const std::string& fileName) {
    uint64_t total = 0, controls = 0, endMarks = 0;
    Utf8Check utf8;
    bool first = true;
    for (size_t n; (n = source_->read(buffer_.data(), buffer_.size())) > 0;) {
        size_t i = 0;
        if (first) {
            first = false;
            if (n >= 3 && std::memcmp(buffer_.data(), "\xEF\xBB\xBF", 3) == 0) {
                bom_ = true;
                i = 3;
            }
        }
        for (; i < n; ++i) {
            const auto b = static_cast<unsigned char>(buffer_[i]);
            if (b == 0) throw UnreadableExport(fileName, "not a text file (NUL byte)");
            ++total;
            if (isControl(b)) ++controls;
            // A DOS end-of-file mark may close a text file.
            endMarks = b == 0x1A ? endMarks + 1 : 0;
            utf8.feed(b);
        }
    }
    total -= endMarks;
    controls -= endMarks;
    if (controls > 0 && controls * 100 > total)
        throw UnreadableExport(fileName, "not a text file (control characters)");
    encoding_ = bom_ || utf8.valid() ? TextEncoding::Utf8 : TextEncoding::Windows1250;
    source_->rewind();
    remaining_ = total;
    bufPos_ = bufLen_ = 0;
    if (bom_) {
        char skip[3];
        if (source_->read(skip, 3) != 3) throw UnreadableExport(fileName, "read error");
    }
}

bool ExportReader::refill() {
    if (remaining_ == 0) return false;
    bufLen_ = source_->read(buffer_.data(), size_t(std::min<uint64_t>(buffer_.size(), remaining_)));
    bufPos_ = 0;
    if (bufLen_ == 0) {
        remaining_ = 0; // the file shrank meanwhile: what was read is all there is
        return false;
    }
    remaining_ -= bufLen_;
    return true;
}

void ExportReader::keep(char c) {
    fieldStarted_ = true;
    if (column_ >= raw_.size()) return; // beyond the layout
    std::string& f = raw_[column_];
    if (columns_[column_].type == 'D') {
        // A date is read from its digits and points; how many blanks stand between them says
        // nothing, so a run of them is kept as one, and none in front.
        const auto b = static_cast<unsigned char>(c);
        if (c == ' ' || c == '\t' || isControl(b)) {
            if (f.empty() || f.back() == ' ') return;
            c = ' ';
        }
    }
    if (f.size() < keepBytes_[column_]) f += c;
}

bool ExportReader::next(ExportLine& line) {
    for (;;) {
        bool ended = false; // a line end was reached
        bool any = false;   // the line has bytes (the last one may lack its line end)
        for (;;) {
            if (bufPos_ == bufLen_ && !refill()) break;
            const char c = buffer_[bufPos_++];
            if (skipLineFeed_) {
                skipLineFeed_ = false;
                if (c == '\n') continue;
            }
            any = true;
            if (c == '\r' || c == '\n') {
                // Quotes never span lines: an open one ends with its line.
                skipLineFeed_ = c == '\r';
                ended = true;
                break;
            }
            const auto b = static_cast<unsigned char>(c);
            if (!(b == ' ' || b == '\t' || isControl(b))) visible_ = true;
            if (quote_ == 2) {
                if (c == '"') { // doubled: one quote of the text
                    quote_ = 1;
                    keep('"');
                    continue;
                }
                quote_ = 0; // closed; what follows up to the separator is kept too
            }
            if (quote_ == 1) {
                if (c == '"')
                    quote_ = 2;
                else
                    keep(c);
                continue;
            }
            if (c == ';') {
                ++column_;
                fieldStarted_ = false;
                continue;
            }
            if (c == '"' && !fieldStarted_) {
                quote_ = 1;
                fieldStarted_ = true;
                continue;
            }
            keep(c);
        }
        if (!any) return false;
        ++lineNo_;
        const bool visible = visible_;
        if (visible) {
            finishLine(line);
            line.lineNumber = lineNo_;
        }
        for (std::string& f : raw_) f.clear();
        column_ = 0;
        quote_ = 0;
        fieldStarted_ = false;
        visible_ = false;
        if (visible) return true;
        if (!ended) return false;
    }
}

void ExportReader::finishLine(ExportLine& line) {
    const size_t n = columns_.size();
    line.text.resize(n);
    line.dates.resize(n);
    for (size_t col = 0; col < n; ++col) {
        std::string field =
            encoding_ == TextEncoding::Utf8 ? utf8ToWindows1250(raw_[col]) : raw_[col];
        // Stray control characters would end up in the tables: blanks instead.
        for (char& c : field)
            if (isControl(static_cast<unsigned char>(c)) || c == '\t') c = ' ';
        const ExportColumn& c = columns_[col];
        if (c.type == 'D') {
            line.text[col].clear();
            line.dates[col] = parseExportDate(field);
        } else {
            if (field.size() > size_t(c.width)) field.resize(size_t(c.width));
            line.text[col] = std::move(field);
            line.dates[col] = store::Date();
        }
    }
}

} // namespace wz::eprescription
