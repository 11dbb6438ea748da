#pragma once
// "Ország és nyomt.típus kiválasztása": the country and the form type of a foreign patient,
// asked during a load. It is left only by "Ok", so every foreign patient gets an answer.
#include "core/ui/screen.h"
#include "eprescription/interfaces.h"

#include <string>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace wz::store {
class Session;
class Table;
} // namespace wz::store

namespace wz::eprescription {

class CountryDialog : public ui::Screen {
    Q_OBJECT
public:
    // `orszag` (nev, orszag) and `nyomtip` (tipus, kod) of `session` are read from their top;
    // texts UTF-8.
    CountryDialog(store::Session& session, store::Table& orszag, store::Table& nyomtip,
                  const std::string& patientName, const std::string& citizenship,
                  const std::string& euFormType, const std::string& euCardNumber,
                  QWidget* parent = nullptr);

    QComboBox* countryBox() const { return country_; }
    QComboBox* formTypeBox() const { return formType_; }
    QPushButton* okButton() const { return ok_; }
    // The three-character country code and the two-character form type code, blanks for a
    // choice not made.
    std::string answer() const;

protected:
    // Esc and the window's close do nothing: only "Ok" leaves, or a failure.
    void reject() override {
        if (failure()) ui::Screen::reject();
    }
    void closeEvent(QCloseEvent* event) override;

private:
    QComboBox* country_;
    QComboBox* formType_;
    QPushButton* ok_;
};

// The chooser the load asks: the dialog over the code tables of DATA.
class DialogCountryChooser : public CountryChooser {
public:
    DialogCountryChooser(store::Session& session, store::Table& orszag, store::Table& nyomtip,
                         QWidget* parent)
        : session_(session), orszag_(orszag), nyomtip_(nyomtip), parent_(parent) {}
    std::string choose(std::string_view patientName, std::string_view citizenship,
                       std::string_view euFormType, std::string_view euCardNumber) override;

private:
    store::Session& session_;
    store::Table& orszag_;
    store::Table& nyomtip_;
    QWidget* parent_;
};

} // namespace wz::eprescription
