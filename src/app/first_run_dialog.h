#pragma once
// The first start on a workstation that has no main directory yet: create a new, empty
// installation or open an existing main directory (a mounted network share too).
#include "core/ui/screen.h"
#include <filesystem>

class QLabel;
class QLineEdit;
class QRadioButton;

namespace wz::app {

class FirstRunDialog : public ui::Screen {
public:
    // `folder` is offered first (the last main directory, when it is gone now).
    explicit FirstRunDialog(const QString& folder = {}, QWidget* parent = nullptr);

    // The main directory chosen; set once the dialog is accepted.
    std::filesystem::path mainDirectory() const { return chosen_; }

    // Checks the choice, creates the new installation, and closes only when it is usable;
    // otherwise says why below the fields and stays open.
    void accept() override;

private:
    void browse();
    void updateFields();
    void refuse(const QString& why);

    QRadioButton* createNew_;
    QRadioButton* openExisting_;
    QLineEdit* folder_;
    QLineEdit* code_;
    QLabel* codeLabel_;
    QLabel* problem_;
    std::filesystem::path chosen_;
};

} // namespace wz::app
