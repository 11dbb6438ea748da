// Single-byte code pages are turned into two lookup tables once, through ICU; after that a
// value is converted by table lookup, ASCII copied straight through, because scans of a
// million records convert every text field. Multi-byte code pages (Chinese, Japanese,
// Korean tables that arrive from outside) go through ICU for each value.
#include "core/store/dbf/codepage.h"

#include "core/store/store_error.h"

#include <cstdio>
#include <map>
#include <mutex>
#include <vector>

#include <unicode/ucnv.h>
#include <unicode/ustring.h>

namespace wz::store {
namespace {

// The name is also the key under which the finished page is cached.
struct KnownPage {
    const char* name; // as Python's codecs name it, so dumps compare with other tools
    const char* icu;
};

constexpr KnownPage kPages[] = {
    {"iso8859-1", "ISO-8859-1"},
    {"cp437", "ibm-437"},
    {"cp850", "ibm-850"},
    {"cp852", "ibm-852"},
    {"cp857", "ibm-857"},
    {"cp860", "ibm-860"},
    {"cp861", "ibm-861"},
    {"cp863", "ibm-863"},
    {"cp865", "ibm-865"},
    {"cp866", "ibm-866"},
    {"cp737", "ibm-737"},
    {"cp874", "windows-874"},
    {"cp1250", "windows-1250"},
    {"cp1251", "windows-1251"},
    {"cp1252", "windows-1252"},
    {"cp1253", "windows-1253"},
    {"cp1254", "windows-1254"},
    {"cp1255", "windows-1255"},
    {"cp1256", "windows-1256"},
    {"cp1257", "windows-1257"},
    {"mac-roman", "macintosh"},
    {"mac-cyrillic", "x-mac-cyrillic"},
    {"mac-latin2", "x-mac-centraleurope"},
    {"mac-greek", "x-mac-greek"},
    {"iso8859-2", "ISO-8859-2"},
    {"koi8-r", "KOI8-R"},
    {"cp932", "ibm-943_P15A-2003"},
    {"shift_jis", "Shift_JIS"},
    {"euc_jp", "EUC-JP"},
    {"cp936", "GBK"},
    {"gb2312", "GB2312"},
    {"gbk", "GBK"},
    {"cp949", "windows-949"},
    {"euc_kr", "EUC-KR"},
    {"cp950", "windows-950"},
    {"big5", "Big5"},
    {"utf-8", "UTF-8"},
};

// The language-driver bytes of dBase and FoxPro tables.
struct DriverByte {
    uint8_t ldid;
    const char* name;
};
// Each name here must also stand in kPages, because forDriverByte() dereferences the result of
// lookup() without a null check. Bytes missing from the list, 0x00 among them, are read as
// iso8859-1.
constexpr DriverByte kDrivers[] = {
    {0x01, "cp437"},        {0x02, "cp850"},      {0x03, "cp1252"},    {0x04, "mac-roman"},
    {0x08, "cp865"},        {0x09, "cp437"},      {0x0A, "cp850"},     {0x0B, "cp437"},
    {0x0D, "cp437"},        {0x0E, "cp850"},      {0x0F, "cp437"},     {0x10, "cp850"},
    {0x11, "cp437"},        {0x12, "cp850"},      {0x13, "cp932"},     {0x14, "cp850"},
    {0x15, "cp437"},        {0x16, "cp850"},      {0x17, "cp865"},     {0x18, "cp437"},
    {0x19, "cp437"},        {0x1A, "cp850"},      {0x1B, "cp437"},     {0x1C, "cp863"},
    {0x1D, "cp850"},        {0x1F, "cp852"},      {0x22, "cp852"},     {0x23, "cp852"},
    {0x24, "cp860"},        {0x25, "cp850"},      {0x26, "cp866"},     {0x37, "cp850"},
    {0x40, "cp852"},        {0x4D, "cp936"},      {0x4E, "cp949"},     {0x4F, "cp950"},
    {0x50, "cp874"},        {0x57, "cp1252"},     {0x58, "cp1252"},    {0x59, "cp1252"},
    {0x64, "cp852"},        {0x65, "cp866"},      {0x66, "cp865"},     {0x67, "cp861"},
    {0x6A, "cp737"},        {0x6B, "cp857"},      {0x78, "cp950"},     {0x79, "cp949"},
    {0x7A, "cp936"},        {0x7B, "cp932"},      {0x7C, "cp874"},     {0x7D, "cp1255"},
    {0x7E, "cp1256"},       {0x86, "cp737"},      {0x87, "cp852"},     {0x88, "cp857"},
    {0x96, "mac-cyrillic"}, {0x97, "mac-latin2"}, {0x98, "mac-greek"}, {0xC8, "cp1250"},
    {0xC9, "cp1251"},       {0xCA, "cp1254"},     {0xCB, "cp1253"},    {0xCC, "cp1257"},
};

const char* icuNameOf(std::string_view name) {
    for (const auto& p : kPages)
        if (name == p.name) return p.icu;
    return nullptr;
}

uint8_t driverByteOf(std::string_view name) {
    // The byte we write for a code page; several bytes name the same page.
    static constexpr DriverByte kPreferred[] = {
        {0x01, "cp437"},  {0x02, "cp850"},  {0x03, "cp1252"}, {0x64, "cp852"},  {0x65, "cp866"},
        {0x66, "cp865"},  {0x67, "cp861"},  {0x6A, "cp737"},  {0x6B, "cp857"},  {0xC8, "cp1250"},
        {0xC9, "cp1251"}, {0xCA, "cp1254"}, {0xCB, "cp1253"}, {0xCC, "cp1257"}, {0x7A, "cp936"},
        {0x7D, "cp1255"}, {0x7E, "cp1256"}, {0x7C, "cp874"},  {0x7B, "cp932"},  {0x79, "cp949"},
        {0x78, "cp950"},
    };
    // The preferred list goes first because kDrivers would give the lowest byte: cp852 must yield
    // 0x64, not 0x1F. Pages outside the preferred list, such as mac-roman, take their first entry
    // in kDrivers, and a page with no driver byte, such as koi8-r, gives 0.
    for (const auto& d : kPreferred)
        if (name == d.name) return d.ldid;
    for (const auto& d : kDrivers)
        if (name == d.name) return d.ldid;
    return 0;
}

// Pages are held by pointer and are not removed, so a CodePage handed out stays at its address
// until the program ends. The transparent comparison lets a string_view be looked up without
// building a string.
struct Registry {
    std::mutex mutex;
    std::map<std::string, std::unique_ptr<CodePage>, std::less<>> pages;
    // Driver-byte lookups are hot (every open): cached apart from the name map.
    std::array<const CodePage*, 256> byDriver{};
};

Registry& registry() {
    static Registry r;
    return r;
}

// Finds or builds the page under the lock, so each name gets a single CodePage. The name has to be
// spelled as in kPages; aliases are resolved by forName(). The driver byte counts only when the
// page is first built. If the constructor throws, nothing is stored and a later call tries again.
const CodePage* lookup(std::string_view name, uint8_t ldid) {
    const char* icu = icuNameOf(name);
    if (!icu) return nullptr;
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.pages.find(name);
    if (it == r.pages.end())
        it = r.pages
                 .emplace(std::string(name),
                          std::make_unique<CodePage>(std::string(name), icu, ldid))
                 .first;
    return it->second.get();
}

// One UTF-8 sequence at s[i]; returns its length, 0 when it is not valid UTF-8.
size_t nextUtf8(std::string_view s, size_t i, uint32_t& cp) {
    auto byte = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
    uint8_t c = byte(i);
    size_t n;
    uint32_t min;
    if (c < 0x80) {
        cp = c;
        return 1;
    } else if ((c & 0xE0) == 0xC0) {
        n = 2, cp = c & 0x1F, min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        n = 3, cp = c & 0x0F, min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        n = 4, cp = c & 0x07, min = 0x10000;
    } else {
        // A continuation byte, or one from 0xF8 up, cannot start a sequence.
        return 0;
    }
    if (i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits: C3 A9 starts with 3 and becomes 3 * 64 + 0x29 =
        // 0xE9.
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    // The minimum refuses overlong forms, such as C0 80 for zero, so a character has just one
    // accepted spelling. Surrogates and values past U+10FFFF are not characters in UTF-8.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

// Owns one ICU converter for the length of a scope. A converter keeps state and must not be used
// by two threads at once, which is why the multi-byte paths open their own for each call. After a
// failed open cnv is null.
struct Converter {
    UConverter* cnv = nullptr;
    explicit Converter(const std::string& icuName) {
        UErrorCode st = U_ZERO_ERROR;
        cnv = ucnv_open(icuName.c_str(), &st);
        if (U_FAILURE(st)) cnv = nullptr;
    }
    ~Converter() {
        if (cnv) ucnv_close(cnv);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    // ICU replaces what it cannot map by default; after this call it reports an error instead, so
    // that unmappable input can be told apart. Needs an open converter.
    void stopOnErrors() {
        UErrorCode st = U_ZERO_ERROR;
        ucnv_setToUCallBack(cnv, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &st);
        ucnv_setFromUCallBack(cnv, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &st);
    }
};

} // namespace

// Picks the shortest form for the value: U+0151 is below 0x800, so it becomes C5 91. The value is
// not checked, so surrogates and numbers past U+10FFFF must not be passed in.
void appendUtf8(uint32_t cp, std::string& out) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// Tries every byte once and fills both directions from the result. For a multi-byte page only the
// ASCII half is meaningful, since its other bytes mean nothing on their own; those values go
// through ICU instead.
CodePage::CodePage(std::string name, std::string icuName, uint8_t driverByte)
    : name_(std::move(name)), icuName_(std::move(icuName)), driverByte_(driverByte) {
    Converter c(icuName_);
    if (!c.cnv) throw StoreError(ErrorCode::CodePage, "", "ICU has no converter " + icuName_);
    singleByte_ = ucnv_getMaxCharSize(c.cnv) == 1;
    c.stopOnErrors();
    for (int b = 0; b < 256; ++b) {
        Utf8Char& e = decodeTable_[size_t(b)];
        // The replacement character stays for a byte the page does not define.
        uint32_t cp = 0xFFFD;
        if (b < 0x80) {
            // ASCII is ASCII in every code page we read; ICU's IBM tables would otherwise
            // swap a few control characters.
            cp = uint32_t(b);
        } else if (singleByte_) {
            char in = char(b);
            UChar u[4];
            UErrorCode st = U_ZERO_ERROR;
            ucnv_reset(c.cnv);
            int32_t n = ucnv_toUChars(c.cnv, u, 4, &in, 1, &st);
            if (!U_FAILURE(st) && n == 1 && !U16_IS_SURROGATE(u[0])) cp = u[0];
        }
        std::string s;
        appendUtf8(cp, s);
        e.len = uint8_t(s.size());
        for (size_t k = 0; k < s.size(); ++k) e.bytes[k] = s[k];
        // Undefined bytes are left out, so the replacement character cannot be encoded back to one
        // of them. emplace keeps the first entry, so if two bytes decode to the same character,
        // the lower byte is the one written.
        if (cp != 0xFFFD && (singleByte_ || b < 0x80)) encodeMap_.emplace(cp, uint8_t(b));
    }
    if (singleByte_) {
        encodeTable_.assign(kEncodeTable, 0);
        // Stored one higher so that 0 can mean no such character. Byte 0xFF becomes 256, which is
        // why the entries are 16 bits wide. Characters beyond the table remain only in encodeMap_.
        for (const auto& [cp, b] : encodeMap_)
            if (cp < kEncodeTable) encodeTable_[cp] = uint16_t(b + 1);
    }
}

const CodePage& CodePage::forDriverByte(uint8_t ldid) {
    // The lock is released before lookup(), which takes the same non-recursive mutex and would
    // deadlock otherwise. Two threads may both miss the cache, but lookup() gives them the same
    // page, so the second store changes nothing.
    Registry& r = registry();
    {
        std::lock_guard lock(r.mutex);
        if (r.byDriver[ldid]) return *r.byDriver[ldid];
    }
    const char* name = "iso8859-1";
    for (const auto& d : kDrivers)
        if (d.ldid == ldid) name = d.name;
    // The page carries the preferred byte of its name, not the one asked for: 0x1F returns the
    // cp852 page, whose byte is 0x64.
    const CodePage* page = lookup(name, driverByteOf(name));
    std::lock_guard lock(r.mutex);
    r.byDriver[ldid] = page;
    return *page;
}

// An empty result means the byte is known and nothing was assumed. Otherwise the text names the
// page that forDriverByte() falls back to, with its own wording for byte 0x00.
std::string CodePage::assumedFor(uint8_t ldid) {
    for (const auto& d : kDrivers)
        if (d.ldid == ldid) return {};
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%02X", unsigned(ldid));
    const std::string what =
        ldid == 0 ? std::string("driver byte 0x00 names no code page")
                  : "driver byte " + std::string(hex) + " is not a code page the store knows";
    return "assumed " + forDriverByte(ldid).name() + ": " + what +
           ", so every byte is read as stored (text above 0x7F may show wrong letters)";
}

const CodePage& CodePage::windows1250() {
    // Bound once, so later calls skip the registry and its lock.
    static const CodePage& page = forDriverByte(0xC8);
    return page;
}

// Drops blanks and line ends anywhere in the name and lowers ASCII letters by hand, independent of
// the locale: "Windows-1250" with a trailing line end becomes windows-1250 and then cp1250.
// Returns null for a name that is not in kPages.
const CodePage* CodePage::forName(std::string_view name) {
    std::string lower;
    for (char c : name) {
        if (c == ' ' || c == '\r' || c == '\n' || c == '\t') continue;
        lower += (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
    }
    static const std::pair<const char*, const char*> kAliases[] = {
        {"latin-1", "iso8859-1"},   {"latin1", "iso8859-1"},    {"iso-8859-1", "iso8859-1"},
        {"ascii", "iso8859-1"},     {"latin2", "iso8859-2"},    {"iso-8859-2", "iso8859-2"},
        {"windows-1250", "cp1250"}, {"windows-1251", "cp1251"}, {"windows-1252", "cp1252"},
        {"1250", "cp1250"},         {"1251", "cp1251"},         {"1252", "cp1252"},
        {"utf8", "utf-8"},          {"big-5", "big5"},          {"euc-kr", "euc_kr"},
        {"koi8r", "koi8-r"},        {"shiftjis", "shift_jis"},  {"874", "cp874"},
        {"euc-jp", "euc_jp"},
    };
    // The loop may run on after a match, because no real name in the list is itself an alias.
    for (const auto& [alias, real] : kAliases)
        if (lower == alias) lower = real;
    return lookup(lower, driverByteOf(lower));
}

void CodePage::decodeAppend(std::string_view bytes, std::string& out) const {
    if (!singleByte_) {
        // The first byte above 0x7F sends the whole value to ICU, not just the part from there on.
        // In pages such as Shift_JIS the second byte of a character can lie in the ASCII range, so
        // bytes cannot be judged one by one. Nothing has been appended by then, so no text is
        // doubled.
        for (char c : bytes)
            if (static_cast<uint8_t>(c) >= 0x80) return decodeMultiByte(bytes, out);
        out.append(bytes);
        return;
    }
    for (char c : bytes) {
        auto b = static_cast<uint8_t>(c);
        if (b < 0x80) {
            out += c;
        } else {
            const Utf8Char& e = decodeTable_[b];
            out.append(e.bytes, e.len);
        }
    }
}

std::string CodePage::decode(std::string_view bytes) const {
    std::string out;
    out.reserve(bytes.size());
    decodeAppend(bytes, out);
    return out;
}

// Appends to out and stops at the first character the page lacks or the first invalid UTF-8. What
// was converted before that stays in out, so a caller must discard it on false. badIndex is a byte
// offset into utf8 and is set only on failure.
bool CodePage::encode(std::string_view utf8, std::string& out, size_t* badIndex) const {
    if (!singleByte_) return encodeMultiByte(utf8, out, badIndex);
    size_t i = 0;
    while (i < utf8.size()) {
        auto b = static_cast<uint8_t>(utf8[i]);
        if (b < 0x80) {
            out += utf8[i++];
            continue;
        }
        uint32_t cp = 0;
        size_t n = nextUtf8(utf8, i, cp);
        const std::optional<uint8_t> byte = n ? encodeChar(cp) : std::nullopt;
        if (!byte) {
            if (badIndex) *badIndex = i;
            return false;
        }
        out += char(*byte);
        i += n;
    }
    return true;
}

// Writes at most width bytes but reads the text to its end, so a bad character past the cut still
// fails the call. Returns the bytes written: "abcde" with width 3 gives 3. The rest of out is not
// padded, and after a failure out may already hold the beginning.
std::optional<size_t> CodePage::encodeCut(std::string_view utf8, char* out, size_t width,
                                          size_t* badIndex) const {
    size_t i = 0, w = 0;
    while (i < utf8.size()) {
        auto b = static_cast<uint8_t>(utf8[i]);
        if (b < 0x80) {
            if (w < width) out[w++] = char(b);
            ++i;
            continue;
        }
        uint32_t cp = 0;
        size_t n = nextUtf8(utf8, i, cp);
        const std::optional<uint8_t> byte = n ? encodeChar(cp) : std::nullopt;
        if (!byte) {
            if (badIndex) *badIndex = i;
            return std::nullopt;
        }
        if (w < width) out[w++] = char(*byte);
        i += n;
    }
    return w;
}

void CodePage::decodeMultiByte(std::string_view bytes, std::string& out) const {
    // The substituting default is kept here, unlike in encodeMultiByte(), so damaged bytes become
    // replacement characters and reading a value does not fail.
    Converter c(icuName_);
    std::vector<UChar> u(bytes.size() * 2 + 4);
    UErrorCode st = U_ZERO_ERROR;
    int32_t n =
        ucnv_toUChars(c.cnv, u.data(), int32_t(u.size()), bytes.data(), int32_t(bytes.size()), &st);
    if (U_FAILURE(st)) {
        // Cannot happen with the substituting callback; keep the bytes visible anyway.
        for (char ch : bytes) appendUtf8(static_cast<uint8_t>(ch), out);
        return;
    }
    // Three bytes per UTF-16 unit are enough: a single unit needs at most three, and a surrogate
    // pair needs four for its two units.
    std::string s(size_t(n) * 3 + 4, '\0');
    int32_t len = 0;
    st = U_ZERO_ERROR;
    u_strToUTF8WithSub(s.data(), int32_t(s.size()), &len, u.data(), n, 0xFFFD, nullptr, &st);
    s.resize(size_t(len));
    out += s;
}

// Converts one character at a time so that the offset of a failing one is known. Each kind of
// failure leaves the loop with i still on that character, and the test after the loop turns this
// into the result. As in encode(), out keeps what came before.
bool CodePage::encodeMultiByte(std::string_view utf8, std::string& out, size_t* badIndex) const {
    Converter c(icuName_);
    c.stopOnErrors();
    size_t i = 0;
    while (i < utf8.size()) {
        uint32_t cp = 0;
        size_t n = nextUtf8(utf8, i, cp);
        if (n == 0) break;
        if (cp < 0x80) {
            out += char(cp);
            i += n;
            continue;
        }
        // Two units are needed for characters above U+FFFF, which UTF-16 writes as a surrogate
        // pair.
        UChar u[2];
        int32_t ulen = 0;
        UBool err = false;
        U16_APPEND(u, ulen, 2, cp, err);
        if (err) break;
        char buf[8];
        UErrorCode st = U_ZERO_ERROR;
        int32_t m = ucnv_fromUChars(c.cnv, buf, sizeof buf, u, ulen, &st);
        if (U_FAILURE(st) || m <= 0) break;
        out.append(buf, size_t(m));
        i += n;
    }
    if (i < utf8.size()) {
        if (badIndex) *badIndex = i;
        return false;
    }
    return true;
}

} // namespace wz::store
