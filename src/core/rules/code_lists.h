#pragma once
// The fixed code lists that combo boxes and checks read. Texts keep their leading blanks: the
// three-character codes are right-aligned as they are stored in the fields.
#include <array>
#include <string_view>

namespace wz::core {

// Support types, the item's `tbsz`.
inline constexpr std::array<std::string_view, 13> kXtamsz = {
    "  0", " 50", " 70", " 80", " 85", " 90", " 95", " 98", "100", " NT", "FIX", "TFX", "MFX"};

// VAT codes, the item's `afa`; the last is the current general rate.
inline constexpr std::array<std::string_view, 5> kXafa = {"TAM", "  5", " 20", " 25", " 27"};

// Legal titles by the prescription's `jog` (1-9), with their short forms.
inline constexpr std::array<std::string_view, 9> kXjogcim = {
    "Normatív", "Honvédelem",   "Közgyógy",       "Üzemi baleset", "Eü.kiemelt",
    "Eü.emelt", "Kgy+Eü.emelt", "Kgy+Eü.kiemelt", "Hadirokkant"};
inline constexpr std::array<std::string_view, 9> kXjogcim2 = {"Ált", "Hon", "Kgy", "Üb", "EüK",
                                                              "EüE", "K+E", "K+K", "Hr"};

// Settlement frequencies, the organisation's `tbdb` (settlements per month).
inline constexpr std::array<std::string_view, 3> kXelszam = {"1", "2", "4"};

// VAT status, the organisation's `afakor`: the text shown and the code stored.
struct AfakorEntry {
    std::string_view text;
    std::string_view code;
};
inline constexpr std::array<AfakorEntry, 2> kXafakor = {
    AfakorEntry{"ÁFA körbe tartozó tevékenység", "00"}, AfakorEntry{"Alanyi adómentes", "01"}};

// Element `i` counted from 1, as the lists are numbered; the empty text outside the list.
template <size_t N>
constexpr std::string_view element(const std::array<std::string_view, N>& list, int i) {
    return i >= 1 && static_cast<size_t>(i) <= N ? list[static_cast<size_t>(i - 1)]
                                                 : std::string_view{};
}

constexpr std::string_view xtamsz(int i) {
    return element(kXtamsz, i);
}
constexpr std::string_view xafa(int i) {
    return element(kXafa, i);
}
constexpr std::string_view xjogcim(int jog) {
    return element(kXjogcim, jog);
}
constexpr std::string_view xjogcim2(int jog) {
    return element(kXjogcim2, jog);
}
constexpr std::string_view xelszam(int i) {
    return element(kXelszam, i);
}

// The text for a stored `afakor` code, or the empty text for an unknown one.
std::string_view xafakorText(std::string_view code);

} // namespace wz::core
