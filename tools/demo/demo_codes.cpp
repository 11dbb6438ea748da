/*
 * Supplies the rows of the demo's code tables, which writeCodeTables in demo_installation.cpp
 * copies field by field into the table files. The correction types are worked out by crossing line
 * kinds with correction kinds; the permit types, form types and diagnoses are fixed lists. Nothing
 * is shared or cached: each call builds a fresh vector that the caller owns, and its order is the
 * order in which the rows are written.
 */
#include "demo/demo_codes.h"

namespace wz::core::demo {

std::vector<CorrectionType> correctionTypes() {
    // The second character is the kind of correction, the same for every line kind; the
    // first is the line kind ("4" product, J/L repair material/labour, R/M maintenance
    // material/labour). Kind 4 withdraws the earlier settlement.
    struct Kind {
        char digit;
        const char* name;
        const char* line1;
        const char* line2;
    };
    const Kind kinds[] = {
        {'1', "adatjavítás", "Az elszámolt vény adatainak javítása,",
         "a támogatás összege nem változik."},
        {'2', "támogatás javítása", "Az elszámolt támogatás helyesbítése,",
         "a különbözet kerül elszámolásra."},
        {'3', "mennyiség javítása", "Az elszámolt mennyiség helyesbítése,",
         "a különbözet kerül elszámolásra."},
        {'4', "visszavonás", "A korábban elszámolt vény teljes visszavonása,",
         "a támogatás visszafizetésre kerül."},
        {'5', "önkorrekció (elmaradás)", "Korábban elmaradt tétel utólagos elszámolása",
         "önellenőrzés alapján."},
        {'6', "kizárt tétel", "Ellenőrzés során kizárt tétel ismételt benyújtása",
         "a kifogás javítása után."},
    };
    struct Line {
        char letter;
        const char* name;
        // The lowest correction digit this line kind takes; kinds below it are skipped.
        char firstDigit;
    };
    const Line lines[] = {
        {'4', "Gyse korr.", '1'},
        {'J', "Javítás anyag korr.", '2'},
        {'L', "Javítás munkadíj korr.", '2'},
        {'M', "Karbantartás munkadíj korr.", '2'},
        {'R', "Karbantartás anyag korr.", '2'},
    };
    std::vector<CorrectionType> out;
    for (const Line& l : lines)
        for (const Kind& k : kinds) {
            // Plain character comparison works because '0' to '9' are consecutive. For J, '1' is
            // below '2' and is skipped, so its first code is J2.
            if (k.digit < l.firstDigit) continue;
            // The letter is made a string first, since adding two chars would give an integer. '4'
            // and '1' give "41".
            out.push_back({std::string(1, l.letter) + k.digit, std::string(l.name) + ", " + k.name,
                           k.line1, k.line2});
        }
    return out;
}

std::vector<CodeText> permitTypes() {
    return {
        {"EGY", "Egyedi méltányosság"},
        {"KIE", "Kiemelt méltányosság"},
        {"ESE", "Eseti méltányosság"},
        {"KUL", "Külföldi gyógykezelés utáni ellátás"},
    };
}

// The codes are text: the leading zero is part of them.
std::vector<CodeText> formTypes() {
    return {
        {"01", "Európai egészségbiztosítási kártya"},
        {"02", "Ideiglenes helyettesítő igazolás"},
        {"03", "S1 nyomtatvány (bejelentkezés)"},
        {"04", "S2 nyomtatvány (tervezett ellátás)"},
        {"05", "Kétoldalú egyezmény szerinti igazolás"},
        {"06", "Egyéb nemzetközi egyezmény"},
    };
}

// Validity runs from ervKezd to ervVege as yyyymmdd text, 29991231 standing for no end. Z8900
// ended in 2013, and L8910 and U0710 start later than the rest, so the list also has codes that
// are not valid on every date.
std::vector<Diagnosis> diagnoses() {
    return {
        {"E1090", "Inzulin-dependens diabetes mellitus szövődmény nélkül", "19950101", "29991231"},
        {"E1190", "Nem inzulin-dependens diabetes mellitus szövődmény nélkül", "19950101",
         "29991231"},
        {"E1150", "Nem inzulin-dependens diabetes keringési szövődményekkel", "19950101",
         "29991231"},
        {"G8200", "Petyhüdt paraplegia", "19950101", "29991231"},
        {"G8210", "Spasticus paraplegia", "19950101", "29991231"},
        {"H9030", "Kétoldali idegi halláscsökkenés", "19950101", "29991231"},
        {"H9120", "Hirtelen kialakult idiopathiás halláscsökkenés", "19950101", "29991231"},
        {"I8300", "Alsó végtag visszértágulata fekéllyel", "19950101", "29991231"},
        {"I8390", "Alsó végtag visszértágulata fekély és gyulladás nélkül", "19950101", "29991231"},
        {"L8900", "Felfekvés (decubitus) I. stádium", "19950101", "29991231"},
        {"L8910", "Felfekvés (decubitus) II. stádium", "20010401", "29991231"},
        {"M1700", "Kétoldali primer gonarthrosis", "19950101", "29991231"},
        {"M1710", "Egyéb primer gonarthrosis", "19950101", "29991231"},
        {"M1610", "Egyéb primer coxarthrosis", "19950101", "29991231"},
        {"N3940", "Egyéb meghatározott vizelet-incontinentia", "19950101", "29991231"},
        {"S7200", "Combnyaktörés", "19950101", "29991231"},
        {"S8200", "Térdkalácstörés", "19950101", "29991231"},
        {"T9340", "Alsó végtag amputációjának következményei", "19950101", "29991231"},
        {"Z9330", "Colostomiás állapot", "19950101", "29991231"},
        {"Z8900", "Ujj(ak) szerzett hiánya", "19950101", "20131231"}, // closed
        {"U0710", "Koronavírus-betegség (azonosított vírus)", "20200301", "29991231"},
    };
}

} // namespace wz::core::demo
