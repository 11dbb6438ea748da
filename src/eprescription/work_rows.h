#pragma once
// The work rows of a read as the load takes them: one row of evx at a time, its fields found by
// name once, so a load of any size holds a row and not the table.
#include "core/store/table.h"

#include <string>

namespace wz::eprescription {

// The work row fields the load reads, trimmed where the load compares or stores them trimmed.
struct WorkRow {
    uint32_t recno = 0;
    std::string eVeny, pVeny, jel, hiba, taj, irpecs, irpecssz, jogcim, irneak, kiadmlap, kgyig,
        allamp, orszagkod, nev, eucard, bno, szakpecs, helyett, felmeny, felttt, surg, kiadttt,
        kiadmeny, kiadgysz;
    store::Date kivd, kiadd, felird, szakd, szuld;
    std::string numberFault; // "kiadmeny: 100000" for a number that keeps it from loading
    bool marked() const;
    // p_veny when there is one, else e_veny
    const std::string& id() const { return pVeny.empty() ? eVeny : pVeny; }
};

// How much of a row is read: each later step needs less than the walk that judges the rows.
enum class RowPart {
    Marks,  // jel and hiba
    Line,   // what a line is written from: ids, jel, the item, quantities and serial number
    Header, // a line and what its header is written from
    All,    // everything, the check of the numbers included
};

class WorkRowReader {
public:
    explicit WorkRowReader(store::Table& evx);
    // The current record of evx into `row`, whose strings keep their room for the next one. The
    // fields outside `part` keep what they held.
    void read(WorkRow& row, RowPart part = RowPart::All) const;

private:
    store::Table& evx_;
    struct Field {
        int index;
        bool trimmed;
        RowPart part;
        std::string WorkRow::*member;
    };
    std::vector<Field> texts_;
    int kivd_, kiadd_, felird_, szakd_, szuld_;
    struct Number {
        int index;
        const char* name;
        int width, decimals;
        bool negativeAllowed;
    };
    std::vector<Number> numbers_;
};

} // namespace wz::eprescription
