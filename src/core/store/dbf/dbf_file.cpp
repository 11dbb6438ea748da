// Opening tables, and the whole-file changes (create, restructure/pack, zap). Those write a
// complete new file under a temporary name in the same directory, sync it and rename it over
// the old one: a crash or an error at any point leaves either the old or the new file.
#include "core/store/dbf/dbf_file.h"
#include "core/store/io/ascii.h"
#include "core/store/io/bytes.h"
#include "core/store/io/journal_fs.h"
#include "core/store/io/temp_files.h"
#include "core/store/store_error.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <unistd.h>

namespace wz::store {
namespace fs = std::filesystem;
namespace {

// Keeps the extension: "data/items.dbf" gives "items.dbf". Both record codecs built below are
// given this short form, while the errors thrown here carry the full path.
std::string tableName(const std::string& path) {
    return fs::path(path).filename().string();
}

// A file written beside the target and renamed over it; removed if never committed.
class TempFile {
public:
    explicit TempFile(const std::string& target) : target_(target), path_(tempPathFor(target)) {}
    // Runs during unwinding too, so the removal uses the error_code overload, which reports
    // failure instead of throwing. A file that was never created is no problem either.
    ~TempFile() {
        if (!committed_) {
            std::error_code ec;
            fs::remove(path_, ec);
        }
    }
    // A copy would have its own destructor and could delete the path while the first object still
    // needs it.
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    const std::string& path() const { return path_; }
    // Call this once the new file is complete, synced and closed; nothing here syncs the file's
    // own bytes. If the rename fails, the old table is untouched and the destructor removes the
    // temporary file.
    void commit() {
        std::error_code ec;
        fs::rename(path_, target_, ec);
        if (ec)
            throw StoreError(ErrorCode::Io, target_, "cannot replace the file: " + ec.message());
        // Set before the directory sync: from here the temporary name no longer exists, so an
        // error in that sync must not lead to a removal.
        committed_ = true;
        // The new name must survive a power loss as well as the bytes behind it.
        journal_fs::syncDirectory(fs::absolute(target_).parent_path().string());
    }

private:
    std::string target_, path_;
    bool committed_ = false;
};

// The limit of 10 leaves room for the terminating zero in the 11-byte name slot of a field
// descriptor. The casts matter because the ctype functions are undefined for negative char values.
bool validName(const std::string& n) {
    if (n.empty() || n.size() > 10 || !std::isalpha(static_cast<unsigned char>(n[0]))) return false;
    for (char c : n)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
    return true;
}

// Checks specs and turns them into field definitions. Memo fields are accepted only where a
// restructure keeps an existing one (allowMemo).
std::vector<FieldDef> fieldsFromSpecs(const std::vector<FieldSpec>& specs, const std::string& file,
                                      bool allowMemo) {
    // Builds the exception without throwing it, so each check below reads as a plain throw.
    auto usage = [&](const std::string& msg) { return StoreError(ErrorCode::Usage, file, msg); };
    if (specs.empty()) throw usage("a table needs at least one field");
    if (specs.size() > 255) throw usage("too many fields");
    std::vector<FieldDef> out;
    // Starts at 1 for the deletion flag byte that precedes the fields in a record.
    int total = 1;
    for (const auto& s : specs) {
        if (!validName(s.name))
            throw usage("field name \"" + s.name +
                        "\" is not 1 to 10 letters, digits or '_' starting with a letter");
        FieldDef f;
        // Stored in upper case before the duplicate check, so "Price" and "PRICE" in one list
        // count as the same field.
        f.name = asciiUpper(s.name);
        for (const auto& o : out)
            if (o.name == f.name) throw usage("field " + f.name + " is defined twice");
        f.type = char(std::toupper(static_cast<unsigned char>(s.type)));
        f.length = s.length;
        f.decimals = s.decimals;
        std::string label = "field " + f.name + ": ";
        switch (f.type) {
        case 'C':
            if (f.length < 1 || f.length > 254) throw usage(label + "width must be 1 to 254");
            if (f.decimals != 0) throw usage(label + "text has no decimals");
            break;
        case 'N':
        case 'F':
            if (f.length < 1 || f.length > 20) throw usage(label + "width must be 1 to 20");
            // The point and one digit before it take two places: width 5 allows up to 3 decimals
            // ("1.234"), and width 2 allows none. With no decimals that test is skipped, so width
            // 1 is still accepted.
            if (f.decimals < 0 || f.decimals > 15 || (f.decimals > 0 && f.decimals > f.length - 2))
                throw usage(label + "decimals must leave room for the point and a digit");
            break;
        case 'D':
            // A length of 0 means the caller left the width open; it becomes 8 here, and likewise
            // 1 for a logical. Decimals given for these types are dropped without an error.
            if (f.length != 0 && f.length != 8) throw usage(label + "dates are 8 wide");
            f.length = 8;
            f.decimals = 0;
            break;
        case 'L':
            if (f.length != 0 && f.length != 1) throw usage(label + "logicals are 1 wide");
            f.length = 1;
            f.decimals = 0;
            break;
        case 'M':
            if (!allowMemo) throw usage(label + "memo fields cannot be created");
            // Both widths of memo reference pass here; writeRestructuredDbf() then insists that a
            // kept memo field has the same width as before.
            if (f.length != 10 && f.length != 4) throw usage(label + "memo width must be 10");
            break;
        default:
            throw usage(label + "type " + std::string(1, s.type) + " cannot be created");
        }
        total += f.length;
        out.push_back(std::move(f));
    }
    if (total > 0xFFFF) throw usage("the record would be longer than 65535 bytes");
    return out;
}

} // namespace

// Tries the exact spelling first, which saves reading the directory. Otherwise it returns the
// first regular file whose name matches without regard to ASCII case; if several do, the
// directory's order decides. An empty dir means the current one, and an empty result means nothing
// was found.
std::string findFileNoCase(const std::string& dir, const std::string& name) {
    std::error_code ec;
    fs::path exact = fs::path(dir.empty() ? "." : dir) / name;
    if (fs::is_regular_file(exact, ec)) return exact.string();
    std::string want = asciiLower(name);
    for (fs::directory_iterator it(dir.empty() ? "." : dir, ec), end; !ec && it != end;
         it.increment(ec)) {
        if (asciiLower(it->path().filename().string()) == want && it->is_regular_file(ec))
            return it->path().string();
    }
    return {};
}

// The order matters: the header names the code page, the code page decodes the field names, and
// only then is the codec built from that header. A code page passed by the caller takes precedence
// over the header's driver byte.
std::unique_ptr<DbfFile> DbfFile::open(const std::string& path, OpenMode mode,
                                       const CodePage* codePage) {
    std::unique_ptr<DbfFile> t(new DbfFile());
    t->file_ = openFile(path, mode);
    t->header_ = readDbfHeader(*t->file_);
    const CodePage& cp = codePage ? *codePage : CodePage::forDriverByte(t->header_.languageDriver);
    for (auto& f : t->header_.fields) f.name = cp.decode(f.name);
    t->codec_ = std::make_unique<RecordCodec>(t->header_, cp, tableName(path));
    if (t->header_.hasMemo()) {
        fs::path p(path);
        std::string dir = p.parent_path().string();
        std::string stem = p.stem().string();
        // When both files lie beside the table, .fpt wins because it is tried first.
        for (const char* ext : {".fpt", ".dbt"}) {
            std::string found = findFileNoCase(dir, stem + ext);
            if (found.empty()) continue;
            t->memoPath_ = found;
            t->memo_ = MemoFile::open(found, t->header_.version);
            break;
        }
        // The table keeps ownership of the memo file and the codec gets a plain pointer. It is
        // null when the header calls for a memo but no file was found; opening the table does not
        // fail for that.
        t->codec_->setMemo(t->memo_.get());
    }
    return t;
}

// Rereads just the four little-endian count bytes at offset 4. readRecords() checks against this
// stored count, so records added to the file since opening can be read only after this call.
uint32_t DbfFile::refreshRecordCount() {
    uint8_t buf[4];
    readExact(*file_, 4, buf, "table header");
    header_.recordCount = le::get32(buf);
    return header_.recordCount;
}

void DbfFile::readRecord(uint32_t recno, uint8_t* out) const {
    readRecords(recno, 1, out);
}

// Record numbers start at 1, and out must have room for count times recordLength bytes. A count of
// 0 returns before the range check, whatever firstRecno is.
void DbfFile::readRecords(uint32_t firstRecno, uint32_t count, uint8_t* out) const {
    if (count == 0) return;
    // Summed in 64 bits because 32 would wrap: record 4294967295 with a count of 2 would end at 0
    // and pass the check.
    if (firstRecno < 1 || uint64_t(firstRecno) + count - 1 > header_.recordCount)
        throw StoreError(ErrorCode::Usage, path(),
                         "records " + std::to_string(firstRecno) + ".." +
                             std::to_string(uint64_t(firstRecno) + count - 1) +
                             " do not exist (the table has " + std::to_string(header_.recordCount) +
                             ")");
    size_t len = size_t(count) * header_.recordLength;
    size_t got = file_->readAt(recordOffset(firstRecno), std::span<uint8_t>(out, len));
    // A short read means the header promises more records than the file holds. With 100-byte
    // records, a read from record 5 that yields 250 bytes stops inside record 7.
    if (got != len)
        throw StoreError(ErrorCode::BadHeader, path(),
                         "file ends inside record " +
                             std::to_string(firstRecno + got / header_.recordLength));
}

// The result has the form rewriteDbf() takes, so a caller can edit this list and pass it back.
// System fields are left out.
std::vector<FieldSpec> fieldSpecs(const DbfHeader& h) {
    std::vector<FieldSpec> out;
    for (const auto& f : h.fields)
        if (!f.system) out.push_back({f.name, f.type, f.length, f.decimals});
    return out;
}

// The specs are checked and the header is encoded before the temporary file exists, so a bad field
// list touches nothing on disk.
void createDbf(const std::string& path, const std::vector<FieldSpec>& specs,
               const CodePage& codePage) {
    DbfHeader h;
    h.version = 0x03;
    h.lastUpdate = Date::today();
    h.languageDriver = codePage.driverByte();
    h.fields = fieldsFromSpecs(specs, path, false);
    layoutDbfHeader(h);
    std::vector<uint8_t> bytes = encodeDbfHeader(h);
    // The end-of-file mark directly follows the header, as the table has no records yet.
    bytes.push_back(0x1A);
    TempFile tmp(path);
    {
        // The inner block closes the file before commit() renames it.
        auto out = openFile(tmp.path(), OpenMode::CreateReadWrite);
        out->writeAt(0, bytes);
        out->sync();
    }
    tmp.commit();
}

namespace {

// Pack and zap: the header as the file has it (only the count, the date and a corrected
// record length change) and the records kept, byte for byte.
void writeFiltered(const std::string& path, const std::string& outPath, bool keepLive) {
    auto src = DbfFile::open(path, OpenMode::ReadOnly);
    DbfHeader h = src->header();
    // Copied at its full stored length, so whatever the header holds beyond the fields we parse is
    // kept, and the records start at the same offset as before.
    std::vector<uint8_t> header(h.headerLength);
    readExact(src->file(), 0, header, "table header");
    auto out = openFile(outPath, OpenMode::CreateReadWrite);
    const size_t len = h.recordLength;
    // For a zap the loop below does not run at all, which leaves kept at 0 and the end mark right
    // behind the header.
    const uint32_t total = keepLive ? h.recordCount : 0;
    // Reads about 1 MiB at a time: 100-byte records give 10485 per chunk. The lower bound of 1
    // keeps the loop advancing.
    const uint32_t chunk = std::max<uint32_t>(1, uint32_t(1u << 20) / uint32_t(len));
    std::vector<uint8_t> in(size_t(chunk) * len);
    uint64_t at = header.size();
    uint32_t kept = 0;
    for (uint32_t first = 1; first <= total; first += chunk) {
        const uint32_t n = std::min(chunk, total - first + 1);
        src->readRecords(first, n, in.data());
        // Live records move down over the deleted ones, in place.
        size_t w = 0;
        for (uint32_t k = 0; k < n; ++k) {
            const uint8_t* rec = in.data() + size_t(k) * len;
            if (RecordCodec::isDeleted(rec)) continue;
            // w never passes the record being read, so no unread record is overwritten. With
            // 100-byte records and the second one deleted, the third moves from offset 200 to 100.
            if (w != size_t(k) * len) std::memmove(in.data() + w, rec, len);
            w += len;
            ++kept;
        }
        out->writeAt(at, std::span<const uint8_t>(in.data(), w));
        at += w;
    }
    h.recordCount = kept;
    h.lastUpdate = Date::today();
    uint8_t prefix[32];
    encodeHeaderPrefix(h, prefix);
    // Bytes 1 to 11 hold the date, record count, header length and record length. Byte 0 (the
    // version) and everything from byte 12 on stay as read from the file.
    std::memcpy(header.data() + 1, prefix + 1, 11);
    // Written after the records because the count is known only now.
    out->writeAt(0, header);
    const uint8_t eof = 0x1A;
    out->writeAt(at, std::span<const uint8_t>(&eof, 1));
    out->sync();
}

// Zero bytes count as blank just like spaces, and so does an empty text.
bool blankText(std::string_view raw) {
    for (char c : raw)
        if (c != ' ' && c != '\0') return false;
    return true;
}

} // namespace

void writePackedDbf(const std::string& path, const std::string& outPath) {
    writeFiltered(path, outPath, true);
}

void writeZappedDbf(const std::string& path, const std::string& outPath) {
    writeFiltered(path, outPath, false);
}

void rewriteDbf(const std::string& path, const std::vector<FieldSpec>& newFields,
                bool dropDeleted) {
    // Declared before the rewrite starts, so a half-written file is removed when the rewrite
    // throws.
    TempFile tmp(path);
    writeRestructuredDbf(path, tmp.path(), newFields, dropDeleted);
    tmp.commit();
}

void zapDbf(const std::string& path) {
    TempFile tmp(path);
    writeZappedDbf(path, tmp.path());
    tmp.commit();
}

// Fields are matched by name: a renamed field therefore starts blank, and an old field missing
// from newFields is dropped with its data. On an exception outPath may be left incomplete;
// rewriteDbf() covers that with its TempFile.
void writeRestructuredDbf(const std::string& path, const std::string& outPath,
                          const std::vector<FieldSpec>& newFields, bool dropDeleted) {
    auto src = DbfFile::open(path, OpenMode::ReadOnly);
    const DbfHeader& old = src->header();
    const std::string name = tableName(path);
    if (old.nullFlagsField >= 0)
        throw StoreError(ErrorCode::Usage, path,
                         "tables with null flags (_NullFlags) cannot be restructured");
    DbfHeader h;
    h.version = old.version;
    h.lastUpdate = Date::today();
    // The same driver byte and code page are used on both sides, which is why text can be copied
    // below as bytes without decoding it.
    h.languageDriver = old.languageDriver;
    h.tableFlags = old.tableFlags;
    h.fields = fieldsFromSpecs(newFields, path, old.hasMemo());
    layoutDbfHeader(h);
    RecordCodec dst(h, src->codec().codePage(), name);

    // How each new field gets its value: from which old field, and whether bytes can be
    // copied as they are (same type; text is padded or checked for what a cut would lose).
    struct Map {
        // Stays -1 for a field the old table does not have; the copy loop skips it and the blank
        // record's content remains.
        int from = -1;
        bool numeric = false;
    };
    std::vector<Map> map(h.fields.size());
    for (size_t i = 0; i < h.fields.size(); ++i) {
        const FieldDef& nf = h.fields[i];
        int j = old.fieldIndex(nf.name);
        if (j < 0) continue;
        const FieldDef& of = old.fields[size_t(j)];
        // N and F convert into each other freely; for the other types old and new must be equal.
        bool num = (nf.type == 'N' || nf.type == 'F') && (of.type == 'N' || of.type == 'F');
        if (of.type != nf.type && !num)
            throw StoreError(ErrorCode::Usage, path,
                             "field " + nf.name + " cannot change from type " +
                                 std::string(1, of.type) + " to " + std::string(1, nf.type));
        // Memo references are copied as raw bytes, so a different width would cut or pad them.
        if (nf.type == 'M' && of.length != nf.length)
            throw StoreError(ErrorCode::Usage, path,
                             "field " + nf.name + ": memo width cannot change");
        map[i] = {j, num};
    }

    auto outFile = openFile(outPath, OpenMode::CreateReadWrite);
    std::vector<uint8_t> header = encodeDbfHeader(h);
    uint64_t out = header.size();
    const uint32_t total = old.recordCount;
    const uint32_t chunk =
        std::max<uint32_t>(1, uint32_t(1u << 20) / std::max<uint32_t>(1, old.recordLength));
    std::vector<uint8_t> in(size_t(chunk) * old.recordLength);
    // Each new record starts as a copy of this one, so new fields and the unused part of widened
    // ones are already blank.
    std::vector<uint8_t> blank = dst.blankRecord();
    std::vector<uint8_t> buf;
    uint32_t kept = 0;
    for (uint32_t first = 1; first <= total; first += chunk) {
        uint32_t n = std::min(chunk, total - first + 1);
        src->readRecords(first, n, in.data());
        buf.clear();
        for (uint32_t k = 0; k < n; ++k) {
            const uint8_t* rec = in.data() + size_t(k) * old.recordLength;
            bool deleted = RecordCodec::isDeleted(rec);
            if (deleted && dropDeleted) continue;
            size_t at = buf.size();
            buf.insert(buf.end(), blank.begin(), blank.end());
            // Taken after the insert, which may move the buffer; the pointer is good only until
            // the next record is added.
            uint8_t* nr = buf.data() + at;
            // The deletion flag comes along, so deleted records that are kept remain deleted.
            nr[0] = rec[0];
            for (size_t i = 0; i < h.fields.size(); ++i) {
                if (map[i].from < 0) continue;
                const FieldDef& nf = h.fields[i];
                if (map[i].numeric) {
                    // The stored text is kept: a blank number stays blank, and one that only
                    // gains width keeps its digits, right-aligned.
                    const FieldDef& of = old.fields[size_t(map[i].from)];
                    std::string_view r = src->codec().raw(rec, map[i].from);
                    // Example: "12.50" going from width 5 to width 8 with 2 decimals is copied 3
                    // bytes into the new field, behind the blanks already there. At equal width
                    // the shift is 0.
                    if (of.decimals == nf.decimals && nf.length >= of.length) {
                        std::memcpy(nr + nf.offset + (nf.length - of.length), r.data(), r.size());
                        continue;
                    }
                    // Skipped before parsing, so an empty number stays empty in the new format
                    // too.
                    if (blankText(r)) continue;
                    // A changed number of decimals or a smaller width needs the value parsed and
                    // written anew. Errors from set() are thrown again with the same code plus the
                    // record number, so the user can find the row.
                    Value v = src->codec().get(rec, map[i].from, first + k);
                    try {
                        dst.set(nr, int(i), v);
                    } catch (const StoreError& e) {
                        throw StoreError(e.code(), path,
                                         "record " + std::to_string(first + k) + ": " + e.what());
                    }
                    continue;
                }
                std::string_view r = src->codec().raw(rec, map[i].from);
                // Going from width 6 to 4, "Brno" with two trailing blanks passes, while "Prague"
                // stops the whole rewrite instead of losing "ue".
                if (r.size() > size_t(nf.length)) {
                    // Narrowed: what falls off must be padding only.
                    for (size_t c = size_t(nf.length); c < r.size(); ++c)
                        if (r[c] != ' ' && r[c] != '\0')
                            throw StoreError(ErrorCode::ValueTooWide, path,
                                             "record " + std::to_string(first + k) + ", field " +
                                                 nf.name +
                                                 ": the value does not "
                                                 "fit width " +
                                                 std::to_string(nf.length));
                    r = r.substr(0, size_t(nf.length));
                }
                std::memcpy(nr + nf.offset, r.data(), r.size());
            }
            ++kept;
        }
        outFile->writeAt(out, buf);
        out += buf.size();
    }
    h.recordCount = kept;
    uint8_t prefix[32];
    encodeHeaderPrefix(h, prefix);
    // The header was encoded before the copying, when its length was needed but the count was not
    // known. The fixed 32-byte part is now replaced; the field descriptors behind it stay.
    std::copy(prefix, prefix + 32, header.begin());
    outFile->writeAt(0, header);
    const uint8_t eof = 0x1A;
    outFile->writeAt(out, std::span<const uint8_t>(&eof, 1));
    // Must come before the caller's rename, or a power loss could leave the new name pointing at
    // bytes that never reached the disk.
    outFile->sync();
}

} // namespace wz::store
