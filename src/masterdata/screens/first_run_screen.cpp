/*
 * Builds the organisation form and writes each field into the current record of `ceg` as the field
 * is left or a list choice is made, so closing the screen has nothing left to save. The form
 * runtime calls the store functions, and their answer decides whether the cursor may leave the
 * field. Since the record is always ahead of the screen, the final check in ok() reads the table
 * and not the widgets. The table must be open and on a record before the fields are built, because
 * they read it at once.
 */
#include "masterdata/screens/first_run_screen.h"

#include "core/rules/code_lists.h"
#include "core/rules/crypt.h"
#include "core/startup/error_texts.h"
#include "core/store/session.h"
#include "core/ui/field_formats.h"
#include "core/ui/field_width.h"
#include "core/ui/message_boxes.h"
#include "masterdata/organisation.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <exception>

namespace wz::masterdata {
namespace {

// Every name passed in is also the name of the column the field shows, so a widget can be found by
// its column.
QLineEdit* textField(QWidget* form, const char* name, int maxLength, bool digits = false) {
    auto* e = new QLineEdit(form);
    e->setObjectName(QLatin1String(name));
    e->setMaxLength(maxLength);
    ui::fitToLength(e, digits);
    return e;
}

// A value the table cannot hold (a letter outside its code page) is refused where it was
// typed, with the store's own explanation.
template <class Write> bool written(Write write) {
    // Turns a thrown store failure into an error box and false; storeText uses that to hold the
    // cursor in the field.
    try {
        write();
        return true;
    } catch (const std::exception& e) {
        ui::messageBoxes().error(core::failureText(e), "");
        return false;
    }
}

} // namespace

OrganisationFields::OrganisationFields(QWidget* form, QGridLayout* grid, int row, store::Table& ceg,
                                       ui::FormRuntime& runtime, const QString& serialCaption,
                                       Checks checks)
    : ceg_(ceg), checks_(std::move(checks)) {
    // The form is the Qt parent of all these widgets and deletes them, so the public pointers last
    // only as long as the form.
    gyfnev = textField(form, "gyfnev", 40);
    irsz = textField(form, "irsz", 4, true);
    varos = textField(form, "varos", 30);
    utca = textField(form, "utca", 30);
    tulnev = textField(form, "tulnev", 40);
    tbkod = textField(form, "tbkod", 6, true);
    // Written only by the installer.
    ui::showReadOnly(tbkod);

    tbdb = new QComboBox(form);
    tbdb->setObjectName(QStringLiteral("tbdb"));
    // Here the shown text is itself the stored value; the next list shows a text and carries the
    // stored code as item data.
    for (std::string_view code : core::kXelszam) tbdb->addItem(ui::qs(code));
    afakor = new QComboBox(form);
    afakor->setObjectName(QStringLiteral("afakor"));
    for (const core::AfakorEntry& e : core::kXafakor)
        afakor->addItem(ui::qs(e.text), ui::qs(e.code));

    tbzar = new ui::DateEdit(form);
    tbzar->setObjectName(QStringLiteral("tbzar"));
    tbsorsz = textField(form, "tbsorsz", 6, true);
    // Typed input can only be empty or up to six digits, so storeSerial converts it without
    // testing for failure.
    tbsorsz->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,6}")), tbsorsz));

    // Takes the row by value and is called first; the last widget placed on a line then moves
    // `row` on. Starting from 0, the address line is row 1 with three fields in columns 1 to 3,
    // the serial number lands in row 7 and nextRow_ becomes 8.
    auto label = [&](const QString& caption, int r) {
        grid->addWidget(new QLabel(caption, form), r, 0);
    };
    label(QStringLiteral("Gyse forgalmazó neve"), row);
    grid->addWidget(gyfnev, row++, 1, 1, 3);
    label(QStringLiteral("Címe"), row);
    grid->addWidget(irsz, row, 1);
    grid->addWidget(varos, row, 2);
    grid->addWidget(utca, row++, 3);
    label(QStringLiteral("Tulajdonos neve"), row);
    grid->addWidget(tulnev, row++, 1, 1, 3);
    label(QStringLiteral("TB kód"), row);
    grid->addWidget(tbkod, row++, 1);
    label(QStringLiteral("Elszámolások száma"), row);
    grid->addWidget(tbdb, row++, 1);
    label(QStringLiteral("ÁFA kör"), row);
    grid->addWidget(afakor, row++, 1, 1, 2);
    label(QStringLiteral("Utolsó elszámolás"), row);
    grid->addWidget(tbzar, row++, 1);
    label(serialCaption, row);
    grid->addWidget(tbsorsz, row++, 1);
    nextRow_ = row;

    show();

    // The callbacks run long after this loop has ended, so each one holds its own copy of the
    // widget pointer and column name.
    for (auto [edit, field] :
         {std::pair{gyfnev, "gyfnev"}, std::pair{irsz, "irsz"}, std::pair{varos, "varos"},
          std::pair{utca, "utca"}, std::pair{tulnev, "tulnev"}})
        runtime.addField(edit, {{}, [this, e = edit, f = field] { return storeText(e, f); }});
    // A choice from a list is stored as it is made.
    runtime.addField(tbdb);
    // `activated` comes only from a choice by the user, so setCurrentIndex in show() does not
    // write the record back to itself.
    QObject::connect(tbdb, &QComboBox::activated, tbdb, [this](int) {
        written([&] { ceg_.replace("tbdb", tbdb->currentText().toStdString()); });
    });
    runtime.addField(afakor);
    QObject::connect(afakor, &QComboBox::activated, afakor, [this](int) {
        written([&] { ceg_.replace("afakor", afakor->currentData().toString().toStdString()); });
    });
    runtime.addField(tbzar, {{}, [this] { return storeDate(); }});
    runtime.addField(tbsorsz, {{}, [this] { return storeSerial(); }});
}

void OrganisationFields::show() {
    gyfnev->setText(ui::qs(ceg_.trimmed("gyfnev")));
    irsz->setText(ui::qs(ceg_.trimmed("irsz")));
    varos->setText(ui::qs(ceg_.trimmed("varos")));
    utca->setText(ui::qs(ceg_.trimmed("utca")));
    tulnev->setText(ui::qs(ceg_.trimmed("tulnev")));
    // The record holds this code encrypted. No callback is registered for the field, so the
    // readable text is never written back.
    tbkod->setText(ui::qs(core::decrypt(ceg_.trimmed("tbkod"))));
    // A code outside the list shows no choice rather than a wrong one.
    tbdb->setCurrentIndex(tbdb->findText(ui::qs(ceg_.trimmed("tbdb"))));
    // Searched by the code in the item data, as the record does not hold the text shown.
    afakor->setCurrentIndex(afakor->findData(ui::qs(ceg_.trimmed("afakor"))));
    tbzar->setDate(ceg_.date("tbzar"));
    tbsorsz->setText(ui::qs(ceg_.number("tbsorsz").toString()));
}

ui::Leave OrganisationFields::storeText(QLineEdit* edit, const char* field) {
    return written([&] { ceg_.replace(field, edit->text().toStdString()); }) ? ui::Leave::accept()
                                                                             : ui::Leave::stay();
}

ui::Leave OrganisationFields::storeDate() {
    const std::optional<core::Date> d = tbzar->date();
    if (!d) return ui::Leave::stay(); // an impossible or half-typed date is not stored
    ceg_.replace("tbzar", store::Value(*d));
    // The check runs after the write because it looks at the record; without one, as on the
    // first-run screen, a stored date is enough to leave.
    return checks_.tbzar ? checks_.tbzar() : ui::Leave::accept();
}

ui::Leave OrganisationFields::storeSerial() {
    // An empty field counts as 0, and the text is then rewritten from the number: "007" is stored
    // as 7 and shown as "7".
    const int64_t n = tbsorsz->text().isEmpty() ? 0 : tbsorsz->text().toLongLong();
    ceg_.replace("tbsorsz", store::Value(store::Decimal(n, 0)));
    tbsorsz->setText(QString::number(n));
    return checks_.tbsorsz ? checks_.tbsorsz() : ui::Leave::accept();
}

FirstRunScreen::FirstRunScreen(store::Session& session, QWidget* parent)
    : ui::Screen(session, parent) {
    tables().kinyit("ceg");
    store::Table& t = ceg();
    t.goTop();
    // No record even at the top means an empty table; the fields need a record to read from and
    // replace into.
    if (!t.hasRecord()) t.appendBlank();
    setObjectName(QStringLiteral("beallit"));
    setWindowTitle(QStringLiteral("Cég adatai"));
    // No close box: the screen ends through "OK" only.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    // Must exist before the fields, whose constructor registers them in it.
    runtime_ = std::make_unique<ui::FormRuntime>(this);
    // No checks on leaving: date and number are judged together in ok(), so they can be filled in
    // any order.
    fields_ = std::make_unique<OrganisationFields>(this, grid, 0, ceg(), *runtime_,
                                                   QStringLiteral("Utolsó TB elszámolás sorszáma"),
                                                   OrganisationFields::Checks{});

    ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok_->setObjectName(QStringLiteral("ok"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    layout->addLayout(buttons);
    on(ok_, &QPushButton::clicked, [this] { ok(); });
    fields_->gyfnev->setFocus(Qt::OtherFocusReason);
}

FirstRunScreen::~FirstRunScreen() {
    try {
        tables().closeAll();
    } catch (...) { // a destructor must not throw; the session closes what is left at the end
    }
}

store::Table& FirstRunScreen::ceg() {
    return session().table("ceg");
}

void FirstRunScreen::ok() {
    // The focused field may hold text not yet in the record; it is stored first, or the check
    // below would judge the old value.
    if (!runtime_->validateFocused()) return;
    store::Table& t = ceg();
    if (!firstRunOk(t.date("tbzar"), t.number("tbsorsz"), ui::messageBoxes())) {
        fields_->tbzar->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Set before accept(), because closeEvent turns away every close while this is false.
    passed_ = true;
    accept();
}

void FirstRunScreen::closeEvent(QCloseEvent* e) {
    if (passed_)
        ui::Screen::closeEvent(e);
    else
        e->ignore();
}

} // namespace wz::masterdata
