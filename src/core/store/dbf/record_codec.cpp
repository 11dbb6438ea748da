// Field values in record bytes. Numbers and dates are ASCII in every code page, so only C
// (and memo) text goes through the code page.
#include "core/store/dbf/record_codec.h"
#include "core/store/dbf/memo_file.h"
#include "core/store/io/bytes.h"
#include "core/store/store_error.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <limits>

namespace wz::store {
namespace {

// Turns the bytes of one fixed-width record into typed values and back, using the offsets, widths
// and flag bits of the header it holds. get() looks at the null flag first, then decodes by type
// letter and follows memo types into the memo file; number() is a shorter road to amounts. set()
// tries direct writers for numbers, dates and ASCII text before the general conversions, and
// changes nothing but the caller's buffer. blankRecord() makes a live record with its fields in
// their empty form. Field indexes are not checked, so callers must pass valid ones.
bool blank(std::string_view s) {
    for (char c : s)
        if (c != ' ' && c != '\0') return false;
    return true;
}

// Quotes field bytes for error messages. Bytes outside 0x20..0x7E become \xNN, so the message
// stays printable whatever a damaged field holds: the bytes 31 00 show as "1\x00".
std::string shown(std::string_view s) {
    std::string out = "\"";
    for (char c : s) {
        auto b = static_cast<uint8_t>(c);
        if (b < 0x20 || b >= 0x7F) {
            static const char* hex = "0123456789ABCDEF";
            out += "\\x";
            out += hex[b >> 4];
            out += hex[b & 15];
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// The names stand in the order of the alternatives of Value, since index() picks one. A new
// alternative needs its name at the same place.
const char* kindName(const Value& v) {
    static const char* names[] = {"null",    "text",    "decimal", "date",
                                  "logical", "integer", "double",  "date-time"};
    return names[v.index()];
}

// B is a memo in dBase tables but an 8-byte double in Visual FoxPro ones, hence the second
// argument. DbfHeader::hasMemo() tests the same letters, so the two must change together.
bool isMemoType(char t, bool vfp) {
    return t == 'M' || t == 'G' || t == 'P' || t == 'W' || t == 'Q' || (t == 'B' && !vfp);
}

} // namespace

// Counts years from March, so that the leap day comes last and month lengths follow one formula.
// For 2000-01-01, a is 1, yy is 6799 and mm is 10, which gives day 2451545.
int64_t julianDayFromDate(const Date& d) {
    int64_t y = d.year(), m = d.month(), day = d.day();
    int64_t a = (14 - m) / 12;
    int64_t yy = y + 4800 - a;
    int64_t mm = m + 12 * a - 3;
    return day + (153 * mm + 2) / 5 + 365 * yy + yy / 4 - yy / 100 + yy / 400 - 32045;
}

// The inverse of julianDayFromDate(): b counts centuries, d the years within one, e the days since
// 1 March and m the months since March. For 2451545 these are 67, 99, 306 and 10, which gives
// 2000-01-01.
Date dateFromJulianDay(int64_t jd) {
    int64_t a = jd + 32044;
    int64_t b = (4 * a + 3) / 146097;
    int64_t c = a - 146097 * b / 4;
    int64_t d = (4 * c + 3) / 1461;
    int64_t e = c - 1461 * d / 4;
    int64_t m = (5 * e + 2) / 153;
    int64_t day = e - (153 * m + 2) / 5 + 1;
    int64_t month = m + 3 - 12 * (m / 10);
    int64_t year = 100 * b + d - 4800 + m / 10;
    // A damaged day number can land in a year that Date is not asked to hold. The empty date tells
    // get() to report it.
    if (year < 1 || year > 9999) return Date();
    return Date(int(year), int(month), int(day));
}

// Keeps the address of the code page, not a copy, so the code page must outlive the codec.
RecordCodec::RecordCodec(DbfHeader header, const CodePage& codePage, std::string tableName)
    : header_(std::move(header)), codePage_(&codePage), tableName_(std::move(tableName)) {}

// Always throws. Callers rely on that and go on without a return, as if the value had passed.
void RecordCodec::badValue(int field, uint32_t recno, const std::string& msg) const {
    throw StoreError(ErrorCode::BadValue, tableName_,
                     "record " + std::to_string(recno) + ", field " +
                         header_.fields[size_t(field)].name + ": " + msg);
}

// A view into rec, not a copy: it is good only as long as the caller's buffer. Offsets count the
// deleted mark, so the first field starts at 1.
std::string_view RecordCodec::raw(const uint8_t* rec, int field) const {
    const FieldDef& f = header_.fields[size_t(field)];
    return {reinterpret_cast<const char*>(rec) + f.offset, size_t(f.length)};
}

// Bits count from the lowest bit of the first byte: nullBit 10 is mask 0x04 in byte 1.
// parseDbfHeader() has checked that the flags field is long enough for the bits it gave out.
bool RecordCodec::isNullFlagged(const uint8_t* rec, int field) const {
    const FieldDef& f = header_.fields[size_t(field)];
    if (f.nullBit < 0 || header_.nullFlagsField < 0) return false;
    std::string_view flags = raw(rec, header_.nullFlagsField);
    auto byte = static_cast<uint8_t>(flags[size_t(f.nullBit / 8)]);
    return (byte >> (f.nullBit % 8)) & 1;
}

// Serves the null bits and the V length bits alike, and leaves the neighbouring bits alone. The
// table must have a _NullFlags field; parseDbfHeader() assigns bits only when it does.
void RecordCodec::setNullFlag(uint8_t* rec, int bit, bool on) const {
    const FieldDef& nf = header_.fields[size_t(header_.nullFlagsField)];
    uint8_t& byte = rec[nf.offset + bit / 8];
    uint8_t mask = uint8_t(1u << (bit % 8));
    byte = on ? uint8_t(byte | mask) : uint8_t(byte & ~mask);
}

// A 4-byte field holds the block as a binary number, other widths hold it as digits padded with
// blanks or NULs. An all-blank field gives 0, which get() reads as no memo.
uint64_t RecordCodec::memoBlock(const uint8_t* rec, int field, uint32_t recno) const {
    std::string_view r = raw(rec, field);
    if (r.size() == 4) return le::get32(reinterpret_cast<const uint8_t*>(r.data()));
    uint64_t block = 0;
    bool digits = false, done = false;
    for (char c : r) {
        if (c == ' ' || c == '\0') {
            // A blank after the first digit ends the number, so "12 3" is refused rather than read
            // as 123.
            if (digits) done = true;
            continue;
        }
        if (c < '0' || c > '9' || done)
            badValue(field, recno, "memo block " + shown(r) + " is not a number");
        block = block * 10 + uint64_t(c - '0');
        // Tested after each digit, so block is at most 2^40 before the next multiplication by ten
        // and cannot overflow.
        if (block > (uint64_t(1) << 40))
            badValue(field, recno, "memo block " + shown(r) + " is out of range");
        digits = true;
    }
    return block;
}

namespace {

// Copied with memcpy because a field may start at an odd address, where reading through a uint64_t
// pointer is undefined.
uint64_t load8(const char* p) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
}

// Eight ASCII digits loaded little-endian (the first, most significant, in the lowest byte)
// as a number; false when a byte is not a digit. A byte outside '0'..'9' sets its top bit
// in one of the two sums; carries and borrows only come from such bytes.
[[gnu::always_inline]] inline bool eightDigits(uint64_t w, uint64_t& out) {
    // Per byte, '9' + 0x46 is 0x7F but the next character gives 0x80; '0' - 0x30 is 0 but the one
    // below wraps to 0xFF. The top bits therefore show whether a byte lies outside the digits.
    if (((w + 0x4646464646464646ULL) | (w - 0x3030303030303030ULL)) & 0x8080808080808080ULL)
        return false;
    w -= 0x3030303030303030ULL;
    // Joins neighbouring digits: for "12345678" bytes 0, 2, 4 and 6 now hold 12, 34, 56 and 78. No
    // byte passes 99, so nothing carries over; the odd bytes are leftovers that the masks below
    // drop.
    w = w * 10 + (w >> 8);
    // Each product gathers its sum in the upper 32 bits: 12 * 1000000 + 56 * 100 from the first,
    // 34 * 10000 + 78 from the second, together 12345678. The shift drops the lower half.
    out = (((w & 0x000000FF000000FFULL) * 0x000F424000000064ULL) +
           (((w >> 16) & 0x000000FF000000FFULL) * 0x0000271000000001ULL)) >>
          32;
    return true;
}

// The k digits (1..8) ending at end, all of them digits. The eight bytes before end are read
// at once when they lie inside the record (from recStart on), the bytes before the digits
// counting as leading zeros.
[[gnu::always_inline]] inline bool digitsBefore(const char* end, size_t k, const char* recStart,
                                                uint64_t& out) {
    if (end - recStart >= 8) {
        // With k = 3, keep covers the three highest bytes, which are the last three characters,
        // and the five below become '0'. k = 0 would shift by 64 bits, which is undefined, so
        // callers rule it out first.
        const uint64_t keep = ~uint64_t(0) << ((8 - k) * 8);
        return eightDigits((load8(end - 8) & keep) | (0x3030303030303030ULL & ~keep), out);
    }
    uint64_t v = 0;
    for (const char* p = end - k; p < end; ++p) {
        // A character below '0' wraps round to a huge unsigned number, so the one comparison
        // catches both sides.
        const unsigned d = unsigned(static_cast<uint8_t>(*p)) - '0';
        if (d > 9) return false;
        v = v * 10 + d;
    }
    out = v;
    return true;
}

// Goes up to 10^16. The limit on dec in parseStoredNumber() and the branch for more than 16
// decimals in putNumber() keep the index inside it.
constexpr uint64_t kPow10[] = {1,
                               10,
                               100,
                               1000,
                               10000,
                               100000,
                               1000000,
                               10000000,
                               100000000,
                               1000000000,
                               10000000000,
                               100000000000,
                               1000000000000,
                               10000000000000,
                               100000000000000,
                               1000000000000000,
                               10000000000000000};

// The form numbers are stored in: blanks, an optional minus, at least one digit, and, when
// the field has decimals, a point and exactly that many digits. A scan reads a million of
// them, so the digits are taken eight at a time. False for anything else (blank, commas,
// other scales, more than 18 digits, garbage), which the general parser takes.
bool parseStoredNumber(const char* recStart, std::string_view r, int decimals, int64_t& out) {
    const size_t n = r.size();
    const size_t dec = size_t(decimals);
    // dec + 2 is the room for one whole digit and the point. Returning false here costs only time,
    // as get() then tries the general parser.
    if (n == 0 || n > 20 || dec > 16 || (dec > 0 && n < dec + 2)) return false;
    const char* p = r.data();
    const size_t intEnd = dec > 0 ? n - dec - 1 : n;
    if (dec > 0 && p[intEnd] != '.') return false;
    size_t b = 0;
    if (n >= 8) {
        // Blanks become zero bytes, so the lowest set bit lies in the first byte that is not a
        // blank. For "   12.50" that is bit 24, which gives b = 3.
        const uint64_t x = load8(p) ^ 0x2020202020202020ULL;
        b = x ? size_t(std::countr_zero(x)) / 8 : 8;
    }
    while (b < intEnd && p[b] == ' ') ++b;
    // Nothing but blanks before the point or the end: a blank field, or a form such as "   .50".
    if (b >= intEnd) return false;
    const bool neg = p[b] == '-';
    b += neg ? 1 : 0;
    const size_t k = intEnd - b;
    // At most 18 digits keep the units below 10^18, well inside int64_t, so the multiplication at
    // the end cannot overflow.
    if (k == 0 || k > 16 || k + dec > 18) return false; // digitsBefore takes 8 at most
    uint64_t whole = 0, low = 0;
    // Eleven digits such as 12345678901 are taken as 123 and 45678901, then joined as 123 * 10^8 +
    // 45678901. Long fractions below work the same way.
    if (k > 8) {
        if (!digitsBefore(p + intEnd - 8, k - 8, recStart, whole) ||
            !digitsBefore(p + intEnd, 8, recStart, low))
            return false;
        whole = whole * 100000000ULL + low;
    } else if (!digitsBefore(p + intEnd, k, recStart, whole)) {
        return false;
    }
    uint64_t frac = 0;
    if (dec > 8) {
        uint64_t hi = 0;
        if (!digitsBefore(p + n - 8, dec - 8, recStart, hi) ||
            !digitsBefore(p + n, 8, recStart, frac))
            return false;
        frac += hi * 100000000ULL;
    } else if (dec > 0 && !digitsBefore(p + n, dec, recStart, frac)) {
        return false;
    }
    // "12.50" gives 12 * 100 + 50 = 1250 units. The sign comes last, so "-0.50" is still -50
    // although its whole part is 0.
    const int64_t units = int64_t(whole * kPow10[dec] + frac);
    out = neg ? -units : units;
    return true;
}

} // namespace

// The null flag is tested before the bytes, because set() leaves old bytes in a field it marks
// null. recno serves only the error messages.
Value RecordCodec::get(const uint8_t* rec, int field, uint32_t recno) const {
    const FieldDef& f = header_.fields[size_t(field)];
    if (isNullFlagged(rec, field)) return std::monostate{};
    std::string_view r = raw(rec, field);
    const auto* u = reinterpret_cast<const uint8_t*>(r.data());
    bool vfp = header_.isVisualFoxPro();
    // The header parser lets odd widths of some binary types pass, so the width is checked here
    // before eight bytes are read.
    auto need = [&](size_t n) {
        if (r.size() != n)
            badValue(field, recno,
                     std::string("type ") + f.type + " needs " + std::to_string(n) +
                         " bytes, the field has " + std::to_string(r.size()));
    };
    switch (f.type) {
    case 'C':
        return codePage_->decode(r);
    case 'V': {
        // A value shorter than the field keeps its length in the last byte.
        if (f.varLengthBit >= 0 && header_.nullFlagsField >= 0 && !r.empty()) {
            std::string_view flags = raw(rec, header_.nullFlagsField);
            auto byte = static_cast<uint8_t>(flags[size_t(f.varLengthBit / 8)]);
            // The stored length is capped at the width less one, so a damaged byte cannot reach
            // past the field. In a field of 10 with 4 in its last byte, the value is the first
            // four bytes.
            if ((byte >> (f.varLengthBit % 8)) & 1)
                r = r.substr(0, std::min<size_t>(u[r.size() - 1], r.size() - 1));
        }
        return codePage_->decode(r);
    }
    case 'N':
    case 'F': {
        int64_t units = 0;
        if (parseStoredNumber(reinterpret_cast<const char*>(rec), r, f.decimals, units))
            return Decimal(units, f.decimals);
        // A blank number reads as zero at the field's scale, not as null.
        if (blank(r)) return Decimal(0, f.decimals);
        auto d = Decimal::parse(r);
        if (!d) badValue(field, recno, "not a number: " + shown(r));
        // Fewer decimals than the field has are filled up: "1.5" at two decimals becomes 150
        // units. A text with more decimals keeps its own scale. The second test catches a
        // rescaling that fails.
        if (d->scale() < f.decimals) d = d->rescaled(f.decimals);
        if (!d) badValue(field, recno, "number out of range: " + shown(r));
        return *d;
    }
    case 'D': {
        // A wider field is accepted and its first eight bytes are the date; a shorter one makes
        // need() throw.
        if (r.size() < 8) need(8);
        std::string_view s = r.substr(0, 8);
        // Blanks, NULs and eight zeros all mean an empty date, which is a value of its own and not
        // null.
        if (blank(s) || s == "00000000") return Date();
        int32_t ymd = 0;
        for (char c : s) {
            if (c < '0' || c > '9') badValue(field, recno, "not a date: " + shown(r));
            ymd = ymd * 10 + (c - '0');
        }
        Date d(ymd);
        if (!d.valid()) badValue(field, recno, "not a date: " + shown(r));
        return d;
    }
    case 'L':
        switch (r[0]) {
        case 'T':
        case 't':
        case 'Y':
        case 'y':
            return true;
        case 'F':
        case 'f':
        case 'N':
        case 'n':
            return false;
        case '?':
        case ' ':
        case '\0':
            return std::monostate{};
        default:
            badValue(field, recno, "not a logical value: " + shown(r));
        }
    case 'I':
    case '+':
        return int64_t(int32_t(le::get32(u)));
    case 'Y':
        need(8);
        // Money is a whole number of ten-thousandths: 12.50 is stored as 125000.
        return Decimal(int64_t(le::get64(u)), 4);
    case 'O':
        need(8);
        return std::bit_cast<double>(le::get64(u));
    case 'T':
    case '@': {
        if (blank(r)) return DateTime{};
        need(8);
        // The first half is the Julian day, the second the milliseconds since midnight, which must
        // stay below the 86400000 of a full day.
        uint32_t day = le::get32(u), ms = le::get32(u + 4);
        if (day == 0) return DateTime{};
        Date d = dateFromJulianDay(day);
        if (d.empty() || ms >= 86400000u)
            badValue(field, recno,
                     "not a date-time: day " + std::to_string(day) + ", " + std::to_string(ms) +
                         " ms");
        return DateTime{d, int32_t(ms)};
    }
    case '0':
        return std::string(r);
    default:
        break;
    }
    // Stands outside the switch because the meaning of B depends on the table version as well as
    // on the letter.
    if (f.type == 'B' && vfp) {
        need(8);
        return std::bit_cast<double>(le::get64(u));
    }
    if (isMemoType(f.type, vfp)) {
        uint64_t block = memoBlock(rec, field, recno);
        // Without a memo file a memo field reads as null, so the rest of the record stays
        // readable.
        if (block == 0 || !memo_) return std::monostate{};
        std::string bytes = memo_->read(block);
        // Only M is text for the code page; the other memo types hand back their raw bytes.
        if (f.type == 'M') return codePage_->decode(bytes);
        return bytes;
    }
    badValue(field, recno, std::string("unsupported field type ") + f.type);
}

Decimal RecordCodec::number(const uint8_t* rec, int field, uint32_t recno) const {
    const FieldDef& f = header_.fields[size_t(field)];
    // The amount a total adds up: read straight from the record, as get() would.
    if ((f.type == 'N' || f.type == 'F') && f.nullBit < 0) {
        int64_t units = 0;
        if (parseStoredNumber(reinterpret_cast<const char*>(rec),
                              {reinterpret_cast<const char*>(rec) + f.offset, size_t(f.length)},
                              f.decimals, units))
            return Decimal(units, f.decimals);
    }
    const Value v = get(rec, field, recno);
    if (const auto* d = std::get_if<Decimal>(&v)) return *d;
    if (const auto* i = std::get_if<int64_t>(&v)) return Decimal(*i, 0);
    // Null counts as a default Decimal, so a caller can add amounts without testing. Doubles are
    // refused below like text.
    if (isNull(v)) return {};
    throw StoreError(ErrorCode::Usage, tableName_, "field " + f.name + " is not a number");
}

bool RecordCodec::setAsciiText(uint8_t* rec, int field, std::string_view text) const {
    const FieldDef& f = header_.fields[size_t(field)];
    // Returns false with rec untouched when the text needs the full treatment. Nullable fields are
    // among those, since their flag must be cleared too, which set() does. Text that is too long
    // is cut to the width without an error.
    if (f.type != 'C' || f.system || f.nullBit >= 0 || !codePage_->singleByte()) return false;
    for (char ch : text)
        if (static_cast<uint8_t>(ch) >= 0x80) return false;
    // Plain ASCII is the same in every single-byte code page: copied as it is.
    uint8_t* p = rec + f.offset;
    size_t n = std::min(text.size(), size_t(f.length));
    std::memcpy(p, text.data(), n);
    std::memset(p + n, ' ', size_t(f.length) - n);
    return true;
}

namespace {

// Decimal digits ending at end, two at a time (an append writes millions of them); returns
// where they start. At least `atLeast` digits, zeros in front.
char* digitsBackward(char* end, uint64_t v, int atLeast = 1) {
    // The two digits of n start at index 2 * n: 42 is found at 84.
    static constexpr char kPairs[] = "00010203040506070809101112131415161718192021222324"
                                     "25262728293031323334353637383940414243444546474849"
                                     "50515253545556575859606162636465666768697071727374"
                                     "75767778798081828384858687888990919293949596979899";
    char* const stop = end - atLeast;
    while (v >= 100) {
        end -= 2;
        std::memcpy(end, kPairs + 2 * (v % 100), 2);
        v /= 100;
    }
    if (v >= 10) {
        end -= 2;
        std::memcpy(end, kPairs + 2 * v, 2);
    } else {
        *--end = char('0' + v);
    }
    while (end > stop) *--end = '0';
    return end;
}

// "-12.50": units at `decimals` decimals, right-aligned in the field; false (nothing written)
// when it does not fit.
bool putNumber(uint8_t* p, size_t width, int decimals, int64_t units) {
    char buf[32];
    char* const end = buf + sizeof buf;
    // Negated as an unsigned number, because the smallest int64_t has no positive counterpart.
    uint64_t mag = units < 0 ? uint64_t(0) - uint64_t(units) : uint64_t(units);
    char* q = end;
    if (decimals > 16) {
        for (int k = 0; k < decimals; ++k, mag /= 10) *--q = char('0' + mag % 10);
        *--q = '.';
    } else if (decimals > 0) {
        const uint64_t scale = kPow10[size_t(decimals)];
        // The minimum digit count keeps zeros after the point: -1205 units at two decimals leave
        // 5, written as "05", and the result is "-12.05".
        q = digitsBackward(q, mag % scale, decimals);
        *--q = '.';
        mag /= scale;
    }
    q = digitsBackward(q, mag);
    if (units < 0) *--q = '-';
    const size_t len = size_t(end - q);
    if (len > width) return false;
    std::memset(p, ' ', width - len);
    std::memcpy(p + (width - len), q, len);
    return true;
}

// Expects a valid yyyymmdd number, as both callers check: one with more than eight digits would
// run past the front of buf.
void putDate(uint8_t* p, int32_t ymd) {
    char buf[8];
    digitsBackward(buf + 8, uint64_t(ymd), 8);
    std::memcpy(p, buf, 8);
}

} // namespace

void RecordCodec::set(uint8_t* rec, int field, const Value& v) const {
    const FieldDef& f = header_.fields[size_t(field)];
    uint8_t* p = rec + f.offset;
    // The writes of every appended record first: an amount at the field's scale, a date.
    if (f.nullBit < 0 && !f.system) {
        if (f.type == 'N' || f.type == 'F') {
            const auto* d = std::get_if<Decimal>(&v);
            // When the number does not fit, nothing is written and the code falls through to the
            // general case, which throws the error.
            if (d && d->scale() == f.decimals &&
                putNumber(p, size_t(f.length), f.decimals, d->units()))
                return;
        } else if (f.type == 'D' && f.length == 8) {
            const auto* d = std::get_if<Date>(&v);
            if (d && d->valid()) {
                putDate(p, d->ymd);
                return;
            }
        }
    }
    auto wrong = [&]() {
        return StoreError(ErrorCode::Usage, tableName_,
                          "field " + f.name + " (type " + std::string(1, f.type) +
                              ") cannot take a " + kindName(v) + " value");
    };
    auto tooWide = [&](const std::string& what) {
        return StoreError(ErrorCode::ValueTooWide, tableName_,
                          "field " + f.name + ": " + what + " does not fit width " +
                              std::to_string(f.length) +
                              (f.decimals ? "." + std::to_string(f.decimals) : ""));
    };
    bool vfp = header_.isVisualFoxPro();
    if (f.system || isMemoType(f.type, vfp))
        throw StoreError(ErrorCode::Usage, tableName_,
                         "field " + f.name + " (type " + std::string(1, f.type) +
                             ") is not written through the record codec");
    if (isNull(v)) {
        // Only the flag is set and the field's bytes stay as they were; get() does not look at
        // them while the flag stands.
        if (f.nullBit >= 0) {
            setNullFlag(rec, f.nullBit, true);
            return;
        }
        // Without a null flag the field's empty value stands for "none".
        switch (f.type) {
        case 'L':
            // Other dBase readers take "?" and a blank as null: the program writes false.
            p[0] = 'F';
            return;
        case 'I':
        case 'Y':
        case 'B':
        case 'T':
        case 'O':
        case '+':
        case '@':
            // Zero bytes read back as 0, or as an empty date-time, not as null.
            std::memset(p, 0, size_t(f.length));
            return;
        default:
            std::memset(p, ' ', size_t(f.length));
            return;
        }
    }
    size_t binaryWidth =
        (f.type == 'I' || f.type == '+')                                                      ? 4
        : (f.type == 'Y' || f.type == 'B' || f.type == 'O' || f.type == 'T' || f.type == '@') ? 8
                                                                                              : 0;
    // The writers below store a fixed 4 or 8 bytes whatever the descriptor says, so another width
    // would spill into the next field or leave part of this one stale.
    if ((binaryWidth && size_t(f.length) != binaryWidth) || (f.type == 'D' && f.length < 8))
        throw StoreError(ErrorCode::Usage, tableName_,
                         "field " + f.name + " has a broken width " + std::to_string(f.length));
    // Without this a field that was null would go on reading as null after a new value is written.
    if (f.nullBit >= 0) setNullFlag(rec, f.nullBit, false);
    switch (f.type) {
    case 'C':
    case 'V': {
        const auto* s = std::get_if<std::string>(&v);
        if (!s) throw wrong();
        if (setAsciiText(rec, field, *s)) return;
        size_t bad = 0;
        const size_t width = size_t(f.length);
        if (codePage_->singleByte()) {
            // Encoded straight into the field's bytes, without a string of its own.
            char buf[256];
            if (width <= sizeof buf) {
                // When this gives no result, the general encoding below runs and names the
                // character that cannot be stored.
                if (const auto n = codePage_->encodeCut(*s, buf, width, &bad)) {
                    std::memcpy(p, buf, *n);
                    std::memset(p + *n, ' ', width - *n);
                    // The value fills the field, padded with blanks, so the bit must be off or
                    // get() would take the last byte for a length.
                    if (f.type == 'V' && f.varLengthBit >= 0)
                        setNullFlag(rec, f.varLengthBit, false);
                    return;
                }
            }
        }
        std::string bytes;
        if (!codePage_->encode(*s, bytes, &bad)) {
            // Steps over UTF-8 continuation bytes (10xxxxxx), so the message quotes a whole
            // character.
            size_t n = 1;
            while (bad + n < s->size() && (static_cast<uint8_t>((*s)[bad + n]) & 0xC0) == 0x80) ++n;
            throw StoreError(ErrorCode::CodePage, tableName_,
                             "field " + f.name + ": the character \"" + s->substr(bad, n) +
                                 "\" at byte " + std::to_string(bad) +
                                 " has no place in code page " + codePage_->name());
        }
        // Text that is too long is shortened quietly, while a number that is too wide is an error.
        if (bytes.size() > width) {
            if (codePage_->singleByte()) {
                bytes.resize(width);
            } else {
                // Cut at a character boundary: encode characters while they fit.
                std::string cut;
                size_t i = 0;
                while (i < s->size()) {
                    size_t n = 1;
                    while (i + n < s->size() && (static_cast<uint8_t>((*s)[i + n]) & 0xC0) == 0x80)
                        ++n;
                    std::string one;
                    codePage_->encode(s->substr(i, n), one, nullptr);
                    // At width 5, two characters of two bytes fit and a third would make 6, so the
                    // copy stops at 4 and one blank fills the field.
                    if (cut.size() + one.size() > width) break;
                    cut += one;
                    i += n;
                }
                bytes = std::move(cut);
            }
        }
        std::memcpy(p, bytes.data(), bytes.size());
        std::memset(p + bytes.size(), ' ', width - bytes.size());
        if (f.type == 'V' && f.varLengthBit >= 0) setNullFlag(rec, f.varLengthBit, false);
        return;
    }
    case 'N':
    case 'F': {
        const auto* d = std::get_if<Decimal>(&v);
        if (!d) throw wrong();
        auto r = d->rescaled(f.decimals);
        if (!r) throw tooWide(d->toString());
        // Right-aligned digits written in place: "-12.50" in a field of 8 is "  -12.50".
        if (!putNumber(p, size_t(f.length), f.decimals, r->units())) throw tooWide(d->toString());
        return;
    }
    case 'D': {
        const auto* d = std::get_if<Date>(&v);
        if (!d) throw wrong();
        // Blanking the whole field first gives the empty date its stored form and clears what lies
        // past the eight digits in a wider field.
        std::memset(p, ' ', size_t(f.length));
        if (d->empty()) return;
        if (!d->valid())
            throw StoreError(ErrorCode::BadValue, tableName_,
                             "field " + f.name + ": " + std::to_string(d->ymd) + " is not a date");
        putDate(p, d->ymd);
        return;
    }
    case 'L': {
        const auto* b = std::get_if<bool>(&v);
        if (!b) throw wrong();
        p[0] = *b ? 'T' : 'F';
        return;
    }
    case 'I':
    case '+': {
        const auto* i = std::get_if<int64_t>(&v);
        if (!i) throw wrong();
        if (*i < std::numeric_limits<int32_t>::min() || *i > std::numeric_limits<int32_t>::max())
            throw tooWide(std::to_string(*i));
        le::put32(p, uint32_t(int32_t(*i)));
        return;
    }
    case 'Y': {
        const auto* d = std::get_if<Decimal>(&v);
        if (!d) throw wrong();
        // Always four decimals, whatever the descriptor says, to match get().
        auto r = d->rescaled(4);
        if (!r) throw tooWide(d->toString());
        le::put64(p, uint64_t(r->units()));
        return;
    }
    case 'B':
    case 'O': {
        const auto* x = std::get_if<double>(&v);
        if (!x) throw wrong();
        le::put64(p, std::bit_cast<uint64_t>(*x));
        return;
    }
    case 'T':
    case '@': {
        const auto* t = std::get_if<DateTime>(&v);
        if (!t) throw wrong();
        if (t->date.empty()) {
            // Day 0 is what get() reads as an empty date-time.
            std::memset(p, 0, 8);
            return;
        }
        if (!t->date.valid() || t->msec < 0 || t->msec >= 86400000)
            throw StoreError(ErrorCode::BadValue, tableName_,
                             "field " + f.name + ": not a valid date-time");
        le::put32(p, uint32_t(julianDayFromDate(t->date)));
        le::put32(p + 4, uint32_t(t->msec));
        return;
    }
    default:
        throw wrong();
    }
}

std::vector<uint8_t> RecordCodec::blankRecord() const {
    std::vector<uint8_t> rec(header_.recordLength, ' ');
    bool vfp = header_.isVisualFoxPro();
    for (const auto& f : header_.fields) {
        // Blanks would be real numbers in these fields: four of them read as the integer
        // 538976288, or as a memo block. Zeros mean 0, no memo or, in _NullFlags, that no field is
        // null.
        bool binary = f.type == 'I' || f.type == 'Y' || f.type == 'T' || f.type == 'O' ||
                      f.type == '+' || f.type == '@' || f.type == '0' || (f.type == 'B' && vfp) ||
                      (isMemoType(f.type, vfp) && f.length == 4);
        if (binary) std::memset(rec.data() + f.offset, 0, size_t(f.length));
        // A new record's logicals say false rather than the blank other readers take as null.
        if (f.type == 'L') rec[f.offset] = 'F';
    }
    return rec;
}

} // namespace wz::store
