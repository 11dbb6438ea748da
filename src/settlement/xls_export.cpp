/*
 * Exports the item table as an Excel workbook. xlsforgRows turns each tbforg record into a row of
 * text cells, with name and isokod looked up in cikkek, and puts a heading row before them and a
 * total row after. exportXls writes these rows to a file named after the period and reports
 * progress and completion if asked to.
 */
#include "settlement/xls_export.h"

#include "core/rules/format.h"
#include "core/rules/fs_routines.h"
#include "core/rules/text.h"
#include "settlement/biff5_writer.h"
#include "settlement/number_text.h"
#include "settlement/summary.h"

namespace wz::settlement {

// The order here is binding: the row built in xlsforgRows follows it, and the total row addresses
// ntto_tamog and ntto_terit as 10 and 11.
const std::vector<std::string>& xlsColumns() {
    static const std::vector<std::string> c = {
        "ttt",        "cikknev",    "isokod",     "taj",        "pecset",     "antsz", "felir_dat",
        "bevalt_dat", "kiadas_dat", "elszam_dat", "ntto_tamog", "ntto_terit", "afa"};
    return c;
}

namespace {

// Twelve characters with two decimals and the usual decimal comma.
std::string amount12(Filler v) {
    // An amount that does not fit becomes twelve asterisks; 123456 filler reads 1234,56.
    std::string s = numberText(v, 2, 12, 2).value_or(std::string(12, '*'));
    for (char& c : s)
        if (c == '.') c = ',';
    return s;
}

Filler recordAmount(const std::string& text) {
    // Text that is not a number counts as 0 and does not stop the export.
    auto d = store::Decimal::parse(core::trim(text));
    return d ? domain::Money::fromDecimal(*d).filler() : 0;
}

std::string field(store::Table& t, const char* name) {
    return std::string(core::trimRight(t.text(name)));
}

} // namespace

XlsRows xlsforgRows(store::Table& tbforg, store::Table& cikkek) {
    XlsRows out;
    out.rows.push_back(xlsColumns());
    cikkek.setOrder("cikk");
    tbforg.setOrder("");
    for (tbforg.goTop(); !tbforg.eof(); tbforg.skip()) {
        const std::string ttt = field(tbforg, "ttt");
        std::string name, iso;
        // A blank or unknown code leaves both cells empty, but the row is still written.
        if (!core::isBlank(ttt) && cikkek.seek(ttt)) {
            name = cikkek.trimmed("cikknev");
            iso = cikkek.trimmed("isokod");
        }
        const std::string claimant = tbforg.text("igenybe");
        // After "348" the value is the nine bytes from offset 14, otherwise the twenty from offset
        // 3. The text is left untrimmed because substr throws if it ends before the offset.
        const std::string taj =
            claimant.rfind("348", 0) == 0 ? claimant.substr(14, 9) : claimant.substr(3, 20);
        // A code that is not a number counts as rate 0, which leaves the amount unchanged. At 27,
        // 12700 filler become 10000.
        const int rate = vatRate(tbforg.text("afa")).value_or(0);
        const Filler support =
            domain::Money::fromFiller(recordAmount(tbforg.text("tbft"))).netOfVat(rate).filler();
        const Filler share =
            domain::Money::fromFiller(recordAmount(tbforg.text("terit"))).netOfVat(rate).filler();
        // Adds the already rounded row values, so the totals equal the sum of the printed cells.
        out.netSupport += support;
        out.netShare += share;
        out.rows.push_back({ttt, name, iso, std::string(core::trimRight(taj)),
                            field(tbforg, "pecset").substr(0, 7), field(tbforg, "antsz"),
                            field(tbforg, "fdat"), field(tbforg, "bdat"), field(tbforg, "kdat"),
                            field(tbforg, "elszdat"), amount12(support), amount12(share),
                            field(tbforg, "afa")});
    }
    std::vector<std::string> total(xlsColumns().size());
    total[1] = "Összesen :";
    total[10] = amount12(out.netSupport);
    total[11] = amount12(out.netShare);
    out.rows.push_back(std::move(total));
    return out;
}

std::string xlsFileName(core::Date datum1, core::Date datum2) {
    return "FRG" + core::formatDate(datum1) + "_" + core::formatDate(datum2) + ".XLS";
}

std::string exportXls(store::Table& tbforg, store::Table& cikkek, const std::string& xlstbDir,
                      core::Date datum1, core::Date datum2, core::Messages* messages,
                      core::Progress* progress) {
    // The rows are complete before the directory or file is touched, so a read failure leaves no
    // workbook behind.
    const XlsRows rows = xlsforgRows(tbforg, cikkek);
    core::dirmake(xlstbDir);
    const std::string name = xlsFileName(datum1, datum2);
    const std::string path = xlstbDir + "/" + name;
    if (progress) progress->show("Másolás", path);
    try {
        writeBiff5Workbook(path, "XLSFORG", rows.rows);
    } catch (...) {
        // The progress display must go away on a failure too, before the error reaches the caller.
        if (progress) progress->hide();
        throw;
    }
    if (progress) progress->hide();
    if (messages)
        messages->warning("Az " + name + " állomány elkészült az XLSTB könyvtárban!",
                          "XLS állomány készítés");
    return path;
}

} // namespace wz::settlement
