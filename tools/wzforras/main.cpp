// wzforras: a newer fund source table for trying the source download on a demo installation.
//   wzforras MAIN OUTDIR PERCENT YYYYMMDD
// Copies micikkek.dbf and micikkek.cdx of MAIN's DATA into OUTDIR with the consumer and fund
// prices raised by PERCENT, in force from YYYYMMDD, as the fund's next month would bring them:
// the supports computed from the raised basis.
#include "core/store/session.h"
#include "core/store/store_error.h"
#include "core/store/transaction_guard.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;
using namespace wz::store;

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fputs("usage: wzforras MAIN OUTDIR PERCENT YYYYMMDD\n", stderr);
        return 2;
    }
    const int percent = std::atoi(argv[3]);
    const Date from(std::atoi(argv[4]));
    if (!from.valid()) {
        std::fputs("wzforras: not a date: YYYYMMDD\n", stderr);
        return 2;
    }
    const fs::path data = fs::path(argv[1]) / "DATA";
    const fs::path out = argv[2];
    try {
        fs::create_directories(out);
        for (const char* name : {"micikkek.dbf", "micikkek.cdx"})
            fs::copy_file(data / name, out / name, fs::copy_options::overwrite_existing);
        Session session;
        Table& t = session.open((out / "micikkek.dbf").string());
        const Decimal factor(100 + percent, 2);
        TransactionGuard tx(session);
        for (t.goTop(); !t.eof(); t.skip()) {
            for (const char* field : {"far", "tbar"}) {
                const auto raised = (t.number(field) * factor).rescaled(2);
                if (raised) t.replace(field, Value(*raised));
            }
            // The supports follow the new basis by their own rule: a percentage of it, the
            // full basis under "Eü.kiemelt", 95 % of it under "Eü.emelt"; a fixed support
            // (percentage 0) stays what it was.
            const Decimal tbar = t.number("tbar");
            const auto share = [&](int64_t rate) { return (tbar * Decimal(rate, 2)).rescaled(2); };
            if (const auto tbsz = t.number("tbsz").rescaled(0); tbsz && tbsz->units() > 0)
                if (const auto tbft = share(tbsz->units())) t.replace("tbft", Value(*tbft));
            if (t.trimmed("r100") == "I") t.replace("r100ft", Value(tbar));
            if (t.trimmed("r95") == "I")
                if (const auto r95ft = share(95)) t.replace("r95ft", Value(*r95ft));
            t.replace("erv", Value(from));
        }
        tx.commit();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "wzforras: %s\n", e.what());
        return 1;
    }
    return 0;
}
