#pragma once
// The file check `tblemez`: the user picks a settlement header or item file written earlier,
// and "OK" loads it into the matching editor. Several files can be checked one after another.
#include "core/ui/screen.h"

#include <functional>
#include <string>

class QLabel;
class QPushButton;

namespace wz::core {
struct RunState;
}

namespace wz::settlement {

class FileCheckScreen : public ui::Screen {
    Q_OBJECT
public:
    // The file is chosen through the file chooser; `openEditor` shows an editor modally and
    // passes on its failure (tests replace it).
    using OpenEditor = std::function<void(ui::Screen&)>;
    FileCheckScreen(const core::RunState& state, QWidget* parent = nullptr,
                    OpenEditor openEditor = {});

    QPushButton* chooseButton() const { return choose_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* exitButton() const { return exit_; }
    QLabel* pathLabel() const { return path_; }
    QLabel* periodLabel() const { return period_; }

    // The period shown for a file name: "01. hónap / 4.dekád" for FRG01401.TXT.
    static QString periodOf(const QString& fileName);

private:
    void choose();
    void check();

    const core::RunState& state_;
    OpenEditor openEditor_;
    std::string chosen_;
    QPushButton* choose_;
    QLabel* path_;
    QLabel* period_;
    QPushButton* ok_;
    QPushButton* exit_;
};

} // namespace wz::settlement
