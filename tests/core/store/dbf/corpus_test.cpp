// Our reader against Debian's python3-dbfread over the shared corpus of public tables: where
// dbfread reads a table, our dump must give the same values; where it fails, we must either
// read the table or refuse it with a StoreError, never crash.
#include "json_mini.h"
#include "test_support.h"

#include "core/store/dbf/dbf_dump.h"
#include "core/store/dbf/dbf_file.h"
#include "core/store/store_error.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace wz::store {
namespace {

namespace fs = std::filesystem;
using test::Json;
using test::JsonReader;

// Tables where dbfread's answer is wrong and ours differs on purpose.
const std::map<std::string, std::string> kKnownDifferences = {
    // The header's record length is one byte short of the fields; dbfread steps live
    // records by the fields and deleted ones by the header, and so reads shifted text.
    {"tmontaigu_dbase-rs/tests/data/stations_with_deleted.dbf", "record length one short"},
    // Memo blocks point past the end of the memo file (1-byte .DBT, "pointer error"):
    // dbfread returns empty text, we refuse the value.
    // The header counts fewer records than the file holds; dbfread reads on to the end of
    // the file, we keep to the count.
    {"LindsayBradford_go-dbf/testdata/lessThanActualRecords.dbf", "records beyond the count"},
    {"lais-huol_dbf_reader/tests/data/dbase3_invalid_last_update.dbf", "records beyond the count"},
    // Truncated copies of sids.dbf and storm.dbf: the header counts 100 records, the file
    // holds far fewer. We refuse them.
    {"albfernandez_javadbf/src/test/resources/dbc-files/sids.dbc", "truncated"},
    {"albfernandez_javadbf/src/test/resources/dbc-files/storm.dbc", "truncated"},
    {"DANS-KNAW_dans-dbf-lib/src/test/resources/dbase3plus/fileExceptions/MEMEMPTY.DBF",
     "memo block outside the memo file"},
    {"DANS-KNAW_dans-dbf-lib/src/test/resources/dbase3plus/fileExceptions/PNTRERR.DBF",
     "memo block outside the memo file"},
    // A numeric field of width 0: dbfread reads it as null, we refuse the descriptor.
    {"eXavera_NDbfReader/NDbfReader.Tests/Samples/ZeroSizeColumn.dbf", "field of width 0"},
};

struct Dump {
    std::string error; // empty when read
    std::vector<std::string> lines;
};

Dump dumpOurs(const std::string& path, const CodePage* cp) {
    Dump d;
    try {
        auto t = DbfFile::open(path, OpenMode::ReadOnly, cp);
        d.lines.push_back(dumpHeaderJson(t->header(), t->codec().codePage()));
        std::vector<uint8_t> rec(t->header().recordLength);
        for (uint32_t r = 1; r <= t->header().recordCount; ++r) {
            t->readRecord(r, rec.data());
            d.lines.push_back(dumpRecordJson(*t, rec.data(), r));
        }
    } catch (const StoreError& e) {
        d.error = e.what();
    }
    return d;
}

struct Reference {
    bool ok = false;
    std::string error;
    std::vector<std::string> lines;
};

std::map<std::string, Reference> runReference(const std::vector<std::string>& tables,
                                              const std::string& outFile) {
    std::string cmd = "/usr/bin/python3 '" + std::string(WZ_SOURCE_DIR) +
                      "/tests/core/store/dbf/dbfread_reference.py'";
    for (const auto& t : tables) cmd += " '" + t + "'";
    cmd += " > '" + outFile + "'";
    int rc = std::system(cmd.c_str());
    EXPECT_EQ(rc, 0) << cmd;
    std::map<std::string, Reference> out;
    std::ifstream in(outFile);
    std::string line;
    Reference* cur = nullptr;
    while (std::getline(in, line)) {
        Json j = JsonReader::parse(line);
        if (const Json* table = j.find("table")) {
            cur = &out[table->str];
            cur->ok = j.at("ok").b;
            if (!cur->ok) cur->error = j.at("error").str;
            continue;
        }
        if (cur) cur->lines.push_back(line);
    }
    return out;
}

std::vector<std::string> corpusTables(const std::string& root) {
    std::vector<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        if (!e.is_regular_file()) continue;
        std::string ext = e.path().extension().string();
        for (auto& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
        if (ext == ".dbf" || ext == ".dbc") out.push_back(e.path().string());
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Our N/F text the way dbfread reads it: '*' padding stripped, ',' as the point.
std::optional<double> numberOfText(std::string s) {
    while (!s.empty() && s.front() == '*') s.erase(s.begin());
    while (!s.empty() && s.back() == '*') s.pop_back();
    if (s.empty()) return std::nullopt;
    for (auto& c : s)
        if (c == ',') c = '.';
    return std::stod(s);
}

// Compares one value; returns a description of the difference or "".
std::string compareValue(char type, const Json& ours, const Json& ref) {
    auto show = [](const Json& j) {
        switch (j.kind) {
        case Json::Kind::Null:
            return std::string("null");
        case Json::Kind::Bool:
            return std::string(j.b ? "true" : "false");
        case Json::Kind::Number:
            return j.str;
        case Json::Kind::String:
            return "\"" + j.str + "\"";
        default:
            return std::string("?");
        }
    };
    std::string diff = "ours " + show(ours) + ", dbfread " + show(ref);
    if (type == 'V' && ref.kind == Json::Kind::String && ours.kind == Json::Kind::String) {
        // dbfread reads a varchar's whole width, padding and length byte included.
        std::string r = ref.str;
        while (!r.empty() && static_cast<uint8_t>(r.back()) <= ' ') r.pop_back();
        return r == ours.str ? "" : diff;
    }
    if (type == 'N' || type == 'F') {
        if (ours.kind == Json::Kind::Null) return ref.kind == Json::Kind::Null ? "" : diff;
        auto n = numberOfText(ours.str);
        if (!n) return ref.kind == Json::Kind::Null ? "" : diff;
        return (ref.kind == Json::Kind::Number && ref.num == *n) ? "" : diff;
    }
    if (ours.kind != ref.kind) return diff;
    switch (ours.kind) {
    case Json::Kind::Number:
        return (ours.num == ref.num || (std::isnan(ours.num) && std::isnan(ref.num))) ? "" : diff;
    case Json::Kind::String:
        return ours.str == ref.str ? "" : diff;
    case Json::Kind::Bool:
        return ours.b == ref.b ? "" : diff;
    default:
        return "";
    }
}

// Every difference between our dump and the reference's, as readable lines.
std::vector<std::string> compareDumps(const Dump& ours, const Reference& ref) {
    std::vector<std::string> diffs;
    Json oh = JsonReader::parse(ours.lines.at(0));
    Json rh = JsonReader::parse(ref.lines.at(0));
    const auto& of = oh.at("fields").items;
    const auto& rf = rh.at("fields").items;
    if (oh.at("version").num != rh.at("version").num) diffs.push_back("version differs");
    if (of.size() != rf.size()) {
        diffs.push_back("field count " + std::to_string(of.size()) + " vs " +
                        std::to_string(rf.size()));
        return diffs;
    }
    std::vector<char> types;
    for (size_t i = 0; i < of.size(); ++i) {
        for (const char* k : {"name", "type"})
            if (of[i].at(k).str != rf[i].at(k).str)
                diffs.push_back(std::string("field ") + std::to_string(i + 1) + " " + k + ": " +
                                of[i].at(k).str + " vs " + rf[i].at(k).str);
        for (const char* k : {"len", "dec"})
            if (of[i].at(k).num != rf[i].at(k).num)
                diffs.push_back(std::string("field ") + of[i].at("name").str + " " + k);
        types.push_back(of[i].at("type").str.at(0));
    }
    std::map<int, Json> oursByRecno;
    for (size_t i = 1; i < ours.lines.size(); ++i) {
        Json r = JsonReader::parse(ours.lines[i]);
        oursByRecno[int(r.at("recno").num)] = std::move(r);
    }
    for (size_t i = 1; i < ref.lines.size() && diffs.size() < 20; ++i) {
        Json r = JsonReader::parse(ref.lines[i]);
        int recno = int(r.at("recno").num);
        auto it = oursByRecno.find(recno);
        if (it == oursByRecno.end()) {
            diffs.push_back("record " + std::to_string(recno) + " missing in ours");
            continue;
        }
        const Json& o = it->second;
        if (o.at("deleted").b != r.at("deleted").b)
            diffs.push_back("record " + std::to_string(recno) + " deleted mark");
        const Json& ov = o.at("values");
        const Json& rv = r.at("values");
        for (size_t k = 0; k < ov.values.size() && k < rv.values.size(); ++k) {
            std::string d = compareValue(types[k], ov.values[k], rv.values[k]);
            if (!d.empty())
                diffs.push_back("record " + std::to_string(recno) + " field " + ov.keys[k] + ": " +
                                d);
        }
    }
    return diffs;
}

TEST(DbfCorpus, MatchesDbfreadOrFailsCleanly) {
    const std::string root = test::testData("dbf-corpus");
    if (!fs::exists(root)) GTEST_SKIP() << "no corpus at " << root;
    auto tables = corpusTables(root);
    ASSERT_GT(tables.size(), 200u);
    test::TempDir tmp;
    auto refs = runReference(tables, tmp.file("reference.jsonl"));
    int compared = 0, refused = 0;
    for (const auto& path : tables) {
        std::string rel = fs::relative(path, root).string();
        SCOPED_TRACE(rel);
        const Reference& ref = refs[path];
        Dump ours = dumpOurs(path, nullptr);
        if (!ref.ok || kKnownDifferences.count(rel)) {
            // Reaching here without a crash or a foreign exception is the check.
            if (!ours.error.empty()) ++refused;
            continue;
        }
        if (ref.lines.empty()) {
            ADD_FAILURE() << "no header line from the reference";
            continue;
        }
        if (ours.error.empty()) {
            // The reference may have had to pick another code page (a .cpg file, an override
            // or latin-1 where the header's code page fails); read ours with the same one.
            Json rh = JsonReader::parse(ref.lines[0]);
            Json oh = JsonReader::parse(ours.lines[0]);
            if (rh.at("codepage").str != oh.at("codepage").str) {
                const CodePage* cp = CodePage::forName(rh.at("codepage").str);
                if (cp) ours = dumpOurs(path, cp);
            }
        }
        if (!ours.error.empty()) {
            ADD_FAILURE() << "dbfread reads this table, we say: " << ours.error;
            continue;
        }
        auto diffs = compareDumps(ours, ref);
        std::string all;
        for (const auto& d : diffs) all += "\n  " + d;
        EXPECT_TRUE(diffs.empty()) << all;
        ++compared;
    }
    EXPECT_GT(compared, 200);
    std::printf("compared %d tables with dbfread, refused %d\n", compared, refused);
}

} // namespace
} // namespace wz::store
