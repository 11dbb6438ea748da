#pragma once
// The file and folder choices of the screens, behind one interface: the program shows Qt's
// dialog with Hungarian captions, tests script the answers (tests/support/scripted_file_chooser.h).
#include <QString>
#include <filesystem>
#include <optional>

class QWidget;

namespace wz::ui {

struct FileRequest {
    QString title;
    std::filesystem::path folder; // where the dialog starts; empty: the current folder
    QString filter;               // e.g. "E-vények (*.txt *.csv);;Minden fájl (*)"; empty: all
    QString acceptCaption;        // the accept button's text; empty: "Megnyit" / "Kiválaszt"
};

class FileChooser {
public:
    virtual ~FileChooser() = default;
    // An existing file; nullopt when cancelled.
    virtual std::optional<std::filesystem::path> openFile(QWidget* parent,
                                                          const FileRequest& request) = 0;
    // A file to write (it need not exist yet); nullopt when cancelled.
    virtual std::optional<std::filesystem::path> saveFile(QWidget* parent,
                                                          const FileRequest& request) = 0;
    // An existing folder; nullopt when cancelled.
    virtual std::optional<std::filesystem::path> chooseFolder(QWidget* parent,
                                                              const FileRequest& request) = 0;
};

// The chooser in use: Qt's dialogs unless a test put another in place.
FileChooser& fileChooser();
// Puts a chooser in place (nullptr: back to Qt's dialogs); the caller keeps it alive meanwhile.
void setFileChooser(FileChooser* chooser);

} // namespace wz::ui
