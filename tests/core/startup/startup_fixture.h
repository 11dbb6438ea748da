/*
 * Gives start-up tests a ready set of collaborators and a way to compare tables before and after.
 * StartupTest owns the installation, session, run state and scripted screens, and start() passes
 * them to a new Startup each time, so a test fills the installation first, starts once or more,
 * then inspects those members. snapshot() turns a table into plain strings that compare with ==.
 */
#pragma once
// Runs start-up over a fixture installation with a scripted screen, a fixed day and no drives.
#include "core/platform/clock.h"
#include "core/platform/volumes.h"
#include "core/startup/startup.h"
#include "installation_fixture.h"
#include "scripted_ui.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace wz::core::test_support {

// Every field of a table (name type length decimals) and every record as stored, deleted mark
// first: what an upgrade must keep.
struct TableSnapshot {
    std::vector<std::string> fields;
    std::vector<std::string> records;
    std::vector<std::string> tags;
    friend bool operator==(const TableSnapshot&, const TableSnapshot&) = default;
};

// Text keeps its padding, a date gives its number (15 January 2025 reads 20250115), and a value of
// no listed type gives an empty text.
inline std::string shown(const store::Value& v) {
    if (const auto* s = std::get_if<std::string>(&v)) return *s;
    if (const auto* d = std::get_if<store::Decimal>(&v)) return d->toString();
    if (const auto* d = std::get_if<store::Date>(&v)) return std::to_string(d->ymd);
    if (const auto* b = std::get_if<bool>(&v)) return *b ? "T" : "F";
    if (const auto* i = std::get_if<int64_t>(&v)) return std::to_string(*i);
    return {};
}

inline TableSnapshot snapshot(const fs::path& table) {
    // A session apart from the fixture's, so that reading a table adds nothing to the aliases a
    // test checks.
    store::Session s;
    store::Table& t = s.open(table.string());
    TableSnapshot out;
    for (int i = 0; i < t.fieldCount(); ++i) {
        const store::FieldDef& f = t.field(i);
        out.fields.push_back(f.name + " " + f.type + std::to_string(f.length) + "," +
                             std::to_string(f.decimals));
    }
    // Without this the walk would pass over deleted records, and an upgrade that lost them would
    // go unnoticed.
    t.setShowDeleted(true);
    for (t.goTop(); !t.eof(); t.skip(1)) {
        std::string rec = t.deleted() ? "*" : " ";
        for (int i = 0; i < t.fieldCount(); ++i) rec += "|" + shown(t.get(i));
        out.records.push_back(rec);
    }
    out.tags = t.tagNames();
    return out;
}

class StartupTest : public ::testing::Test {
protected:
    Installation inst;
    store::Session session;
    RunState state;
    ScriptedStartupUi ui;
    RecordingErrorUi errors;
    FixedClock clock{Date(2025, 1, 15)};
    FolderVolumes volumes{{}};
    bool developerMode = false;

    Startup::Result start() {
        // Only the Startup is new on each call; state, session and the lists in ui carry over from
        // an earlier start.
        Startup startup(inst.main, session, state, ui, errors, clock, volumes);
        startup.setDeveloperMode(developerMode);
        return startup.prepare();
    }
    // The error boxes shown, for failure messages.
    std::string errorText() const {
        std::string out;
        for (const auto& m : errors.shown) out += m.title + ": " + m.text + "\n";
        for (const auto& m : ui.boxes.shown) out += m.title + ": " + m.text + "\n";
        return out;
    }
};

} // namespace wz::core::test_support
