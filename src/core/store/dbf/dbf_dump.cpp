/*
 * Builds the JSON text of a table header or of one record by hand, as a returned string without a
 * line end. Both builders skip system fields and send text through one escaping helper. A record
 * is walked field by field through the table's codec: number fields are copied from their stored
 * text, the others are decoded to a Value, and the field's type letter then picks the variant
 * alternative to print. The two have to agree, since std::get throws on a mismatch.
 */
#include "core/store/dbf/dbf_dump.h"

#include "core/store/store_error.h"

#include <charconv>
#include <cstdio>

namespace wz::store {
namespace {

// Returns a view into s, so the text behind s must outlive the result. Blanks and NULs at the end
// are dropped in both modes; with leading set, "  12.5 " gives "12.5", without it the indent
// stays.
std::string_view trimmed(std::string_view s, bool leading) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.remove_suffix(1);
    if (leading)
        while (!s.empty() && (s.front() == ' ' || s.front() == '\0')) s.remove_prefix(1);
    return s;
}

// For an infinity d - d is NaN, which compares unequal to 0, so the second test catches what d !=
// d does not.
void appendDouble(std::string& out, double d) {
    if (d != d || d - d != 0) { // NaN and infinities are not JSON
        out += "null";
        return;
    }
    char buf[32];
    // to_chars writes the shortest text that reads back as the same double, with a point in any
    // locale. It adds no NUL, so the length comes from r.ptr.
    auto r = std::to_chars(buf, buf + sizeof buf, d);
    out.append(buf, size_t(r.ptr - buf));
}

} // namespace

void appendJsonString(std::string& out, std::string_view s) {
    out += '"';
    for (char c : s) {
        // Where char is signed, a UTF-8 byte such as 0xC3 is negative and would pass for a control
        // character below; the unsigned copy keeps it as text.
        auto b = static_cast<uint8_t>(c);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (b < 0x20 || b == 0x7F) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", b);
                out += buf;
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

std::string dumpHeaderJson(const DbfHeader& h, const CodePage& cp) {
    std::string out = "{\"version\":" + std::to_string(h.version) + ",\"codepage\":";
    appendJsonString(out, cp.name());
    out += ",\"fields\":[";
    bool first = true;
    for (const auto& f : h.fields) {
        if (f.system) continue;
        if (!first) out += ',';
        first = false;
        out += "{\"name\":";
        appendJsonString(out, f.name);
        out += ",\"type\":";
        appendJsonString(out, std::string(1, f.type));
        out +=
            ",\"len\":" + std::to_string(f.length) + ",\"dec\":" + std::to_string(f.decimals) + "}";
    }
    out += "]}";
    return out;
}

std::string dumpRecordJson(const DbfFile& table, const uint8_t* rec, uint32_t recno,
                           std::vector<std::string>* badValues) {
    const RecordCodec& codec = table.codec();
    const DbfHeader& h = codec.header();
    std::string out = "{\"recno\":" + std::to_string(recno) +
                      ",\"deleted\":" + (RecordCodec::isDeleted(rec) ? "true" : "false") +
                      ",\"values\":{";
    bool first = true;
    // i counts system fields too, because the codec addresses fields by their position in the full
    // list.
    for (size_t i = 0; i < h.fields.size(); ++i) {
        const FieldDef& f = h.fields[i];
        if (f.system) continue;
        if (!first) out += ',';
        first = false;
        appendJsonString(out, f.name);
        out += ':';
        int fi = int(i);
        // Numbers keep their stored digits, so "1.50" does not become 1.5. One flagged null goes
        // on to codec.get() instead.
        if ((f.type == 'N' || f.type == 'F') && !codec.isNullFlagged(rec, fi)) {
            appendJsonString(out, trimmed(codec.raw(rec, fi), true));
            continue;
        }
        Value v;
        try {
            v = codec.get(rec, fi, recno);
        } catch (const StoreError& e) {
            // Only a value that does not parse is tolerated, and only if the caller collects such
            // cases; other errors still end the dump of this record.
            if (!badValues || e.code() != ErrorCode::BadValue) throw;
            // Bytes of an unknown meaning: what is not ASCII is shown as '?'.
            std::string raw(trimmed(codec.raw(rec, fi), true));
            for (char& c : raw)
                if (static_cast<unsigned char>(c) >= 0x80 || static_cast<unsigned char>(c) < 0x20)
                    c = '?';
            badValues->push_back("record " + std::to_string(recno) + " field " + f.name + ": \"" +
                                 raw + "\" does not parse, given as it is stored");
            appendJsonString(out, raw);
            continue;
        }
        if (isNull(v)) {
            out += "null";
            continue;
        }
        switch (f.type) {
        case 'C':
        case 'V':
        case 'M':
            appendJsonString(out, trimmed(std::get<std::string>(v), false));
            break;
        case 'D': {
            Date d = std::get<Date>(v);
            appendJsonString(out, d.empty() ? std::string() : std::to_string(d.ymd));
            break;
        }
        case 'L':
            out += std::get<bool>(v) ? "true" : "false";
            break;
        case 'I':
        case '+':
            out += std::to_string(std::get<int64_t>(v));
            break;
        case 'Y':
            out += std::get<Decimal>(v).toString();
            break;
        case 'B':
        case 'O':
            if (const auto* d = std::get_if<double>(&v))
                appendDouble(out, *d);
            else
                out += "null";
            break;
        case 'T':
        case '@': {
            const DateTime& t = std::get<DateTime>(v);
            if (t.date.empty()) {
                out += "null";
                break;
            }
            // Fractions of a second are cut off: 45296789 ms gives s = 45296, printed as 123456
            // (12 h, 754 % 60 = 34 min, 56 s).
            int s = t.msec / 1000;
            char buf[32];
            std::snprintf(buf, sizeof buf, "%08d%02d%02d%02d", t.date.ymd, s / 3600, s / 60 % 60,
                          s % 60);
            appendJsonString(out, buf);
            break;
        }
        default:
            out += "null"; // binary memos
        }
    }
    out += "}}";
    return out;
}

} // namespace wz::store
