#include "service/screens/manual_screen.h"

#include "core/platform/files.h"
#include "core/platform/install_layout.h"
#include "core/platform/process.h"
#include "core/ui/message_boxes.h"
#include "service/screens/backup_screen_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace wz::service {

namespace fs = std::filesystem;

fs::path manualPath(const fs::path& mainDir, const fs::path& programDir) {
    return core::findManual(mainDir, programDir, {"kezikonyv.pdf", "kezikonyv.html"})
        .value_or(mainDir / "kezikonyv.pdf");
}

ManualScreen::ManualScreen(store::Session& session, const fs::path& mainDir, QWidget* parent)
    : ui::Screen(session, parent) {
    setObjectName(QStringLiteral("pad"));
    setWindowTitle(QString::fromUtf8("Dokumentáció megtekintése"));
    open_ = [](const fs::path& p) { return core::openDocument(p); };
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QString::fromUtf8("Dokumentáció neve"), this));
    path_ = new QLineEdit(ui::qs(manualPath(mainDir).string()), this);
    path_->setObjectName(QStringLiteral("dokumentum"));
    path_->setMinimumWidth(520);
    row->addWidget(path_, 1);
    layout->addLayout(row);
    auto* buttons = new QHBoxLayout;
    show_ = new QPushButton(QString::fromUtf8("Megjelenítés"), this);
    show_->setObjectName(QStringLiteral("megjelenit"));
    browse_ = new QPushButton(QString::fromUtf8("Tallóz"), this);
    browse_->setObjectName(QStringLiteral("talloz"));
    exit_ = doorButton(this);
    show_->setAutoDefault(false);
    browse_->setAutoDefault(false);
    buttons->addWidget(show_);
    buttons->addWidget(browse_);
    buttons->addStretch();
    buttons->addWidget(exit_);
    layout->addLayout(buttons);
    on(show_, &QPushButton::clicked, [this] { showDocument(); });
    on(browse_, &QPushButton::clicked, [this] { browse(); });
    on(exit_, &QPushButton::clicked, [this] { reject(); });
}

// Surrounding spaces are ignored and a blank field does nothing. The file is checked before the
// opener runs, so a wrong path and a missing viewer get different messages.
void ManualScreen::showDocument() {
    const std::string text = path_->text().trimmed().toStdString();
    if (text.empty()) return;
    // A missing file or viewer would otherwise pass without a word.
    if (!core::fileExists(text)) {
        ui::messageBoxes().error("A dokumentum nem található: " + text, "Hiba");
        return;
    }
    if (!open_(text))
        ui::messageBoxes().error("Nincs a dokumentum megjelenítésére alkalmas program.", "Hiba");
}

void ManualScreen::browse() {
    ui::FileRequest r;
    r.title = QString::fromUtf8("Dokumentum kiválasztása");
    r.filter = QString::fromUtf8("Dokumentumok (*.pdf *.doc *.html)");
    r.acceptCaption = QString::fromUtf8("Kiválaszt");
    // Cancelling empties the path.
    const auto chosen = files().openFile(this, r);
    path_->setText(chosen ? ui::qs(chosen->string()) : QString());
}

} // namespace wz::service
