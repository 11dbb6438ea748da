#pragma once
// The rules that pick the export's rows and bring their values to the program's forms. Their
// arguments are Windows-1250 bytes as the reader gives them, and every rule looks at ASCII
// only; the problem text is UTF-8, ready for the table.
#include <cstddef>
#include <string>
#include <string_view>

namespace wz::eprescription {

// Legal-title number of an upper-cased title text: the first rule that matches.
int jognum(std::string_view upperTitle);

// The statuses that are taken: the upper-cased status contains one of the words.
bool statusSelected(std::string_view rpsta);

// A prescription id is kept whole when it begins with "2"; otherwise the service put a kind
// letter in front of it, which goes.
std::string normaliseId(std::string_view id);
// An item code is kept whole when it begins with a digit; otherwise without that first
// character (a letter or the apostrophe that keeps spreadsheets from eating leading zeros).
std::string normaliseCode(std::string_view code);
// Stamp serial to two characters: one gets a leading zero, more than two become "00".
std::string normaliseStampSerial(std::string_view serial);
// Blanks removed, zero-filled on the left to `width`, the last `width` characters kept. An
// empty value stays empty: zeros would make a missing TAJ number look like a valid one.
std::string zeroFilled(std::string_view value, size_t width);
// Decimal points to decimal commas, as the program writes numbers.
std::string pointsToCommas(std::string_view value);

// The numeric value of a number text with a decimal comma (or point), in hundredths, read as
// far as it is a number ("2 db" is 2): 0 for a text that does not begin with one.
long long hundredthsOf(std::string_view text);

// How a number of the export fares against the numeric field that takes it.
enum class NumberFault { None, NotANumber, Negative, TooLarge };
struct NumberField {
    int width = 0;
    int decimals = 0;
};
// Empty counts as 0. Only a plain decimal number is one ("1e308" and "2 db" are not); a negative
// one only where `negativeAllowed`. The field's room for a sign is kept, since corrections
// store their values negated there, so 9999,99 is the most an N(8,2) takes.
NumberFault checkNumber(std::string_view text, NumberField field, bool negativeAllowed = false);
// The problem text of a faulty number, naming its column; empty for none.
std::string numberProblem(std::string_view column, NumberFault fault);

// What a row's problem text is built from.
struct RowFacts {
    bool dateMissing = false; // kivd, kiadd or felird empty
    std::string_view eVeny;   // normalised, trimmed
    std::string_view pVeny;
    bool eVenyRecorded = false; // only asked for an id of 18 characters
    bool pVenyRecorded = false;
    bool itemInMaster = true;
    std::string numbers; // the numbers' problem texts, numberProblem() joined
};
// The problem texts in their order, each followed by one blank; empty when none.
std::string problemText(const RowFacts& facts);

} // namespace wz::eprescription
