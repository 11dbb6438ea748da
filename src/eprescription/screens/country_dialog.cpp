/*
 * Fills two choice lists from code tables, shows the patient's data above them as read-only text,
 * and turns the two choices into one string of fixed width. DialogCountryChooser builds a new
 * dialog for each call, runs it and then takes the answer from it. Ok goes straight to accept()
 * without checking the lists, so either code in the answer can be blank.
 */
#include "eprescription/screens/country_dialog.h"

#include "core/store/table.h"
#include "core/ui/field_width.h"
#include "core/ui/message_boxes.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace wz::eprescription {
namespace {

// Every record of a code table as "shown text" with its code, in the table's order; an empty
// first entry stands for no choice.
void fill(QComboBox* box, store::Table& table, const char* shown, const char* code) {
    box->addItem(QString(), QString());
    // The walk moves the table's own record position and leaves it at the end, so callers can't
    // count on where the table stood before.
    for (table.goTop(); !table.eof(); table.skip())
        box->addItem(ui::qs(table.trimmed(shown)), ui::qs(table.trimmed(code)));
}

QLineEdit* readOnly(const std::string& text, QWidget* parent, const char* name) {
    auto* e = new QLineEdit(ui::qs(text), parent);
    e->setObjectName(QString::fromUtf8(name));
    e->setReadOnly(true);
    e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("M")) * 30);
    return e;
}

// A shorter code is filled up with blanks and a longer one is cut: "D" at width 3 becomes "D" and
// two blanks, an empty code three blanks. The width counts bytes, which equals characters for
// plain ASCII codes.
std::string padded(QString code, int width) {
    std::string s = code.trimmed().toStdString();
    s.resize(size_t(width), ' ');
    return s;
}

} // namespace

CountryDialog::CountryDialog(store::Session& session, store::Table& orszag, store::Table& nyomtip,
                             const std::string& patientName, const std::string& citizenship,
                             const std::string& euFormType, const std::string& euCardNumber,
                             QWidget* parent)
    : ui::Screen(session, parent) {
    setObjectName(QStringLiteral("eveny_orsz"));
    setWindowTitle(QString::fromUtf8("Ország és nyomt.típus kiválasztása"));
    // CustomizeWindowHint is what lets single title bar buttons be switched off.
    setWindowFlags((windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint) &
                   ~(Qt::WindowCloseButtonHint | Qt::WindowContextHelpButtonHint));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    form->addRow(QString::fromUtf8("Név:"), readOnly(patientName, this, "nev"));
    form->addRow(QString::fromUtf8("Állampolgárság:"), readOnly(citizenship, this, "allamp"));
    form->addRow(QString::fromUtf8("EU nyomtatvány:"), readOnly(euFormType, this, "eunyomt"));
    form->addRow(QString::fromUtf8("EU kártyaszám:"), readOnly(euCardNumber, this, "eucard"));
    country_ = new QComboBox(this);
    country_->setObjectName(QStringLiteral("orszag"));
    fill(country_, orszag, "nev", "orszag");
    formType_ = new QComboBox(this);
    formType_->setObjectName(QStringLiteral("nyomtip"));
    fill(formType_, nyomtip, "tipus", "kod");
    form->addRow(QString::fromUtf8("Ország:"), country_);
    form->addRow(QString::fromUtf8("Nyomt.típus:"), formType_);
    layout->addLayout(form);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    ok_ = addButton(buttons, QStringLiteral("Ok"), "ok", [this] { accept(); });
    layout->addLayout(buttons);
    setMinimumWidth(ui::titleRoom(windowTitle()));
}

// Ignoring the event keeps the window open without going through reject(), which is the way Esc
// takes.
void CountryDialog::closeEvent(QCloseEvent* event) {
    event->ignore();
}

// Five bytes, the form type starting at the fourth: "D" and "12" give "D", two blanks and "12".
std::string CountryDialog::answer() const {
    return padded(country_->currentData().toString(), 3) +
           padded(formType_->currentData().toString(), 2);
}

std::string DialogCountryChooser::choose(std::string_view patientName, std::string_view citizenship,
                                         std::string_view euFormType,
                                         std::string_view euCardNumber) {
    CountryDialog dialog(session_, orszag_, nyomtip_, std::string(patientName),
                         std::string(citizenship), std::string(euFormType),
                         std::string(euCardNumber), parent_);
    dialog.run();
    return dialog.answer();
}

} // namespace wz::eprescription
