#include "demo/demo_eveny_export.h"

#include "core/schema/schema.h"
#include "core/store/io/whole_file.h"
#include "core/store/session.h"

#include <cstdio>
#include <filesystem>
#include <map>
#include <vector>

namespace wz::core {
namespace {

// One export line by column name, in the order of the import's template.
class Line {
public:
    Line& set(const std::string& name, std::string value) {
        values_[name] = std::move(value);
        return *this;
    }
    std::string text() const {
        const TableDefn& t = tableDefn("eveny");
        std::string out;
        // The template's last three fields are the program's work fields, not columns.
        for (size_t i = 0; i + 3 < t.fields.size(); ++i) {
            if (i) out += ';';
            auto it = values_.find(t.fields[i].name);
            if (it == values_.end()) continue;
            // The service quotes texts that hold its separator.
            if (it->second.find(';') != std::string::npos)
                out += '"' + it->second + '"';
            else
                out += it->second;
        }
        return out;
    }

private:
    std::map<std::string, std::string> values_;
};

std::string day(int firstDay, int d) {
    const int y = firstDay / 10000, m = firstDay / 100 % 100;
    char buf[40]; // room for any int, so the compiler sees nothing cut
    std::snprintf(buf, sizeof buf, "%04d.%02d.%02d.", y, m, d);
    return buf;
}

std::string previousMonthDay(int firstDay, int d) {
    int y = firstDay / 10000, m = firstDay / 100 % 100 - 1;
    if (m == 0) {
        m = 12;
        --y;
    }
    return day(y * 10000 + m * 100 + 1, d);
}

// An e-prescription id as the service writes it: a kind letter before the 18 digits.
std::string eId(int n) {
    std::string digits = std::to_string(n);
    return "E2025" + std::string(14 - digits.size(), '0') + digits;
}

struct Item {
    std::string code, name, unit;
};

std::vector<Item> someItems(const std::string& orgDir, size_t count) {
    store::Session s;
    store::Table& t = s.open(tablePath(orgDir, "cikkek"));
    std::vector<Item> out;
    for (t.goTop(); !t.eof() && out.size() < count; t.skip()) {
        const std::string name = t.trimmed("cikknev");
        if (name.empty() || name[0] == ' ') continue; // the own items, not the fund's
        out.push_back({t.trimmed("cikk"), name, t.trimmed("kisz")});
    }
    return out;
}

} // namespace

std::string writeDemoEvenyExport(const std::string& mainDir, const std::string& orgDir,
                                 int lastSettledDay) {
    // The month after the one of the last settled day.
    int y = lastSettledDay / 10000, m = lastSettledDay / 100 % 100 + 1;
    if (m == 13) {
        m = 1;
        ++y;
    }
    const int firstDay = y * 10000 + m * 100 + 1;
    const std::vector<Item> items = someItems(orgDir, 6);
    auto row = [&](int id, size_t item, int d) {
        const Item& it = items[item % items.size()];
        Line l;
        l.set("rpsta", "Kiadott")
            .set("kuldnev", "Országos Egészségbiztosító")
            .set("kuldd", day(firstDay, d))
            .set("kiadnev", "Mozgásjavító Gyógyászati Kft.")
            .set("kiadd", day(firstDay, d))
            .set("e_veny", eId(id))
            .set("termtip", "Gyógyászati segédeszköz")
            .set("felird", day(firstDay, 1 + d / 3))
            .set("ervd", day(firstDay, 28))
            .set("kivd", day(firstDay, d))
            .set("surg", "nem")
            .set("bno", "M1710")
            .set("irtip", "Szakorvos")
            .set("irnev", "Dr. Kovács Anna")
            .set("irpecs", "54321")
            .set("irpecssz", "3")
            .set("irintezm", "Szent Margit Kórház; Ortopédia")
            .set("irneak", "0103 0012")
            .set("nem", "N")
            .set("nev", "Kiss Erzsébet")
            .set("szuld", "1948.05.17.")
            .set("taj", "111 222 333")
            .set("allamp", "magyar")
            .set("orszagkod", "HU")
            .set("helyett", "nem")
            .set("felcikkn", it.name)
            .set("felttt", "'" + it.code)
            .set("jogcim", "Normatív")
            .set("felmeny", "1")
            .set("felme", it.unit)
            .set("kiadcikkn", it.name)
            .set("kiadttt", "'" + it.code)
            .set("kiadmeny", "1")
            .set("kiadme", it.unit)
            .set("far", "12500.00")
            .set("tamog", "10000.00")
            .set("terit", "2500.00")
            .set("kvazi", "0");
        return l;
    };
    std::vector<Line> lines;
    // Ordinary prescriptions, one of them with two lines and one under a fair title.
    lines.push_back(row(1, 0, 6));
    lines.push_back(row(2, 1, 7).set("nev", "Tóth Győző").set("taj", "222333444"));
    lines.push_back(row(2, 2, 7).set("nev", "Tóth Győző").set("taj", "222333444"));
    lines.push_back(row(3, 3, 9).set("jogcim", "Kgy").set("kgyig", "KGY445566"));
    // A paper prescription recorded electronically: the paper id goes into the prescription.
    lines.push_back(row(4, 4, 10).set("p_veny", "P212345678901234567"));
    // A foreign patient: the import asks for the country.
    lines.push_back(row(5, 5, 12)
                        .set("nev", "Hans Gruber")
                        .set("allamp", "osztrák")
                        .set("orszagkod", "AT")
                        .set("eucard", "80040000012345678901"));
    // Rows the review shows in red: an item not in the item master, an id of the wrong length.
    lines.push_back(row(6, 0, 13).set("kiadttt", "'999999999").set("felttt", "'999999999"));
    lines.push_back(row(7, 1, 14).set("e_veny", "E20250000000007"));
    // Rows the read leaves out: dispensed in the period before, a withdrawn prescription.
    lines.push_back(row(8, 2, 28).set("kiadd", previousMonthDay(firstDay, 28)));
    lines.push_back(row(9, 3, 15).set("rpsta", "Visszavont"));
    // One prescription of each other legal title, its text as the service writes it.
    lines.push_back(row(10, 4, 16).set("jogcim", "Honvédelmi"));
    lines.push_back(row(11, 5, 16).set("jogcim", "Üzemi baleset"));
    lines.push_back(row(12, 0, 17).set("jogcim", "Eü.kiemelt"));
    lines.push_back(row(13, 1, 17).set("jogcim", "Eü.emelt"));
    lines.push_back(row(14, 2, 20).set("jogcim", "Kgy+Eü.emelt").set("kgyig", "KGY556614"));
    lines.push_back(row(15, 3, 20).set("jogcim", "Kgy+Eü.kiemelt").set("kgyig", "KGY556615"));
    lines.push_back(row(16, 4, 21).set("jogcim", "Hadirokkant"));

    std::string text = "\xEF\xBB\xBF";
    text += "Státusz;Küldő;Küldés dátuma;Kiadó;Kiadás dátuma;Papír vényazonosító;"
            "E-vény azonosító\r\n";
    for (const Line& l : lines) text += l.text() + "\r\n";
    const std::string path =
        std::filesystem::absolute(std::filesystem::path(mainDir) / kDemoEvenyFile).string();
    store::writeWholeFile(path, text);

    store::Session s;
    store::Table& ceg = s.open(tablePath(orgDir, "ceg"));
    ceg.goTop();
    // A path longer than the field is not remembered: the user browses to it instead.
    if (ceg.hasRecord() && path.size() <= size_t(ceg.field(ceg.fieldIndex("evpath")).length))
        ceg.replace("evpath", store::Value(path));
    return path;
}

} // namespace wz::core
