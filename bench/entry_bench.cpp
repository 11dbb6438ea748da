// Prescription entry on a large organisation: moving to the next prescription (header, its
// lines by the sorszam tag, the totals) and saving a new prescription of three lines through
// the rules (computation, the whole-prescription check, the special lines, numbering under the
// numbering lock, commit).
//   entry_bench [build next save] --n PRESCRIPTIONS --dir DIR
// "build" makes the organisation (three lines a prescription) straight into the tables;
// "next" and "save" print their operation count and total seconds, and the mean and worst
// milliseconds per operation on stderr.
#include "bench_cli.h"
#include "core/domain/item.h"
#include "core/domain/item_codes.h"
#include "core/domain/prescription_number.h"
#include "core/rules/messages.h"
#include "core/schema/schema.h"
#include "core/store/session.h"
#include "prescriptions/prescription_edit.h"
#include "prescriptions/prescription_save.h"
#include "prescriptions/subsidy.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

using namespace wz;
using store::Decimal;
using store::Value;

namespace {

// Item numbers in build and save are taken modulo this count, so each code they use has its row in
// cikkek.
constexpr int kItems = 2000;
// build writes fixed header totals that equal three of its lines (3 × 10000.00 = 30000.00 in
// sertek), so another count here needs other totals there.
constexpr int kLinesEach = 3;

// With the numbers used here the codes run from 300000000 to 300001999, nine digits each.
std::string itemCode(int i) {
    return std::to_string(300000000 + i);
}

// Boxes nobody answers: a benchmark must not stop on a question.
class SilentMessages : public core::Messages {
public:
    void error(std::string_view, std::string_view) override { ++shown; }
    void warning(std::string_view, std::string_view) override { ++shown; }
    void information(std::string_view, std::string_view) override { ++shown; }
    // Gives back true only when the caller passes Answer::Yes, so the outcome follows the caller's
    // own argument; yesNoWarning below refuses whatever it is asked.
    bool question(std::string_view, std::string_view, Answer a) override {
        ++shown;
        return a == Answer::Yes;
    }
    bool yesNoWarning(std::string_view, std::string_view) override {
        ++shown;
        return false;
    }
    // Counts the boxes of all five kinds. save prints it as a checksum, so rules that suddenly
    // show more or fewer boxes are noticed.
    int shown = 0;
};

std::string path(const std::string& dir, const char* table) {
    return core::tablePath(dir, table);
}

// A title-1 header of one day, as the entry form leaves it before the lines.
void appendHeader(store::Table& forg, const std::string& sorszam, store::Date day) {
    // The new row stays current on return: build goes on to write the totals into it, and save
    // hands the table to PrescriptionEdit. Both callers begin a transaction before this append.
    forg.appendBlank();
    forg.replace("sorszam", Value(sorszam));
    forg.replace("datum", Value(day));
    forg.replace("forghely", Value(std::string("0001")));
    forg.replace("jog", Value(Decimal(1, 0)));
    forg.replace("taj", Value(std::string("123456788")));
    forg.replace("pecset", Value(std::string("123456")));
    forg.replace("fdat", Value(day));
    forg.replace("bdat", Value(day));
    forg.replace("kdat", Value(day));
    forg.replace("szuldat", Value(store::Date(1950, 1, 1)));
    forg.replace("bno", Value(std::string("M1700")));
}

void build(const std::string& dir, int prescriptions) {
    std::filesystem::create_directories(dir);
    // Without tags while filling: they are built once at the end, as a reindex does.
    for (const char* t : {"forg", "forgtet", "cikkek", "micikkek", "ceg"})
        store::Session::createTable(path(dir, t), core::fieldSpecs(core::tableDefn(t)));
    store::Session s;
    store::Table& items = s.open(path(dir, "cikkek"));
    store::Table& fund = s.open(path(dir, "micikkek"));
    store::Table& ceg = s.open(path(dir, "ceg"));
    s.begin();
    ceg.appendBlank(); // the period closed before the saves' dates
    ceg.replace("tbzar", Value(store::Date(2024, 12, 31)));
    for (int i = 0; i < kItems; ++i) {
        domain::Item it;
        it.cikk = itemCode(i);
        it.cikknev = "Segédeszköz " + std::to_string(i);
        it.kisz = "1 db";
        it.far = domain::Money::fromDecimal(Decimal(1000000 + 137 * i, 2));
        it.tbar = domain::Money::fromDecimal(Decimal(900000 + 137 * i, 2));
        it.tbft = domain::Money::fromDecimal(Decimal(450000 + 50 * i, 2));
        it.tbsz = " 50";
        it.afa = "  5";
        it.rhon = true;
        items.appendBlank();
        domain::writeItem(items, it);
    }
    for (std::string_view code : {domain::kPrescriptionFeeItem, domain::kCapCorrectionItem}) {
        domain::Item it;
        it.cikk = std::string(code);
        it.cikknev = "Különleges tétel";
        it.kisz = "1";
        it.tbsz = "98";
        it.afa = "5";
        fund.appendBlank();
        domain::writeItem(fund, it);
    }
    s.commit();

    store::Table& forg = s.open(path(dir, "forg"));
    store::Table& tet = s.open(path(dir, "forgtet"));
    const int chunk = 20000;
    for (int first = 1; first <= prescriptions; first += chunk) {
        s.begin();
        for (int i = first; i < std::min(first + chunk, prescriptions + 1); ++i) {
            const std::string sorszam = domain::sorszamText(i);
            const store::Date day(2025, 1 + (i / 17000) % 12, 1 + i % 28);
            appendHeader(forg, sorszam, day);
            forg.replace("sertek", Value(Decimal(3000000, 2)));
            forg.replace("stbtam", Value(Decimal(1350000, 2)));
            forg.replace("sterit", Value(Decimal(1650000, 2)));
            for (int k = 0; k < kLinesEach; ++k) {
                tet.appendBlank();
                tet.replace("sorszam", Value(sorszam));
                tet.replace("cikk", Value(itemCode((i * 7 + k) % kItems)));
                tet.replace("cikknev", Value(std::string("Segédeszköz")));
                tet.replace("menny", Value(Decimal(100, 2)));
                tet.replace("far", Value(Decimal(1000000, 2)));
                tet.replace("tbar", Value(Decimal(900000, 2)));
                tet.replace("tbft", Value(Decimal(450000, 2)));
                tet.replace("tbsz", Value(std::string(" 50")));
                tet.replace("afa", Value(std::string("  5")));
                tet.replace("tip", Value(std::string("A")));
                tet.replace("ertek", Value(Decimal(1000000, 2)));
                tet.replace("tbtam", Value(Decimal(450000, 2)));
                tet.replace("terit", Value(Decimal(550000, 2)));
            }
        }
        s.commit();
    }
    s.closeAll();
    for (const char* t : {"forg", "forgtet", "cikkek", "micikkek"}) {
        store::Session x;
        store::Table& table = x.open(path(dir, t), store::openOptions("", "", true));
        table.rebuildIndex(core::tableDefn(t).tags);
    }
}

// Times are kept in seconds and turned into milliseconds only when printed. The first operation is
// also kept apart, because it may meet cold caches; it still counts in the mean and the worst.
struct Timing {
    double total = 0, worst = 0, first = 0;
    int n = 0;
    void add(double s) {
        if (n == 0) first = s;
        total += s;
        worst = std::max(worst, s);
        ++n;
    }
    void print(const char* what) const {
        std::fprintf(stderr, "%s: %d operations, mean %.3f ms, worst %.3f ms, first %.3f ms\n",
                     what, n, n ? total * 1000 / n : 0.0, worst * 1000, first * 1000);
    }
};

// What the entry form reads when it moves on: every header field, the lines through the
// sorszam tag with every field of each, and the totals over them.
void next(const std::string& dir, int moves) {
    store::Session s;
    store::Table& forg = s.open(path(dir, "forg"), store::openOptions("forg", "sorszam"));
    store::Table& tet = s.open(path(dir, "forgtet"), store::openOptions("forgtet", "sorszam"));
    forg.goTop();
    // Positioning happens before any stopwatch starts, so the long skip is not part of the result.
    forg.skip(int64_t(forg.recordCount() / 2)); // from the middle of the organisation
    Timing t;
    int64_t check = 0;
    for (int i = 0; i < moves; ++i) {
        bench::Stopwatch w;
        forg.skip(1);
        // Past the last prescription the walk starts again at the top, so the number of moves may
        // exceed the number of prescriptions.
        if (forg.eof()) forg.goTop();
        for (int f = 0; f < forg.fieldCount(); ++f) bench::keep(forg.get(f));
        const std::string sorszam = forg.text("sorszam");
        Decimal ertek, tbtam, terit;
        int lines = 0;
        // Under the sorszam tag the lines of one prescription stand together, so the walk starts
        // at the first match and stops at another number or the end of the table. Without a match
        // the body never runs.
        for (bool found = tet.seek(sorszam); found && !tet.eof() && tet.text("sorszam") == sorszam;
             tet.skip(1)) {
            for (int f = 0; f < tet.fieldCount(); ++f) bench::keep(tet.get(f));
            ertek = ertek + tet.number("ertek");
            tbtam = tbtam + tet.number("tbtam");
            terit = terit + tet.number("terit");
            ++lines;
        }
        t.add(w.seconds());
        // Added after the time is taken. If an ertek sum of 30000.00 is held as 3000000 units, the
        // remainder is 3, and a prescription of three lines adds 6.
        check += lines + ertek.units() % 7;
    }
    bench::printChecksum("next", check);
    t.print("next prescription");
    bench::printResult("next", uint64_t(moves), t.total);
}

// A new prescription of three lines saved as the entry form saves it: the number shown read
// without the lock, the lines computed as they are entered, then the form's save.
void save(const std::string& dir, int saves) {
    store::Session s;
    store::Table& forg = s.open(path(dir, "forg"), store::openOptions("forg", "sorszam"));
    store::Table& tet = s.open(path(dir, "forgtet"), store::openOptions("forgtet", "sorszam"));
    store::Table& items = s.open(path(dir, "cikkek"), store::openOptions("cikkek", "cikk"));
    store::Table& fund = s.open(path(dir, "micikkek"), store::openOptions("micikkek", "cikk"));
    store::Table& ceg = s.open(path(dir, "ceg"));
    SilentMessages messages;
    const prescriptions::SaveContext ctx{ceg};
    Timing t;
    for (int i = 0; i < saves; ++i) {
        bench::Stopwatch w;
        s.begin();
        appendHeader(forg, domain::nextSorszam(forg), store::Date(2025, 6, 2));
        forg.replace("orvos", Value(std::string("210000000000000007")));
        prescriptions::PrescriptionEdit edit(forg, tet, items, messages);
        edit.setFundSource(&fund);
        for (int k = 0; k < kLinesEach; ++k) {
            const auto item = domain::lookupItem(items, itemCode((i * 11 + k) % kItems));
            if (!item) throw std::runtime_error("item missing");
            edit.appendLine();
            edit.setLineText("cikk", item->cikk);
            edit.setLineText("cikknev", item->cikknev);
            edit.setLineText("kisz", item->kisz);
            edit.setLineText("tip", "A");
            edit.setLineText("tbsz", item->tbsz);
            edit.setLineText("afa", item->afa);
            edit.setLineAmount("menny", Decimal(1, 0));
            prescriptions::tbszamol(edit);
        }
        if (!prescriptions::savePrescription(s, edit, ctx).saved())
            throw std::runtime_error("the prescription was not saved");
        t.add(w.seconds());
    }
    t.print("save new prescription");
    bench::printChecksum("boxes", messages.shown);
    bench::printResult("save", uint64_t(saves), t.total);
}

} // namespace

int main(int argc, char** argv) {
    bench::BenchOptions o = bench::parseBenchOptions(argc, argv, {"build", "next", "save"});
    // 999999 is the largest number of six digits; the cap also keeps the conversion to int in
    // range.
    const int n = int(std::min<uint64_t>(o.n, 999999));
    // WZ_ENTRY_SAVES overrides the 300 saves; text that is not a number gives 0 and nothing is
    // saved.
    const int saveCount =
        std::getenv("WZ_ENTRY_SAVES") ? std::atoi(std::getenv("WZ_ENTRY_SAVES")) : 300;
    try {
        // Workloads run in the order given. next and save need the tables of a build in the same
        // directory, from this run or an earlier one.
        for (const std::string& w : o.workloads) {
            if (w == "build") {
                bench::Stopwatch sw;
                build(o.dir, n);
                bench::printResult("build", uint64_t(n), sw.seconds());
            } else if (w == "next") {
                // The number of moves is fixed and does not grow with --n, so results for
                // different sizes compare directly.
                next(o.dir, 2000);
            } else if (w == "save") {
                save(o.dir, saveCount);
            }
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "entry_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
