#pragma once
// Positions of the import table's fields, found by name in the schema once, so the steps
// address a row by position without a second copy of the layout.
#include "eprescription/export_reader.h"
#include "eprescription/selection.h"

#include <string_view>
#include <vector>

namespace wz::eprescription {

struct EvenyColumns {
    int rpsta, kuldnev, kuldd, kiadnev, kiadd, p_veny, e_veny, termtip, felird, ervd, kivd, surg,
        bno, irtip, irnev, irpecs, irpecssz, irintezm, irneak, naplo, szakd, szakpecs, szaknev,
        szaknaplo, meltengsz, nem, nev, szuld, taj, eucard, allamp, orszagkod, kgyig, kgyd, helyett,
        felcikkn, felttt, jogcim, felmeny, felme, felkiho, javgysz, felhmeny, kiadcikkn, kiadttt,
        kiadmeny, kiadme, kiadkiho, kiadgysz, kiadmlap, far, tamog, terit, kvazi, forghely, hiba,
        jel;
    int count;                // every field of the table
    int fileColumns;          // the fields that take the export's columns (all but the work fields)
    std::vector<int> copied;  // taken into the work table as they are
    std::vector<int> numbers; // decimal point turned into a comma
};

const EvenyColumns& evenyColumns();

// The numbers of a row, each checked against the field of forgtet it stands for.
struct NumberColumn {
    int column;
    const char* name;
    NumberField field;
    bool negativeAllowed; // the file's own amounts, only shown, may be negative
    bool loaded;          // a fault keeps the row's prescription from being loaded
};
const std::vector<NumberColumn>& numberColumns();
// The export's columns as the reader takes them.
std::vector<ExportColumn> exportColumns();

} // namespace wz::eprescription
