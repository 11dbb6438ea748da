/*
 * Asks the user for a file or folder in a modal Qt dialog and returns the answer as a path. The
 * three kinds of choice differ only in file mode, accept mode and default button text; one helper
 * builds and runs the dialog for them. Callers get the chooser through a replaceable pointer, with
 * the Qt one as the fallback.
 */
#include "core/ui/file_chooser.h"

#include "core/ui/translations.h"

#include <QFileDialog>
#include <QStringList>

namespace wz::ui {
namespace {

QString startFolder(const FileRequest& r) {
    return r.folder.empty() ? QString() : QString::fromStdString(r.folder.string());
}

std::optional<std::filesystem::path> runDialog(QWidget* parent, const FileRequest& r,
                                               QFileDialog::FileMode mode,
                                               QFileDialog::AcceptMode accept,
                                               const QString& defaultCaption) {
    QFileDialog dialog(parent, r.title, startFolder(r), r.filter);
    // Qt's own dialog, so that its texts come through the Hungarian translation too.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    // Takes effect only because the native dialog is switched off above; a platform dialog ignores
    // proxy models.
    dialog.setProxyModel(hungarianFileSizes(&dialog));
    dialog.setFileMode(mode);
    dialog.setAcceptMode(accept);
    if (mode == QFileDialog::Directory) dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setLabelText(QFileDialog::FileName, QStringLiteral("Név"));
    dialog.setLabelText(QFileDialog::FileType, QStringLiteral("Típus"));
    dialog.setLabelText(QFileDialog::LookIn, QString::fromUtf8("Hely"));
    dialog.setLabelText(QFileDialog::Accept,
                        r.acceptCaption.isEmpty() ? defaultCaption : r.acceptCaption);
    dialog.setLabelText(QFileDialog::Reject, QString::fromUtf8("Mégse"));
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty()) return std::nullopt;
    // The modes used here select a single entry, so the first is the whole answer.
    return std::filesystem::path(chosen.first().toStdString());
}

class QtFileChooser : public FileChooser {
public:
    std::optional<std::filesystem::path> openFile(QWidget* parent, const FileRequest& r) override {
        return runDialog(parent, r, QFileDialog::ExistingFile, QFileDialog::AcceptOpen,
                         QStringLiteral("Megnyit"));
    }
    std::optional<std::filesystem::path> saveFile(QWidget* parent, const FileRequest& r) override {
        // AnyFile accepts a name that does not exist yet; for an existing one Qt asks before
        // overwriting, as DontConfirmOverwrite is not set.
        return runDialog(parent, r, QFileDialog::AnyFile, QFileDialog::AcceptSave,
                         QString::fromUtf8("Mentés"));
    }
    std::optional<std::filesystem::path> chooseFolder(QWidget* parent,
                                                      const FileRequest& r) override {
        return runDialog(parent, r, QFileDialog::Directory, QFileDialog::AcceptOpen,
                         QString::fromUtf8("Kiválaszt"));
    }
};

// Not owned and never deleted here; null selects the Qt chooser.
FileChooser* current = nullptr;

} // namespace

FileChooser& fileChooser() {
    static QtFileChooser qtChooser;
    // Looked up at each call, so a reference kept from earlier does not follow a later
    // setFileChooser.
    return current ? *current : qtChooser;
}

void setFileChooser(FileChooser* chooser) {
    current = chooser;
}

} // namespace wz::ui
