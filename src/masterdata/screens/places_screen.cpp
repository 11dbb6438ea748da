/*
 * Maintains the list of places, each with a code, a name and an identifier, on a form with a grid
 * and record buttons. The table `forghely` holds the current record; showRecord() fills the fields
 * from it and writeFields() stores the name and identifier. The code is checked by
 * checkPlaceCode() both when its field is left and when a new record is saved, and its answer
 * decides between accepting, staying in the field and undoing the whole addition. The buttons and
 * grid stand on the table, so they are built after it is opened and destroyed before it closes.
 */
#include "masterdata/screens/places_screen.h"

#include "core/store/session.h"
#include "core/ui/field_width.h"
#include "core/ui/form_runtime.h"
#include "core/ui/message_boxes.h"
#include "core/ui/record_list.h"
#include "core/ui/table_grid.h"
#include "masterdata/places.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QVBoxLayout>

namespace wz::masterdata {
namespace {

std::string text(const QLineEdit* e) {
    return e->text().toStdString();
}

} // namespace

PlacesScreen::PlacesScreen(store::Session& session, QWidget* parent) : ui::Screen(session, parent) {
    tables().kinyit("ceg");
    tables().kinyit("forghely", "forghely", "forghely", true);
    setWindowTitle(QStringLiteral("Forgalmazói helyek"));
    setObjectName(QStringLiteral("forghely"));

    auto* layout = new QVBoxLayout(this);
    auto* fields = new QGridLayout;
    code_ = new QLineEdit(this);
    code_->setObjectName(QStringLiteral("forghely"));
    code_->setMaxLength(4);
    // Allows zero to four digits, so a short code such as "12" can be typed; whether it is
    // acceptable is left to checkPlaceCode().
    code_->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,4}")), code_));
    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("forgnev"));
    name_->setMaxLength(40);
    antsz_ = new QLineEdit(this);
    antsz_->setObjectName(QStringLiteral("antsz"));
    antsz_->setMaxLength(9);
    ui::fitToLength(code_, true);
    ui::fitToLength(name_);
    ui::fitToLength(antsz_, true);
    fields->addWidget(new QLabel(QStringLiteral("Kód"), this), 0, 0);
    fields->addWidget(code_, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("Megnevezés"), this), 1, 0);
    fields->addWidget(name_, 1, 1, 1, 2);
    fields->addWidget(new QLabel(QStringLiteral("ÁNTSZ szám"), this), 2, 0);
    fields->addWidget(antsz_, 2, 1);
    fields->addWidget(new QLabel(QStringLiteral("( Kilencjegyű azon. )"), this), 2, 2);
    layout->addLayout(fields);

    grid_ = new ui::TableGrid(table(),
                              {ui::gridColumn("forghely", "Kód", 0),
                               ui::gridColumn("forgnev", "Megnevezés", 0),
                               ui::gridColumn("antsz", "ÁNTSZ szám", 0)},
                              this);
    layout->addWidget(grid_);

    runtime_ = std::make_unique<ui::FormRuntime>(this);
    // Runs when the cursor leaves the code. Save does its own check in append_after_function(), so
    // a code field that was never left is covered too.
    runtime_->addField(code_, {{}, [this] { return leaveCode(); }});
    runtime_->addField(name_);
    runtime_->addField(antsz_);

    // Takes the runtime and this screen's hooks, so it comes after the fields are registered.
    // Until it exists, leaveCode() accepts.
    gomb_ = std::make_unique<ui::Unigomb>(this, this->session(), "forghely", *this, runtime_.get());
    gomb_->button(ui::Unigomb::Gomb_Find)->hide();
    gomb_->button(ui::Unigomb::Gomb_Print)->hide();
    layout->addWidget(gomb_.get());

    ui::linkListToButtons(*grid_, *gomb_, [this] { showRecord(); });

    table().goTop();
    // The code is typed only into a new place: designed disabled, set_etc_control enables it.
    code_->setEnabled(false);
    gomb_->initialize();
    refresh_form();
}

PlacesScreen::~PlacesScreen() {
    // The buttons and the grid go before the tables they stand on.
    gomb_.reset();
    // Deleting the grid here detaches it from its parent, so the base class does not delete it
    // again.
    delete grid_;
    grid_ = nullptr;
    try {
        // Drops unsaved changes before the tables close, as when the screen is left in the middle
        // of an addition.
        session().rollbackAll();
        tables().closeAll();
    } catch (...) { // a destructor must not throw; the session closes what is left at the end
    }
}

store::Table& PlacesScreen::table() {
    return session().table("forghely");
}

// Checks the code just while a new place is being added. Abandon gives up the addition: the cursor
// stays for now and the undo runs from the event loop right after.
ui::Leave PlacesScreen::leaveCode() {
    if (!gomb_ || gomb_->state() != ui::Unigomb::State::Appending) return ui::Leave::accept();
    switch (checkPlaceCode(table(), text(code_), ui::messageBoxes())) {
    case PlaceCode::Accept:
        return ui::Leave::accept();
    case PlaceCode::Abandon:
        // Not from inside the focus change that is running the check.
        QTimer::singleShot(0, this, [this] { gomb_->undo(); });
        return ui::Leave::stay();
    // Both answers keep the cursor in the code field for another try.
    case PlaceCode::Refuse:
    case PlaceCode::Taken:
        break;
    }
    return ui::Leave::stay();
}

// The code is left out, so modifying a place cannot change it; append_after_function() writes it
// for a new one.
void PlacesScreen::writeFields() {
    store::Table& t = table();
    t.replace("forgnev", text(name_));
    t.replace("antsz", text(antsz_));
}

// Refuses by returning false before anything is written; the code and the other fields go into the
// record after Accept alone.
bool PlacesScreen::append_after_function() {
    // Save pressed while the cursor was elsewhere: the code has not been checked yet.
    switch (checkPlaceCode(table(), text(code_), ui::messageBoxes())) {
    case PlaceCode::Accept:
        break;
    case PlaceCode::Abandon:
        // Deferred because this hook is called by the buttons during Save, and undo() would start
        // on the same object before that call has returned. With `this` as context the timer is
        // dropped if the screen is destroyed first.
        QTimer::singleShot(0, this, [this] { gomb_->undo(); });
        return false;
    case PlaceCode::Refuse:
    case PlaceCode::Taken:
        // Save left the cursor elsewhere, so it is put back on the code that has to be corrected.
        code_->setFocus(Qt::OtherFocusReason);
        return false;
    }
    table().replace("forghely", text(code_));
    writeFields();
    return true;
}

bool PlacesScreen::modify_after_function() {
    writeFields();
    return true;
}

// Opens the code for a new place and locks the grid, so that the list cannot move off the record
// being filled in.
void PlacesScreen::set_etc_control() {
    code_->setEnabled(true);
    grid_->setEnabled(false);
}

// Locks the grid but leaves the code field closed, since an existing place keeps its code.
void PlacesScreen::set_etc_control2() {
    grid_->setEnabled(false);
}

// Shows the stored values without their padding blanks; with no record, as in an empty table, the
// fields are emptied so that nothing of an earlier record remains.
void PlacesScreen::showRecord() {
    store::Table& t = table();
    const bool has = t.hasRecord();
    code_->setText(has ? ui::qs(t.trimmed("forghely")) : QString());
    name_->setText(has ? ui::qs(t.trimmed("forgnev")) : QString());
    antsz_->setText(has ? ui::qs(t.trimmed("antsz")) : QString());
}

void PlacesScreen::refresh_form() {
    // The buttons or the grid may not exist yet, or be gone already in the destructor; there is
    // then nothing to refresh.
    if (!gomb_ || !grid_) return;
    showRecord();
    ui::followRecord(*grid_, *gomb_);
}

} // namespace wz::masterdata
