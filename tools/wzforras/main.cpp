// wzforras: a newer fund source table for trying the source download on a demo installation.
//   wzforras MAIN OUTDIR PERCENT YYYYMMDD
// Copies micikkek.dbf and micikkek.cdx of MAIN's DATA into OUTDIR with the consumer and fund
// prices raised by PERCENT, in force from YYYYMMDD, as the fund's next month would bring them.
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
            t.replace("erv", Value(from));
        }
        tx.commit();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "wzforras: %s\n", e.what());
        return 1;
    }
    return 0;
}
