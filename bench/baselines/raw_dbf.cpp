/*
 * Builds a dBase table in memory: one function returns the header, another lays out a record at a
 * time in a buffer the caller owns. The private put helpers share a cursor passed by reference;
 * each fills exactly its field's width and leaves the cursor at the next field. Header and record
 * length are derived from kBenchFields, while the record layout is spelled out by hand, so the two
 * must be changed together.
 */
#include "raw_dbf.h"

#include "cp1250.h"

#include <cstring>

namespace wz::bench {

namespace {

constexpr unsigned char kLanguageDriverCp1250 = 0xC8;

// Longer text is cut to the width and shorter text is padded with blanks: "ABC" at width 6 becomes
// "ABC" and three blanks.
void putText(char*& p, const std::string& cp1250, int width) {
    size_t n =
        cp1250.size() < static_cast<size_t>(width) ? cp1250.size() : static_cast<size_t>(width);
    std::memcpy(p, cp1250.data(), n);
    std::memset(p + n, ' ', static_cast<size_t>(width) - n);
    p += width;
}

void putUtf8(char*& p, const std::string& utf8, int width) {
    // Only the item name holds letters beyond ASCII.
    thread_local std::string buf;
    // The buffer keeps its capacity between calls, but the conversion appends, so the previous
    // name has to go first.
    buf.clear();
    appendCp1250(buf, utf8);
    putText(p, buf, width);
}

void putDate(char*& p, int32_t ymd) {
    // Digits are peeled off from the right, so 20240101 fills p[7] down to p[0] and a short number
    // gets leading zeros.
    for (int i = 7; i >= 0; --i, ymd /= 10) p[i] = static_cast<char>('0' + ymd % 10);
    p += 8;
}

// Right-aligned fixed-point number with `decimals` digits after the point.
void putNumber(char*& p, int64_t units, int width, int decimals) {
    // The field is filled backwards from its end. With width 12 and 2 decimals, -5 writes 5, 0,
    // the point, 0 and the minus sign, then seven blanks, giving "-0.05" at the right edge.
    char* end = p + width;
    char* q = end;
    bool negative = units < 0;
    uint64_t v = negative ? static_cast<uint64_t>(-units) : static_cast<uint64_t>(units);
    for (int d = 0; d < decimals; ++d, v /= 10) *--q = static_cast<char>('0' + v % 10);
    if (decimals > 0) *--q = '.';
    // Testing after the first digit ensures one before the point, even for zero.
    do {
        *--q = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v > 0 && q > p);
    if (negative && q > p) *--q = '-';
    while (q > p) *--q = ' ';
    p = end;
}

void put16(std::string& s, size_t at, uint32_t v) {
    s[at] = static_cast<char>(v & 0xFF);
    s[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}

} // namespace

size_t rawRecordLength() {
    // Starts at one for the deleted mark that precedes the fields.
    size_t n = 1;
    for (const BenchField& f : kBenchFields) n += static_cast<size_t>(f.width);
    return n;
}

std::string rawDbfHeader(uint32_t count) {
    const size_t headerLength = 32 + 32 * kBenchFields.size() + 1;
    std::string h(headerLength, '\0');
    h[0] = 0x03;
    h[1] = 124; // last update 2024-01-01, fixed so that runs produce identical files
    h[2] = 1;
    h[3] = 1;
    // The count is stored low half first: 70000 is 0x11170, so the bytes are 70 11 01 00.
    put16(h, 4, count & 0xFFFF);
    put16(h, 6, count >> 16);
    put16(h, 8, static_cast<uint32_t>(headerLength));
    put16(h, 10, static_cast<uint32_t>(rawRecordLength()));
    h[29] = static_cast<char>(kLanguageDriverCp1250);
    size_t at = 32;
    for (const BenchField& f : kBenchFields) {
        // Stopping at ten characters leaves the eleventh byte zero as terminator. The subtraction
        // upper-cases correctly only for the letters a to z.
        for (size_t i = 0; f.name[i] != '\0' && i < 10; ++i)
            h[at + i] = static_cast<char>(f.name[i] - ('a' - 'A'));
        h[at + 11] = f.type;
        h[at + 16] = static_cast<char>(f.width);
        h[at + 17] = static_cast<char>(f.decimals);
        at += 32;
    }
    h[at] = 0x0D;
    return h;
}

void formatRawRecord(const BenchRecord& r, char* out) {
    char* p = out;
    *p++ = ' ';
    putText(p, r.sorszam, 6);
    putDate(p, r.datum);
    putText(p, r.forghely, 4);
    putNumber(p, r.jog, 1, 0);
    putText(p, r.antsz, 9);
    putText(p, r.orvos, 18);
    putText(p, r.taj, 20);
    putText(p, r.pecset, 8);
    putDate(p, r.fdat);
    putDate(p, r.bdat);
    putDate(p, r.kdat);
    putDate(p, r.szuldat);
    putText(p, r.kgyszam, 13);
    putText(p, r.bno, 5);
    putNumber(p, r.sertek, 12, 2);
    putNumber(p, r.stbtam, 12, 2);
    putNumber(p, r.sterit, 12, 2);
    putUtf8(p, r.cikknev, 40);
}

} // namespace wz::bench
