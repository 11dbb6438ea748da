#pragma once
// What the import asks of its screen besides message boxes: the country of a foreign patient
// (the progress of long work is a core::Progress). The screen answers with dialogs, a test with
// a script.
#include <cstddef>
#include <string>
#include <string_view>

namespace wz::eprescription {

class CountryChooser {
public:
    virtual ~CountryChooser() = default;
    // The three-character country code followed by the two-character form type code; blanks
    // (or an empty text) when the user chose nothing.
    virtual std::string choose(std::string_view patientName, std::string_view citizenship,
                               std::string_view euFormType, std::string_view euCardNumber) = 0;
};

} // namespace wz::eprescription
