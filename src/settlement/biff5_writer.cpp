/*
 * Turns rows of UTF-8 text into a one-sheet Excel 5 (BIFF5) workbook and writes it to a path. The
 * helpers nest: u8, u16 and u32 append little-endian numbers, record wraps a payload, globals and
 * worksheet chain records into one stream, and compoundDocument packs that stream into an OLE
 * container as "Book". Every non-empty cell becomes a text label. The bytes are complete in memory
 * before the file is written, so a rejected character, length or size leaves an existing file as
 * it was.
 */
#include "settlement/biff5_writer.h"

#include "core/error/error.h"
#include "core/store/dbf/codepage.h"
#include "core/store/io/whole_file.h"

#include <algorithm>
#include <cstdint>

namespace wz::settlement {

namespace {

// --- BIFF5 records --------------------------------------------------------------------------
constexpr uint16_t kBof = 0x0809, kEof = 0x000A, kCodepage = 0x0042, kWindow1 = 0x003D,
                   kFont = 0x0031, kXf = 0x00E0, kStyle = 0x0293, kBoundsheet = 0x0085,
                   kDimensions = 0x0000, kLabel = 0x0204, kWindow2 = 0x023E;
constexpr uint16_t kBiff5 = 0x0500, kGlobals = 0x0005, kWorksheet = 0x0010;
constexpr uint16_t kCp1250 = 1250;
constexpr uint16_t kCellXf = 15; // the first cell format after the 15 style formats
constexpr size_t kMaxRows = 16384;
constexpr size_t kMaxCols = 256;
constexpr size_t kMaxLabel = 255;

// --- compound document ----------------------------------------------------------------------
constexpr size_t kSector = 512;
constexpr size_t kMiniCutoff = 4096; // smaller streams would live in the mini stream
constexpr uint32_t kEndOfChain = 0xFFFFFFFE, kFatSect = 0xFFFFFFFD, kFree = 0xFFFFFFFF,
                   kNoStream = 0xFFFFFFFF;
constexpr size_t kHeaderFatSlots = 109;

void u8(std::string& b, unsigned v) {
    b += static_cast<char>(v & 0xFF);
}
void u16(std::string& b, unsigned v) {
    u8(b, v);
    u8(b, v >> 8);
}
void u32(std::string& b, uint32_t v) {
    u16(b, v & 0xFFFF);
    u16(b, v >> 16);
}
// Overwrites four bytes in place where u32 appends, so b must already reach at + 4.
void put32(std::string& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// The length field has 16 bits and is not checked here, so callers must keep payloads short. The
// longest is a full label: 8 bytes of position, format and length plus 255 of text, 263 in all.
void record(std::string& s, uint16_t type, const std::string& data) {
    u16(s, type);
    u16(s, static_cast<unsigned>(data.size()));
    s += data;
}

std::string bof(uint16_t kind) {
    std::string d;
    u16(d, kBiff5);
    u16(d, kind);
    u16(d, 0x0DBB); // build
    u16(d, 0x07CC); // year
    return d;
}

// Windows-1250 uses one byte per character, so sizes taken after this call are character counts:
// "ő" is two bytes in UTF-8 and one here.
std::string encode(const std::string& utf8) {
    std::string out;
    size_t bad = 0;
    if (!store::CodePage::windows1250().encode(utf8, out, &bad))
        throw WorkbookError("", "a spreadsheet cell holds a character Windows-1250 lacks: " + utf8);
    return out;
}

std::string font() {
    std::string d;
    u16(d, 200); // 10 points, in twentieths
    u16(d, 0);   // no attributes
    u16(d, 0x7FFF);
    u16(d, 400); // normal weight
    u16(d, 0);   // no escapement
    u8(d, 0);    // no underline
    u8(d, 0);    // family
    u8(d, 0xEE); // East European character set
    u8(d, 0);
    const std::string name = "Arial";
    u8(d, static_cast<unsigned>(name.size()));
    d += name;
    return d;
}

std::string xf(bool style) {
    std::string d;
    u16(d, 0);                       // font
    u16(d, 0);                       // General number format
    u16(d, style ? 0xFFF5 : 0x0001); // style: parent none, locked; cell: parent style 0
    u16(d, 0x20);                    // bottom aligned
    u32(d, 0x000020C0);              // pattern colours: automatic, no pattern
    u32(d, 0);                       // no borders
    return d;
}

std::string globals(const std::string& sheetName, uint32_t sheetOffset) {
    std::string s;
    record(s, kBof, bof(kGlobals));
    std::string cp;
    u16(cp, kCp1250);
    record(s, kCodepage, cp);
    std::string w1;
    for (unsigned v : {0u, 0u, 0x4000u, 0x2000u, 0x38u, 0u, 0u, 1u, 0x258u}) u16(w1, v);
    record(s, kWindow1, w1);
    for (int i = 0; i < 4; ++i) record(s, kFont, font());
    // Formats are numbered from 0 in the order written: the style formats take 0 to 14, which
    // makes the single cell format number 15. Changing this count means changing kCellXf too.
    for (int i = 0; i < 15; ++i) record(s, kXf, xf(true));
    record(s, kXf, xf(false));
    std::string st;
    u16(st, 0x8000); // built-in style of XF 0
    u8(st, 0);       // "Normal"
    u8(st, 0xFF);
    record(s, kStyle, st);
    std::string bs;
    u32(bs, sheetOffset);
    u8(bs, 0); // visible
    u8(bs, 0); // worksheet
    // Cutting after the encoding makes 31 a limit in characters and cannot split one.
    const std::string name = encode(sheetName).substr(0, 31);
    u8(bs, static_cast<unsigned>(name.size()));
    bs += name;
    record(s, kBoundsheet, bs);
    record(s, kEof, {});
    return s;
}

std::string worksheet(const std::vector<std::vector<std::string>>& rows) {
    std::string s;
    record(s, kBof, bof(kWorksheet));
    size_t cols = 0;
    // Rows may differ in length; the widest sets the column count.
    for (const auto& r : rows) cols = std::max(cols, r.size());
    std::string dim;
    u16(dim, 0);
    // The record holds the first row and one past the last: three rows give 0 and 3. Columns
    // follow the same rule.
    u16(dim, static_cast<unsigned>(rows.size()));
    u16(dim, 0);
    u16(dim, static_cast<unsigned>(cols));
    u16(dim, 0);
    record(s, kDimensions, dim);
    for (size_t r = 0; r < rows.size(); ++r) {
        for (size_t c = 0; c < rows[r].size(); ++c) {
            const std::string text = encode(rows[r][c]);
            // An empty cell gets no record, though it still counts towards the sheet's dimensions.
            if (text.empty()) continue;
            if (text.size() > kMaxLabel)
                throw WorkbookError("", "a spreadsheet cell longer than 255 characters");
            std::string d;
            u16(d, static_cast<unsigned>(r));
            u16(d, static_cast<unsigned>(c));
            u16(d, kCellXf);
            u16(d, static_cast<unsigned>(text.size()));
            d += text;
            record(s, kLabel, d);
        }
    }
    std::string w2;
    u16(w2, 0x06B6); // gridlines, headers, zeros, active tab
    u16(w2, 0);
    u16(w2, 0);
    u32(w2, 0);
    record(s, kWindow2, w2);
    record(s, kEof, {});
    return s;
}

std::string dirEntry(const std::string& name, uint8_t type, uint32_t child, uint32_t start,
                     uint32_t size) {
    // An entry must be exactly 128 bytes, so that four fill the directory sector. The name field
    // takes 64, the fields up to the child link bring it to 80, padding to 116, and the last three
    // numbers to 128. The name length is in bytes with its closing zero: "Book" gives 2 * (4 + 1)
    // = 10.
    std::string e;
    for (char c : name) u16(e, static_cast<unsigned char>(c));
    if (!name.empty()) u16(e, 0);
    e.resize(64, '\0');
    u16(e, name.empty() ? 0 : static_cast<unsigned>(2 * (name.size() + 1)));
    u8(e, type);
    u8(e, 1); // black
    u32(e, kNoStream);
    u32(e, kNoStream);
    u32(e, child);
    e.resize(116, '\0'); // class id, state bits, times
    u32(e, start);
    u32(e, size);
    u32(e, 0);
    return e;
}

std::string compoundDocument(std::string book) {
    // The padding follows the worksheet's EOF record. A book of 1000 bytes grows to 4096, or 8
    // sectors, and so needs no mini stream.
    if (book.size() < kMiniCutoff) book.resize(kMiniCutoff, '\0');
    const size_t bookSectors = (book.size() + kSector - 1) / kSector;
    book.resize(bookSectors * kSector, '\0');
    // A FAT sector has 128 entries, which must cover the book, the directory sector and the FAT
    // sectors themselves. That is why the count appears on both sides of the test: 8 book sectors
    // need 8 + 1 + 1 = 10 entries, so one is enough.
    size_t fatSectors = 1;
    while (fatSectors * (kSector / 4) < bookSectors + 1 + fatSectors) ++fatSectors;
    if (fatSectors > kHeaderFatSlots) throw WorkbookError("", "the spreadsheet is too large");
    // Sectors are numbered from 0 after the header: book, directory, then FAT. With 8 book sectors
    // the directory is sector 8 and the FAT starts at 9; the appends below must keep this order.
    const uint32_t dirSector = static_cast<uint32_t>(bookSectors);
    const uint32_t firstFat = dirSector + 1;

    std::string out;
    out += std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    out.resize(24, '\0');
    u16(out, 0x003E);
    u16(out, 0x0003);
    u16(out, 0xFFFE);
    u16(out, 9); // 512-byte sectors
    u16(out, 6); // 64-byte mini sectors
    out.resize(44, '\0');
    u32(out, static_cast<uint32_t>(fatSectors));
    u32(out, dirSector);
    u32(out, 0);
    u32(out, static_cast<uint32_t>(kMiniCutoff));
    u32(out, kEndOfChain); // no mini FAT
    u32(out, 0);
    u32(out, kEndOfChain); // no DIFAT sectors
    u32(out, 0);
    // All 109 slots are written, used or not, which brings the header to exactly 512 bytes.
    for (size_t i = 0; i < kHeaderFatSlots; ++i)
        u32(out, i < fatSectors ? firstFat + static_cast<uint32_t>(i) : kFree);

    out += book;
    std::string dir;
    // The child number 1 is the position of the "Book" entry in this directory, and its start 0 is
    // the first sector after the header.
    dir += dirEntry("Root Entry", 5, 1, kEndOfChain, 0);
    dir += dirEntry("Book", 2, kNoStream, 0, static_cast<uint32_t>(book.size()));
    dir += dirEntry("", 0, kNoStream, 0, 0);
    dir += dirEntry("", 0, kNoStream, 0, 0);
    out += dir;

    // Each entry names the sector that follows its own. For 8 book sectors, entries 0 to 6 hold 1
    // to 7, entry 7 ends the chain, entry 8 ends the directory and entry 9 marks the FAT; the 0xFF
    // fill leaves the rest equal to kFree.
    std::string fat(fatSectors * kSector, '\xFF');
    for (size_t i = 0; i < bookSectors; ++i)
        put32(fat, 4 * i, i + 1 < bookSectors ? static_cast<uint32_t>(i + 1) : kEndOfChain);
    put32(fat, 4 * dirSector, kEndOfChain);
    for (size_t i = 0; i < fatSectors; ++i) put32(fat, 4 * (firstFat + i), kFatSect);
    out += fat;
    return out;
}

} // namespace

std::string biff5WorkbookBytes(const std::string& sheetName,
                               const std::vector<std::vector<std::string>>& rows) {
    if (rows.size() > kMaxRows)
        throw WorkbookError("", "more rows than an Excel 5 worksheet holds");
    for (const auto& r : rows)
        if (r.size() > kMaxCols)
            throw WorkbookError("", "more columns than an Excel 5 worksheet holds");
    // The sheet's offset equals the length of the globals, which contain that offset. Its field
    // always takes four bytes, so a trial run with 0 has the final length.
    const std::string probe = globals(sheetName, 0);
    const std::string book =
        globals(sheetName, static_cast<uint32_t>(probe.size())) + worksheet(rows);
    return compoundDocument(book);
}

void writeBiff5Workbook(const std::string& path, const std::string& sheetName,
                        const std::vector<std::vector<std::string>>& rows) {
    std::string bytes;
    try {
        bytes = biff5WorkbookBytes(sheetName, rows);
    } catch (const WorkbookError& e) {
        // The builder does not know the path and throws with an empty one; it is added here.
        throw WorkbookError(path, e.what());
    }
    store::writeWholeFile(path, bytes);
}

} // namespace wz::settlement
