#pragma once
// Loading the work rows of a read as prescriptions: each run of adjacent rows with one
// prescription id becomes a header in forg with a line in forgtet per row, numbered after the
// highest stored number, and everything is appended in one transaction at the end, so a load
// that fails or dies half-way leaves forg and forgtet as they were.
#include "core/rules/messages.h"
#include "core/rules/progress.h"
#include "core/store/session.h"
#include "eprescription/import_paths.h"
#include "eprescription/interfaces.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace wz::eprescription {

struct LoadCounters {
    size_t olvasott = 0;  // "Olvasott:" rows that could begin a prescription
    size_t hibas = 0;     // "Hibás:" loaded rows that carry a problem text
    size_t marLetezo = 0; // "Már létező:" rows refused for their id
    size_t torolt = 0;    // "Törölt:" rows marked left out
    size_t betoltott = 0; // "Betöltött:" prescriptions loaded
    friend bool operator==(const LoadCounters&, const LoadCounters&) = default;
};

enum class LoadStatus {
    NothingToLoad, // every row marked (or none): "Nincs feldolgozható tétel!"
    Declined,      // the user said No to loading rows that need completing
    Loaded,        // done: "A beolvasás megtörtént."
};

struct LoadResult {
    LoadStatus status = LoadStatus::NothingToLoad;
    LoadCounters counters;
    int firstNumber = 0; // the numbers given, when any prescription was loaded
    int lastNumber = 0;
    // What failed after the prescriptions were committed (the load holds); empty when nothing.
    std::string afterCommitFailure;
};

// The load of "Forgalomba betölt" from evx in the workstation's folder; `forghely` is the
// dispensing place chosen on the screen now, given to every prescription of the load. It throws
// only for a failure before the commit, which leaves forg and forgtet as they were; one after it
// is told through `messages` with what was loaded, and kept in afterCommitFailure.
LoadResult loadWorkRows(store::Session& session, const ImportPaths& paths,
                        std::string_view forghely, core::Messages& messages,
                        CountryChooser& countries, core::Progress* progress = nullptr);

// What a failure after the commit is told with: what was loaded, by its numbers.
std::string committedText(const LoadResult& result);

// Stamp number of the header: five digits get a leading zero, six stay; the serial follows.
// Any other length gives no stamp.
std::string headerStamp(std::string_view irpecs, std::string_view irpecssz);
// Months between recommendation and prescribing as two digits, "99" above 96.
std::string monthsBetween(store::Date felird, store::Date szakd);
// The patient counts as Hungarian: no citizenship, country code HU or citizenship "magyar".
bool hungarianPatient(std::string_view allamp, std::string_view orszagkod);

} // namespace wz::eprescription
