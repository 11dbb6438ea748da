#pragma once
// Lines of an export file written from named columns, for the import's tests.
#include "core/schema/schema.h"

#include <map>
#include <string>

namespace wz::eprescription::test {

// One export line by column name; every other column empty.
struct ExportRow {
    std::map<std::string, std::string> values;
    ExportRow& set(const std::string& name, const std::string& value) {
        values[name] = value;
        return *this;
    }
    std::string line() const {
        const core::TableDefn& t = core::tableDefn("eveny");
        std::string out;
        for (size_t i = 0; i + 3 < t.fields.size(); ++i) {
            if (i) out += ';';
            auto it = values.find(t.fields[i].name);
            if (it != values.end()) out += it->second;
        }
        return out;
    }
};

// A row that the read keeps and the load takes without a problem, for the period of March 2024.
inline ExportRow goodRow(const std::string& eVeny, const std::string& item = "123456789") {
    ExportRow r;
    r.set("rpsta", "Kiadott")
        .set("kiadd", "2024.03.10.")
        .set("felird", "2024.03.01.")
        .set("kivd", "2024.03.10.")
        .set("e_veny", eVeny)
        .set("taj", "123456788")
        .set("kiadttt", item)
        .set("felttt", item)
        .set("kiadmeny", "1")
        .set("felmeny", "1")
        .set("jogcim", "Normatív")
        .set("nev", "Teszt Elek");
    return r;
}

// An 18-digit e-prescription id (a "2" in front keeps it whole).
inline std::string eid(int n) {
    std::string digits = std::to_string(n);
    return "2" + std::string(17 - digits.size(), '0') + digits;
}

} // namespace wz::eprescription::test
