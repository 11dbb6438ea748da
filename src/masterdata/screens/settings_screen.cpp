/*
 * Edits the settings record of the organisation together with the installation-wide record in
 * wzelbor. There is no separate saving step: each field's leave check writes its value or passes
 * it to OrganisationSettings, which may answer with a different value to show. FormRuntime calls
 * these checks as the focus moves and keeps the user in a field whose check says stay. OK and
 * Escape therefore only validate the field still in focus and close. The tables are opened first
 * and closed last, since fields and settings work on them throughout.
 */
#include "masterdata/screens/settings_screen.h"

#include "core/rules/run_state.h"
#include "core/startup/error_texts.h"
#include "core/store/session.h"
#include "core/ui/control_walk.h"
#include "core/ui/field_formats.h"
#include "core/ui/field_width.h"
#include "core/ui/message_boxes.h"
#include "masterdata/dir_entries.h"
#include "masterdata/organisation.h"
#include "masterdata/screens/first_run_screen.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <exception>

namespace wz::masterdata {
namespace {

// A value the table cannot hold is refused where it was typed.
template <class Write> ui::Leave stored(Write write) {
    // The message is shown before stay() is returned, so the user reads the reason and is then
    // still in the field. Only exceptions derived from std::exception are turned into a refusal;
    // others pass through to the caller.
    try {
        write();
        return ui::Leave::accept();
    } catch (const std::exception& e) {
        ui::messageBoxes().error(core::failureText(e), "");
        return ui::Leave::stay();
    }
}

} // namespace

SettingsScreen::SettingsScreen(store::Session& session, core::RunState& state, QWidget* parent)
    : ui::Screen(session, parent) {
    tables().kinyit(entryOrNew(state.fokonyvtar, "wzelbor.dbf").string(), "wzelbor");
    tables().kinyit("ceg");
    store::Table& ceg = this->session().table("ceg");
    store::Table& root = this->session().table("wzelbor");
    // Both tables are put on their first record before anything reads them: the settings object
    // and the fields below take their values from the current record.
    ceg.goTop();
    root.goTop();
    settings_ = std::make_unique<OrganisationSettings>(ceg, root, state, ui::messageBoxes(),
                                                       passwordKey(state.fokonyvtar));
    setObjectName(QStringLiteral("ceg"));
    setWindowTitle(QStringLiteral("Rendszerjellemzők, elszámoló szervezet adatai"));

    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    runtime_ = std::make_unique<ui::FormRuntime>(this);
    OrganisationFields::Checks checks;
    // The checks run when a field is left, long after this constructor has set fields_, so they
    // may use it although it is still null here. The value handed back is put into the field, so
    // what is shown is what the settings decided.
    checks.tbzar = [this, &ceg] {
        fields_->tbzar->setDate(settings_->leaveTbzar(ceg.date("tbzar")));
        return ui::Leave::accept();
    };
    checks.tbsorsz = [this, &ceg] {
        fields_->tbsorsz->setText(
            ui::qs(settings_->leaveTbsorsz(ceg.number("tbsorsz")).toString()));
        return ui::Leave::accept();
    };
    // Needs runtime_, to which it adds its own fields first; the fields added below come after
    // them.
    fields_ = std::make_unique<OrganisationFields>(
        this, grid, 0, ceg, *runtime_, QStringLiteral("TB elszámolás sorszáma"), std::move(checks));
    int row = fields_->nextRow();

    ereport_ = new QGroupBox(QStringLiteral("E-jelentés adatai"), this);
    auto* eGrid = new QGridLayout(ereport_);
    ejelnev_ = new QLineEdit(ereport_);
    ejelnev_->setObjectName(QStringLiteral("ejelnev"));
    ejelnev_->setMaxLength(20);
    ui::fitToLength(ejelnev_);
    ejelnev_->setText(ui::qs(ceg.trimmed("ejelnev")));
    ejelpass_ = new QLineEdit(ereport_);
    ejelpass_->setObjectName(QStringLiteral("ejelpass"));
    ejelpass_->setMaxLength(20);
    ejelpass_->setEchoMode(QLineEdit::Password);
    ui::fitToLength(ejelpass_);
    ejelpass_->setText(ui::qs(settings_->password()));
    eGrid->addWidget(new QLabel(QStringLiteral("User-név"), ereport_), 0, 0);
    eGrid->addWidget(ejelnev_, 0, 1);
    eGrid->addWidget(new QLabel(QStringLiteral("Password"), ereport_), 1, 0);
    eGrid->addWidget(ejelpass_, 1, 1);
    // Without the external program there is nothing to hand the account to; the stored
    // values stay as they are.
    ereport_->setEnabled(settings_->ereportFieldsEnabled());
    // The group spans all four columns; the rows below use column 0 for the label, and the path
    // takes the remaining three. Each row++ moves on only after the last widget of its row.
    grid->addWidget(ereport_, row++, 0, 1, 4);

    evpath_ = new QLineEdit(this);
    evpath_->setObjectName(QStringLiteral("evpath"));
    evpath_->setMaxLength(80);
    // Shown only: the field is not added to the runtime and has no check that would write it back.
    ui::showReadOnly(evpath_);
    ui::fitToLength(evpath_);
    evpath_->setText(ui::qs(settings_->evpathShown()));
    grid->addWidget(new QLabel(QStringLiteral("Letöltött e-vény helye:"), this), row, 0);
    grid->addWidget(evpath_, row++, 1, 1, 3);

    tb400dat_ = new ui::DateEdit(this);
    tb400dat_->setObjectName(QStringLiteral("tb400dat"));
    tb400dat_->setDate(root.date("tb400dat"));
    grid->addWidget(new QLabel(QStringLiteral("Jelentés-módosítás érvénybe lépése"), this), row, 0);
    grid->addWidget(tb400dat_, row++, 1);

    // The first entry of the pair runs on entering the field, the second on leaving it; an empty
    // one means nothing to do.
    runtime_->addField(ejelnev_, {{}, [this, &ceg] {
                                      const std::string name = ejelnev_->text().toStdString();
                                      const ui::Leave l =
                                          stored([&] { ceg.replace("ejelnev", name); });
                                      // The settings hear of the new name only once the record
                                      // holds it; after a refused write the user stays in the
                                      // field and nothing follows from the name.
                                      if (l.kind == ui::Leave::Kind::Accept)
                                          settings_->leaveEjelnev(name);
                                      return l;
                                  }});
    runtime_->addField(ejelpass_, {{}, [this] {
                                       return stored([this] {
                                           settings_->setPassword(ejelpass_->text().toStdString());
                                       });
                                   }});
    runtime_->addField(tb400dat_, {[this] {
                                       settings_->enterTb400dat();
                                       return true;
                                   },
                                   [this] { return leaveTb400dat(); }});
    // Escape does not discard: fields already left have been written, so it closes the same way as
    // OK.
    runtime_->setEscape([this] { ok(); });

    ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok_->setObjectName(QStringLiteral("ok"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    layout->addLayout(buttons);
    on(ok_, &QPushButton::clicked, [this] { ok(); });
    ui::keepDisabledTextBlack(this);
    fields_->gyfnev->setFocus(Qt::OtherFocusReason);
}

SettingsScreen::~SettingsScreen() {
    // Fields and settings were built on the open tables, so they go before closeAll() closes those
    // tables. Left to the members' own destruction they would still exist after the closing.
    fields_.reset();
    settings_.reset();
    try {
        tables().closeAll();
    } catch (...) { // a destructor must not throw; the session closes what is left at the end
    }
}

// Writes the date first and then lets the settings answer with the one to show. An empty date is a
// value of its own, not a missing one, and is stored like any other.
ui::Leave SettingsScreen::leaveTb400dat() {
    const std::optional<core::Date> d = tb400dat_->date();
    if (!d) return ui::Leave::stay(); // an impossible or half-typed date is not stored
    const store::Date value = *d;
    session().table("wzelbor").replace("tb400dat", store::Value(value));
    tb400dat_->setDate(settings_->leaveTb400dat(value));
    return ui::Leave::accept();
}

void SettingsScreen::ok() {
    // Pressing Escape does not move the focus, so the check of the current field has not run yet.
    // If it refuses, the screen stays open with the cursor there.
    if (!runtime_->validateFocused()) return;
    accept();
}

} // namespace wz::masterdata
