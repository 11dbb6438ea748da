/*
 * Generates the input tables on which the settlement benchmarks run. The overload taking only a
 * count chooses the folder and forks; the child calls the overload taking a folder, which creates
 * and fills the tables, while the parent waits. The two share nothing but the files and the exit
 * status, which becomes either the returned path or an exception. Call it before the program
 * starts threads, since a fork copies only the calling thread. The folder then belongs to the
 * caller, who has to remove it.
 */
#pragma once
// One month of settlement data for the benchmarks: prescriptions of 2025.01 with three lines
// each, all passing the pre-check, in an organisation directory that is its own main directory.
#include "core/schema/schema.h"
#include "core/store/session.h"
#include "settlement/settlement_run.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace wz::bench {

inline std::string pad(int n, size_t width, char c) {
    std::string s = std::to_string(n);
    return std::string(width > s.size() ? width - s.size() : 0, c) + s;
}

// The folder must already exist. All rows go in between one begin and one commit, whatever the
// count.
inline void buildSettlementMonth(const std::string& dir, int prescriptions) {
    for (const char* t : {"ceg", "forg", "forgtet", "cikkek", "forghely"})
        core::createTable(core::tableDefn(t), core::tablePath(dir, t));
    settlement::recreateSettlementTables(dir);
    store::Session s;
    store::Table& forg = s.open(core::tablePath(dir, "forg"));
    store::Table& tet = s.open(core::tablePath(dir, "forgtet"));
    store::Table& place = s.open(core::tablePath(dir, "forghely"));
    s.begin();
    place.appendBlank();
    // The one place of the month; every prescription below names the same code.
    place.replace("forghely", store::Value(std::string("0001")));
    auto txt = [](const std::string& v) { return store::Value(v); };
    // Takes hundredths: 100 as menny is 1.00 and 80000 as tbar is 800.00.
    auto num = [](int64_t u) { return store::Value(store::Decimal(u, 2)); };
    for (int i = 1; i <= prescriptions; ++i) {
        const std::string sorszam = pad(i, 6, ' ');
        // The day runs from 1 to 28 and so stays inside January: i = 27 gives the 28th, i = 28 the
        // 1st again.
        const store::Date day(2025, 1, 1 + i % 28);
        forg.appendBlank();
        forg.replace("sorszam", txt(sorszam));
        forg.replace("datum", store::Value(day));
        forg.replace("forghely", txt("0001"));
        forg.replace("jog", store::Value(store::Decimal(1, 0)));
        forg.replace("antsz", txt("ABC123456"));
        forg.replace("orvos", txt("123456789012" + pad(i, 6, '0')));
        forg.replace("taj", txt("123456788"));
        forg.replace("pecset", txt("123456"));
        forg.replace("fdat", store::Value(day));
        forg.replace("bdat", store::Value(day));
        forg.replace("kdat", store::Value(day));
        forg.replace("szuldat", store::Value(store::Date(1950, 1, 1)));
        forg.replace("bno", txt("M170"));
        forg.replace("hely", txt("I"));
        for (int k = 0; k < 3; ++k) {
            tet.appendBlank();
            tet.replace("sorszam", txt(sorszam));
            tet.replace("cikk", txt("31234567" + std::to_string(k)));
            tet.replace("menny", num(100));
            tet.replace("far", num(100000 + k));
            tet.replace("tbar", num(80000));
            // The amounts agree with each other: 40000 is half of the 80000 in tbar, matching the
            // 50 in tbsz.
            tet.replace("tbft", num(40000));
            tet.replace("tbsz", txt(" 50"));
            tet.replace("afa", txt("  5"));
            tet.replace("tip", txt("A"));
            tet.replace("fmenny", num(100));
        }
    }
    s.commit();
}

} // namespace wz::bench

namespace wz::bench {

// A fresh folder in the temporary directory holding the month; its path. Built by a child
// process, so the job measured afterwards starts from a heap the build never touched and
// its peak is its own.
inline std::string buildSettlementMonth(int prescriptions) {
    // Named before the fork, as getpid would give the child another number and the two would
    // disagree on the folder.
    const std::string dir =
        (std::filesystem::temp_directory_path() / ("wzbench-" + std::to_string(::getpid())))
            .string();
    std::filesystem::create_directories(dir);
    const pid_t child = ::fork();
    if (child < 0) throw std::runtime_error("cannot start the process that builds the month");
    if (child == 0) {
        int status = 0;
        try {
            buildSettlementMonth(dir, prescriptions);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "building the month: %s\n", e.what());
            status = 1;
        }
        // Ends the child here, with no exit handlers or static destructors run; returning would
        // let it carry on with the caller's benchmark as a second process.
        std::_Exit(status);
    }
    int status = 0;
    // A child killed by a signal counts as failed too. The folder is then left in place, and the
    // message names it.
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("the month could not be built in " + dir);
    return dir;
}

} // namespace wz::bench
