#pragma once
// Tiny installations for start-up tests: a main directory with DATA and organisation
// directories whose tables are made from the schema, and layouts of older installations made
// by taking fields away or narrowing them.
#include "core/rules/crypt.h"
#include "core/rules/date.h"
#include "core/schema/schema.h"
#include "core/store/session.h"
#include "support/installation.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace wz::core::test_support {

namespace fs = std::filesystem;

struct Layout {
    std::vector<std::string> without;               // fields left out
    std::vector<std::pair<std::string, int>> width; // fields with another width
    bool noTags = false;
    std::vector<store::idx::TagDef> tags; // instead of the schema's, when not empty
};

inline Layout without(std::vector<std::string> fields) {
    Layout l;
    l.without = std::move(fields);
    return l;
}

inline std::vector<store::FieldSpec> specsOf(const TableDefn& defn, const Layout& layout) {
    std::vector<store::FieldSpec> out;
    for (const store::FieldSpec& f : fieldSpecs(defn)) {
        if (std::find(layout.without.begin(), layout.without.end(), f.name) != layout.without.end())
            continue;
        store::FieldSpec g = f;
        for (const auto& [name, w] : layout.width)
            if (name == f.name) g.length = w;
        out.push_back(g);
    }
    return out;
}

inline void makeTable(const fs::path& dir, std::string_view name, const Layout& layout = {},
                      const TableDefn* defn = nullptr) {
    const TableDefn& d = defn ? *defn : tableDefn(name);
    fs::create_directories(dir);
    std::vector<store::idx::TagDef> tags = layout.noTags         ? std::vector<store::idx::TagDef>{}
                                           : layout.tags.empty() ? d.tags
                                                                 : layout.tags;
    store::Session::createTable((dir / (std::string(name) + ".dbf")).string(), specsOf(d, layout),
                                tags);
}

// Appends one record with the given text (or date "D:yyyymmdd") values.
inline void appendRecord(const fs::path& table,
                         const std::vector<std::pair<std::string, std::string>>& values,
                         bool deleted = false) {
    TableFiller f(table.string());
    f.row();
    for (const auto& [name, value] : values) {
        if (value.starts_with("D:"))
            f.date(name, std::stoi(value.substr(2)));
        else
            f.set(name, value);
    }
    if (deleted) f.deleted();
    f.finish();
}

class Installation {
public:
    test::InstallationBuilder build;
    test::TempDir& tmp = build.tmp;
    fs::path main = tmp.path();

    fs::path data() const { return main / "DATA"; }
    fs::path org(std::string_view code) const { return main / ("D" + std::string(code)); }

    // DATA with the fund master and the xtbforg template.
    void addData(const Layout& oep = {}) {
        makeTable(data(), "oep", oep);
        makeTable(data(), "xtbforg", {}, &xtbforgTemplateDefn());
    }

    // An organisation directory with its tables; `storedCode` is what ceg keeps (scrambled),
    // by default the directory's own code.
    void addOrganisation(std::string_view code, std::string_view gyfnev, std::string_view varos,
                         Date tbzar = Date(2024, 11, 30), std::string storedCode = {}) {
        const fs::path dir = org(code);
        makeTable(dir, "ceg");
        makeTable(dir, "cikkek");
        makeTable(dir, "forg");
        makeTable(dir, "forgtet");
        makeTable(dir, "forghely");
        if (storedCode.empty()) storedCode = crypt(code);
        std::vector<std::pair<std::string, std::string>> ceg = {{"gyfnev", std::string(gyfnev)},
                                                                {"varos", std::string(varos)},
                                                                {"tbkod", storedCode},
                                                                {"tbdb", "1"}};
        if (!tbzar.empty()) ceg.push_back({"tbzar", "D:" + std::to_string(tbzar.ymd)});
        appendRecord(dir / "ceg.dbf", ceg);
    }

    void setAktdir(std::string_view aktdir) {
        store::Session::createTable((main / "wzelbor.dbf").string(),
                                    fieldSpecs(tableDefn("wzelbor")));
        appendRecord(main / "wzelbor.dbf", {{"aktdir", std::string(aktdir)}});
    }

    // DATA, D123456 (current) and D654321.
    void standard() {
        addData();
        addOrganisation("123456", "Gyógyászati Kft.", "Szeged");
        addOrganisation("654321", "Segédeszköz Bt.", "Pécs");
        setAktdir("D123456");
    }
};

} // namespace wz::core::test_support
