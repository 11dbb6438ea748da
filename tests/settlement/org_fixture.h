/*
 * Builds a small installation directory with one organisation record and two dispensing places,
 * then lets a test add prescriptions with their items to it. The constructor creates the tables
 * before it appends to them, so a test can call prescription() or append() at once and hand
 * input() to a run. The defaults of prescription() fall inside the January 2025 period that
 * input() sets, so a test overrides just the fields it is about. The tables live in the directory
 * owned by build, which dir refers to.
 */
#pragma once
// A tiny organisation directory for settlement runs: the prescription, item master,
// organisation and dispensing-place tables of a fixture installation.
#include "core/store/session.h"
#include "settlement/settlement_run.h"
#include "support/installation.h"

#include <map>
#include <string>
#include <vector>

namespace wz::settlement::test_support {

using Fields = std::map<std::string, store::Value>;

inline store::Value text(const char* s) {
    return store::Value(std::string(s));
}
// units counts the smallest decimal place: num(80000) is 800.00 at the default scale, num(4, 0) is
// 4.
inline store::Value num(int64_t units, int scale = 2) {
    return store::Value(store::Decimal(units, scale));
}
inline store::Value date(int y, int m, int d) {
    return store::Value(store::Date(y, m, d));
}

class OrgFixture {
public:
    OrgFixture() {
        build.tables(dir.path(), {"ceg", "forg", "forgtet", "cikkek", "forghely"});
        recreateSettlementTables(dir.path());
        append("ceg", {{"tbkod", text("123456")}, {"tbdb", text("1")}, {"tbsorsz", num(4, 0)}});
        append("forghely", {{"forghely", text("0001")}});
        append("forghely", {{"forghely", text("0002")}});
    }

    std::string path(const char* table) const { return core::tablePath(dir.path(), table); }

    void append(const char* table, const Fields& fields) {
        build.append(dir.path(), table, {fields.begin(), fields.end()});
    }
    static void append(store::Table& t, const Fields& fields) {
        t.appendBlank();
        for (const auto& [name, value] : fields) t.replace(name, value);
    }

    // A prescription that passes every check in January 2025, with its fields overridden.
    // Serial number n right-aligned in six, prescription code "123456789012" + n in six digits.
    void prescription(int n, const Fields& overrides, const std::vector<Fields>& items) {
        // n may have at most six digits: the subtractions below are unsigned, so a longer number
        // would wrap to a huge padding length and std::string would throw. For n = 12 the serial
        // is four blanks and 12, and the code ends in 000012.
        const std::string num6 = std::to_string(n);
        const std::string sorszam = std::string(6 - num6.size(), ' ') + num6;
        Fields f = {
            {"sorszam", store::Value(sorszam)},
            {"datum", date(2025, 1, 10)},
            {"forghely", text("0001")},
            {"jog", num(1, 0)},
            {"antsz", text("ABC123456")},
            {"orvos", store::Value("123456789012" + std::string(6 - num6.size(), '0') + num6)},
            {"taj", text("123456788")},
            {"pecset", text("123456")},
            {"fdat", date(2025, 1, 5)},
            {"bdat", date(2025, 1, 6)},
            {"kdat", date(2025, 1, 7)},
            {"szuldat", date(1950, 1, 1)},
            {"bno", text("M170")},
            {"hely", text("I")}};
        // An override replaces a default or adds a field that has none, such as korr.
        for (const auto& [k, v] : overrides) f[k] = v;
        store::Session s;
        store::Table& forg = s.open(path("forg"));
        store::Table& forgtet = s.open(path("forgtet"));
        s.begin();
        append(forg, f);
        for (const Fields& it : items) {
            Fields g = {{"sorszam", store::Value(sorszam)},
                        {"cikk", text("312345678")},
                        {"menny", num(100)},
                        {"far", num(100000)},
                        {"tbar", num(80000)},
                        {"tbft", num(40000)},
                        {"tbsz", text(" 50")},
                        {"afa", text("  5")},
                        {"tip", text("A")},
                        {"fmenny", num(100)}};
            for (const auto& [k, v] : it) g[k] = v;
            append(forgtet, g);
        }
        s.commit();
    }

    RunInput input() const {
        RunInput in;
        in.settings.datum1 = core::Date(2025, 1, 1);
        in.settings.datum2 = core::Date(2025, 1, 31);
        in.settings.tbkod = "123456";
        // One above the 4 that the constructor stores in ceg.
        in.settings.tbsorsz = 5;
        return in;
    }

    wz::test::InstallationBuilder build;
    // Must stay declared after build: members are initialised in declaration order, and this
    // reference binds to a part of build.
    wz::test::TempDir& dir = build.tmp; // the organisation directory is the main directory
};

} // namespace wz::settlement::test_support
