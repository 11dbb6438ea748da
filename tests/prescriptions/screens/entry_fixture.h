/*
 * Writes a small organisation to disk, opens the entry form over it and gives tests the clicks and
 * keystrokes to drive it. Install creates the tables and rows in its constructor. Form then lets
 * the test add rows, sets the session's search path and only after that creates the EntryForm,
 * whose links to other screens are answered from members the test can set or read. The tables
 * reached through Form are those of the form's own session, while stored lines are read back
 * through a separate one.
 */
#pragma once
// A tiny organisation for the entry form's tests and the form over it, driven as a user does.
#ifndef Q_MOC_RUN
#include "core/domain/item.h"
#include "core/rules/crypt.h"
#include "core/rules/run_state.h"
#include "core/rules/text.h"
#include "core/store/session.h"
#include "support/installation.h"
#endif
#include "core/ui/field_formats.h"
#include "prescriptions/screens/entry_form.h"
#include "support/scripted_message_boxes.h"
#include "ui_test_support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <functional>
#include <memory>

namespace wz::ui {
// Shown when a comparison of boxes fails.
inline char* toString(const ShownBox& b) {
    // QCOMPARE frees this text with delete[], so it must be a fresh allocation, as QTest::toString
    // gives. The overload sits in wz::ui because it is found through the namespace of ShownBox.
    return QTest::toString(QString::fromStdString(b.kind + " [" + b.title + "] " + b.text));
}
} // namespace wz::ui

namespace entry_test {

using wz::prescriptions::EntryForm;
using wz::prescriptions::EntryFormLinks;
using wz::ui::ShownBox;
using U = wz::ui::Unigomb;
namespace store = wz::store;

// Blanks in the literal are part of the value: " 90" and "     1" are passed on with their
// padding.
inline store::Value txt(const char* s) {
    return store::Value(std::string(s));
}
// The literal has to parse as a decimal, such as "1000"; the result is dereferenced directly.
inline store::Decimal dec(const char* s) {
    return *store::Decimal::parse(s);
}

// A fixed day, so that results don't depend on when the tests run. It lies after the close of 30
// November 2026 set in Install.
inline const store::Date kToday(2026, 12, 24);

// Two prescriptions: 1 in the closed period with one line, 2 in the open one with two lines
// (the second with a prescribed item of its own); a product, a product of 98 % and a fee item.
struct Install {
    // Must stay the first member: the three paths below are initialised from it, in order of
    // declaration.
    wz::test::InstallationBuilder build;
    std::string main = build.main();
    std::string data = build.data();
    std::string org = build.org();

    // Tables are created before rows are appended to them.
    Install() {
        build.tables(data, {"micikkek", "nyomtip", "engtip", "korrtip", "orszag"})
            .tables(org, {"cikkek", "forg", "forgtet", "forghely", "ceg"});
        // tbkod is stored encrypted. tbzar splits the two prescriptions: 20 November falls in the
        // closed period, 10 December in the open one.
        build.append(org, "ceg",
                     {{"gyfnev", txt("Minta Kft.")},
                      {"tbkod", store::Value(wz::core::crypt("123456"))},
                      {"tbzar", store::Date(2026, 11, 30)}});
        build.append(
            org, "forghely",
            {{"forghely", txt("2000")}, {"forgnev", txt("Központ")}, {"antsz", txt("123456789")}});
        build.append(data, "orszag", {{"nev", txt("Magyarország")}, {"orszag", txt("348")}});
        build.append(data, "orszag", {{"nev", txt("Ausztria")}, {"orszag", txt("040")}});
        build.append(data, "nyomtip", {{"tipus", txt("E111")}, {"kod", txt("01")}});
        build.append(data, "korrtip", {{"kod", txt("K1")}, {"szoveg", txt("Önkorrekció")}});
        item("310000001", "Járókeret", "10000", "1234567");
        item("310000003", "Kerekesszék", "50000", "1222222");
        item("310000002", "Javítási díj", "3000", "9999999912003");
        // Numbers are six characters, right-aligned; seeks and comparisons need the same padding.
        header("     1", store::Date(2026, 11, 20));
        line("     1", "310000001", "1");
        header("     2", store::Date(2026, 12, 10));
        line("     2", "310000001", "1");
        line("     2", "310000003", "1", "310000001");
    }
    // One price goes into far, tbar and tbft alike, while 90 and 27 are fixed for tbsz and afa. A
    // test that needs them to differ has to append its own row.
    void item(const char* cikk, const char* nev, const char* far, const char* iso) const {
        build.append(org, "cikkek",
                     {{"cikk", txt(cikk)},
                      {"cikknev", txt(nev)},
                      {"kisz", txt("1 db")},
                      {"far", dec(far)},
                      {"tbar", dec(far)},
                      {"tbft", dec(far)},
                      {"tbsz", txt(" 90")},
                      {"afa", txt(" 27")},
                      {"isokod", txt(iso)}});
    }
    // A header as the two above, with `more` written over it.
    void header(const char* sorszam, store::Date datum, wz::test::Fields more = {}) const {
        wz::test::Fields fields = {{"sorszam", txt(sorszam)},
                                   {"datum", datum},
                                   {"forghely", txt("2000")},
                                   {"jog", store::Decimal(1, 0)},
                                   {"orvos", txt("210000000000000007")},
                                   {"taj", txt("123456788")},
                                   {"pecset", txt("1234500")},
                                   {"fdat", store::Date(2026, 12, 1)},
                                   {"bdat", store::Date(2026, 12, 2)},
                                   {"kdat", store::Date(2026, 12, 3)},
                                   {"szuldat", store::Date(1950, 5, 5)},
                                   {"bno", txt("M1610")},
                                   {"korr", false},
                                   {"hr100", false},
                                   {"sertek", dec("1000")}};
        // Extra fields go behind the defaults, so a repeated name is in the list twice and the
        // later value is the one meant to remain: {"korr", true} turns the header into a
        // correction.
        for (auto& f : more) fields.push_back(f);
        build.append(org, "forg", fields);
    }
    // Adds a line without touching its header, whose sertek stays at 1000 unless `more` changes
    // it. An empty fcikk means no separate prescribed item.
    void line(const char* sorszam, const char* cikk, const char* menny, const char* fcikk = "",
              wz::test::Fields more = {}) const {
        wz::test::Fields fields = {
            {"sorszam", txt(sorszam)}, {"cikk", txt(cikk)},   {"cikknev", txt("Tétel")},
            {"menny", dec(menny)},     {"tbsz", txt(" 90")},  {"afa", txt(" 27")},
            {"far", dec("1000")},      {"tbar", dec("1000")}, {"tbft", dec("900")},
            {"etbft", dec("900")},     {"tip", txt("A")},     {"fcikk", txt(fcikk)}};
        for (auto& f : more) fields.push_back(f);
        build.append(org, "forgtet", fields);
    }
    wz::core::RunState state() const {
        wz::core::RunState r;
        r.fokonyvtar = main;
        r.kurdir = main;
        r.maktualis = "D123456";
        // The path gets its closing slash here, as org is kept without one.
        r.aktdata = org + "/";
        r.sysdat = kToday;
        return r;
    }
};

// Member order matters: state is made from `in`, and w comes last so that the form is destroyed
// before the session, the boxes and the strings its links use. The links hold `this`, so a Form
// has to stay where it was built.
struct Form {
    Install in;
    store::Session session;
    wz::core::RunState state = in.state();
    wz::ui::ScriptedMessageBoxes boxes;
    // Returned by the find link and read at the time of the call, so a test can change it while
    // the form is open.
    std::string findResult;
    // The number the search leaves `forg` on, as the search form does; "" leaves it.
    std::string findAt;
    // One entry for each call of the extra link, in order, copied because a string_view need not
    // outlive the call.
    std::vector<std::string> extraCalls;
    std::unique_ptr<EntryForm> w;

    // `more` adds to the organisation before the form opens.
    explicit Form(const std::function<void(Install&)>& more = {}) {
        // Runs before the form exists, so the form finds the added rows when it opens.
        if (more) more(in);
        session.searchPath().setDirectories({in.org, in.data});
        EntryFormLinks links;
        links.find = [this] {
            // Moves the form's own table, since both use one session. findAt needs the padded
            // number, "     1".
            if (!findAt.empty()) forg().seek(findAt);
            return findResult;
        };
        links.extra = [this](std::string_view trk) { extraCalls.emplace_back(trk); };
        // A picker that takes the typed text as the code when the given master has it.
        links.pickItem = [](std::string_view typed, store::Table& items) {
            const auto it = wz::domain::lookupItem(items, typed);
            // An unknown item gives nine blanks, as wide as an item code.
            return it ? it->cikk : std::string(9, ' ');
        };
        links.chooseCorrectionCode = [](std::string_view) { return std::string("K5"); };
        w = std::make_unique<EntryForm>(session, state, kToday, links);
        wz::ui::test::activate(w.get());
    }
    QAbstractButton* b(U::Button which) { return w->buttons().button(which); }
    void press(U::Button which) {
        // Clicking a disabled button does nothing in Qt, so without this check a test could go on
        // as if the press had worked.
        QVERIFY2(b(which)->isEnabled(), "pressed a disabled button");
        b(which)->click();
        QApplication::processEvents();
        // A box or dialog may have taken the activation; the form needs it back for the next focus
        // check or key.
        wz::ui::test::activate(w.get());
    }
    template <class W = QWidget> W* field(const char* name) {
        // Gives null when the field is not a W.
        return qobject_cast<W*>(w->field(name));
    }
    // Goes straight to the named field, wherever the cursor stands; typeOn() is the one that
    // checks the Tab order.
    void retype(const char* name, const QString& text) {
        wz::ui::test::retype(field(name), text);
        wz::ui::test::activate(w.get());
    }
    // Types where the cursor stands, as the previous field's Tab left it, then Tab.
    void typeOn(const char* expectedField, const QString& text) {
        QWidget* here = QApplication::focusWidget();
        // Returns on a mismatch, before anything is typed into the wrong field.
        QCOMPARE(here, w->field(expectedField));
        wz::ui::test::typeText(here, text);
        QTest::keyClick(here, Qt::Key_Tab);
        QApplication::processEvents();
    }
    // The form's own open table: moving its record moves it for the form too.
    store::Table& forg() { return session.table("forg"); }
    store::Table& forgtet() { return session.table("forgtet"); }
    bool focused(const char* name) { return QApplication::focusWidget() == w->field(name); }
    // The stored lines of a prescription, read again from the file.
    std::vector<std::string> storedItems(const char* sorszam) {
        // A new session reads the file itself, so unsaved edits in the form's session don't count.
        store::Session s;
        auto& t = s.open(in.org + "/forgtet.dbf", store::openOptions("t", "sorszam"));
        std::vector<std::string> out;
        for (t.goTop(); !t.eof(); t.skip(1))
            if (t.text("sorszam") == sorszam) out.push_back(t.trimmed("cikk"));
        return out;
    }
};

} // namespace entry_test
