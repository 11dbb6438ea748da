#pragma once
// Internal: the demo installation's code tables.
#include <string>
#include <vector>

namespace wz::core::demo {

struct CorrectionType {
    std::string kod, szoveg, magyar1, magyar2;
};
struct CodeText {
    std::string kod, szoveg;
};
struct Diagnosis {
    std::string kod10, nev, ervKezd, ervVege;
};

std::vector<CorrectionType> correctionTypes();
std::vector<CodeText> permitTypes(); // engtip
std::vector<CodeText> formTypes();   // nyomtip
std::vector<Diagnosis> diagnoses();  // bnotorzs

} // namespace wz::core::demo
