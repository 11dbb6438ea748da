/*
 * Runs two data conversions from small dialogs and reports when they are done. The control table
 * screen checks the typed name first, then runs the conversion and adds a row to its list for each
 * step reported back, closing itself at the end. The ISO screen has no input: its button fills the
 * codes from the two folders given at construction and leaves the window open. Both do their work
 * on the GUI thread, inside the button's handler.
 */
#include "service/screens/console_conversion_screens.h"

#include "core/ui/message_boxes.h"
#include "service/console_conversions.h"
#include "service/screens/backup_screen_parts.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace wz::service {

ControlTableScreen::ControlTableScreen(store::Session& session, std::filesystem::path mainDir,
                                       QWidget* parent)
    : ui::Screen(session, parent), mainDir_(std::move(mainDir)) {
    setObjectName(QStringLiteral("c128"));
    setWindowTitle(QString::fromUtf8("Tábla-módosítások CODE-128-hoz"));
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QString::fromUtf8("Adatfájl:"), this));
    name_ = new QLineEdit(QStringLiteral("proba"), this);
    name_->setObjectName(QStringLiteral("adatfajl"));
    row->addWidget(name_);
    start_ = new QPushButton(QStringLiteral("Start"), this);
    start_->setObjectName(QStringLiteral("start"));
    // Enter in the name field does not press Start, because the button is kept from becoming the
    // dialog's default.
    start_->setAutoDefault(false);
    row->addWidget(start_);
    row->addStretch();
    layout->addLayout(row);
    list_ = new QTableWidget(0, 4, this);
    list_->setObjectName(QStringLiteral("lista"));
    list_->setHorizontalHeaderLabels({QString::fromUtf8("Tábla-név"), QString::fromUtf8("Rekordok"),
                                      QString::fromUtf8("Művelet"), QStringLiteral("St")});
    list_->verticalHeader()->hide();
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    list_->setMinimumSize(720, 260);
    layout->addWidget(list_);
    on(start_, &QPushButton::clicked, [this] { start(); });
    // Leaving the name field, or pressing Enter in it, with nothing but blanks typed closes the
    // screen.
    on(name_, &QLineEdit::editingFinished, [this] {
        if (name_->text().trimmed().isEmpty()) reject();
    });
}

void ControlTableScreen::start() {
    const std::string name = name_->text().trimmed().toStdString();
    if (name.empty()) {
        reject();
        return;
    }
    // An empty text means the name can be used. The check comes before the run, so a refused name
    // changes nothing in the list and the user can correct it at once.
    if (std::string problem = controlTableProblem(mainDir_, name); !problem.empty()) {
        ui::messageBoxes().plain(problem, "");
        name_->setFocus();
        return;
    }
    // Called once for each reported step; rowCount() before the insertion is the index of the new
    // last row, so rows appear in the order they are reported.
    runControlTable(session(), mainDir_, name, [this](const ConversionRow& r) {
        int row = list_->rowCount();
        list_->insertRow(row);
        list_->setItem(row, 0, new QTableWidgetItem(ui::qs(r.table)));
        list_->setItem(row, 1, new QTableWidgetItem(QString::number(r.records)));
        list_->setItem(row, 2, new QTableWidgetItem(ui::qs(r.statements)));
        list_->setItem(row, 3, new QTableWidgetItem(ui::qs(r.status)));
        // The conversion holds the GUI thread, so the list would not repaint without this call.
        // User input is held back, which keeps a second press of Start from entering the run
        // midway.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    ui::messageBoxes().plain(kConversionDone, "");
    accept();
}

IsoFillScreen::IsoFillScreen(store::Session& session, std::filesystem::path organisationDir,
                             std::filesystem::path dataDir, QWidget* parent)
    : ui::Screen(session, parent), organisationDir_(std::move(organisationDir)),
      dataDir_(std::move(dataDir)) {
    setObjectName(QStringLiteral("iso"));
    setWindowTitle(QString::fromUtf8("Konvertálás"));
    auto* layout = new QHBoxLayout(this);
    ok_ = new QPushButton(QStringLiteral("Ok"), this);
    ok_->setObjectName(QStringLiteral("ok"));
    ok_->setAutoDefault(false);
    exit_ = doorButton(this);
    layout->addWidget(ok_);
    layout->addStretch();
    layout->addWidget(exit_);
    setMinimumWidth(320);
    on(ok_, &QPushButton::clicked, [this] { fill(); });
    on(exit_, &QPushButton::clicked, [this] { reject(); });
}

void IsoFillScreen::fill() {
    fillIsoCodes(organisationDir_, dataDir_);
    // The box only tells that the work is done; the screen stays open until the exit button is
    // used.
    ui::messageBoxes().warning(kIsoDone, "");
}

} // namespace wz::service
