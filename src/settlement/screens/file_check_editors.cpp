#include "settlement/screens/file_check_editors.h"

#include "core/rules/format.h"
#include "core/store/dbf/codepage.h"
#include "core/ui/button_pictures.h"
#include "core/ui/field_formats.h"
#include "core/ui/message_boxes.h"
#include "settlement/file_check_reader.h"
#include "settlement/file_check_save.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QVBoxLayout>

namespace wz::settlement {
namespace {

const QString kEditorCaption = QString::fromUtf8("Lemez ellenőr");

QPushButton* button(const char* caption, QWidget* owner) {
    auto* b = new QPushButton(QString::fromUtf8(caption), owner);
    b->setAutoDefault(false);
    return b;
}

QWidget* mainWindow(QWidget* from) {
    QWidget* w = from ? from->window() : nullptr;
    while (w && w->parentWidget()) w = w->parentWidget()->window();
    return w;
}

QString fieldText(const std::string& bytes) {
    return ui::qs(store::CodePage::windows1250().decode(bytes));
}

std::optional<std::string> fieldBytes(const QString& text) {
    std::string out;
    const QByteArray utf8 = text.toUtf8();
    if (!store::CodePage::windows1250().encode(
            std::string_view(utf8.constData(), size_t(utf8.size())), out, nullptr))
        return std::nullopt;
    return out;
}

} // namespace

QPushButton* doorButton(QWidget* owner) {
    auto* b = new QPushButton(owner);
    b->setObjectName(QStringLiteral("Gomb_Cancel"));
    b->setIcon(ui::recordButtonIcon(QStringLiteral("Gomb_Cancel")));
    b->setIconSize(QSize(32, 32));
    b->setToolTip(QString::fromUtf8("Kilépés"));
    b->setAccessibleName(QString::fromUtf8("Kilépés"));
    b->setAutoDefault(false);
    return b;
}

// --- header editor ----------------------------------------------------------------------------

HeaderEditor::HeaderEditor(const HeaderCheck& header, std::string path, std::string mainDir,
                           QWidget* parent)
    : ui::Screen(parent), header_(std::make_unique<HeaderCheck>(header)), path_(std::move(path)),
      mainDir_(std::move(mainDir)) {
    setWindowTitle(kEditorCaption);
    setObjectName(QStringLiteral("ellen_fej"));
    auto* form = new QFormLayout;
    const auto& defs = headerCheckFields();
    for (size_t i = 0; i < defs.size(); ++i) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromStdString(defs[i].name));
        e->setText(fieldText(header_->values[i]));
        ui::TextRules rules;
        rules.maxLength = defs[i].width;
        rules.upperCase = defs[i].name == "oepver";
        rules.digitsOnly = i >= 2; // from the county code on
        ui::applyTextRules(e, rules);
        e->setReadOnly(true);
        form->addRow(ui::qs(defs[i].caption), e);
        fields_.push_back(e);
    }
    modify_ = button("Módosít", this);
    save_ = button("Rögzít", this);
    save_->setEnabled(false);
    exit_ = doorButton(this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(modify_);
    buttons->addWidget(save_);
    buttons->addStretch();
    buttons->addWidget(exit_);
    auto* box = new QVBoxLayout(this);
    box->addLayout(form);
    box->addLayout(buttons);

    on(modify_, &QPushButton::clicked, [this] {
        for (auto* f : fields_) f->setReadOnly(false);
        save_->setEnabled(true);
        fields_[0]->setFocus();
    });
    on(save_, &QPushButton::clicked, [this] { saveBack(); });
    connect(exit_, &QPushButton::clicked, this, &QDialog::reject);
    setWindowTitle(ui::qs(path_));
}

HeaderEditor::~HeaderEditor() = default;

void HeaderEditor::saveBack() {
    save_->setEnabled(false);
    HeaderCheck edited = *header_;
    const auto& defs = headerCheckFields();
    for (size_t i = 0; i < fields_.size(); ++i) {
        const QString t = fields_[i]->text();
        if (t == fieldText(header_->values[i])) continue;
        auto bytes = fieldBytes(t);
        if (!bytes) {
            ui::messageBoxes().warning("A mező nem írható a TB állományba: " + defs[i].caption,
                                       "Hiba");
            save_->setEnabled(true);
            return;
        }
        edited.values[i] = *bytes;
    }
    if (saveHeaderCheck(edited, path_, mainDir_, ui::messageBoxes()) == CheckSave::SizeDiffers) {
        reject();
        return;
    }
    *header_ = edited;
}

// --- item editor ------------------------------------------------------------------------------

ItemEditor::ItemEditor(const ItemCheck& items, std::string path, std::string mainDir, bool onDriveA,
                       QWidget* parent)
    : ui::Screen(parent), items_(std::make_unique<ItemCheck>(items)), path_(std::move(path)),
      mainDir_(std::move(mainDir)), onDriveA_(onDriveA) {
    setWindowTitle(kEditorCaption);
    setObjectName(QStringLiteral("ellen_frg"));
    const auto& defs = itemCheckFields(items_->pecset6);
    grid_ = new QTableWidget(int(items_->records.size()), int(defs.size()), this);
    grid_->setObjectName(QStringLiteral("xtbforg"));
    QStringList headers;
    for (const auto& d : defs) headers << QString::fromStdString(d.name);
    grid_->setHorizontalHeaderLabels(headers);
    for (size_t r = 0; r < items_->records.size(); ++r)
        for (size_t c = 0; c < defs.size(); ++c)
            grid_->setItem(int(r), int(c), new QTableWidgetItem(fieldText(items_->records[r][c])));
    grid_->resizeColumnsToContents();
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);

    ftsum_ = new QLabel(ui::qs(core::formatAmount(items_->ftsum)), this);
    ftsum_->setObjectName(QStringLiteral("ftsum"));
    ftsum_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    position_ = new QLabel(this);
    position_->setObjectName(QStringLiteral("tetelsorszam"));
    serial_ = new QLabel(this);
    itemNumber_ = new QLineEdit(this);
    itemNumber_->setObjectName(QStringLiteral("sorszam"));
    ui::TextRules digits;
    digits.maxLength = 6;
    digits.digitsOnly = true;
    ui::applyTextRules(itemNumber_, digits);

    modify_ = button("Módosít", this);
    save_ = button("Rögzít", this);
    wide_ = button("Képváltás: széles / normál", this);
    exit_ = doorButton(this);

    auto* info = new QHBoxLayout;
    info->addWidget(new QLabel(QString::fromUtf8("TB támogatás"), this));
    info->addWidget(ftsum_);
    info->addWidget(new QLabel(QStringLiteral("Ft"), this));
    info->addSpacing(20);
    info->addWidget(new QLabel(QString::fromUtf8("Tételsorszám"), this));
    info->addWidget(position_);
    info->addSpacing(20);
    info->addWidget(new QLabel(QString::fromUtf8("Elsz. sorszám"), this));
    info->addWidget(serial_);
    info->addSpacing(20);
    info->addWidget(new QLabel(QString::fromUtf8("Sorszám megadás"), this));
    info->addWidget(itemNumber_);
    info->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(modify_);
    buttons->addWidget(save_);
    buttons->addWidget(wide_);
    buttons->addStretch();
    buttons->addWidget(exit_);
    auto* box = new QVBoxLayout(this);
    box->addWidget(grid_);
    box->addLayout(info);
    box->addLayout(buttons);
    resize(800, 600);

    on(grid_, &QTableWidget::currentCellChanged, [this] { showPosition(); });
    on(grid_, &QTableWidget::cellDoubleClicked, [this] {
        if (!wideShown_) toggleWide();
    });
    on(itemNumber_, &QLineEdit::editingFinished, [this] { moveToTypedItem(); });
    on(modify_, &QPushButton::clicked, [this] { setEditable(true); });
    on(save_, &QPushButton::clicked, [this] { saveBack(); });
    on(wide_, &QPushButton::clicked, [this] { toggleWide(); });
    connect(exit_, &QPushButton::clicked, this, &QDialog::reject);
    if (grid_->rowCount() > 0) grid_->setCurrentCell(0, 0);
    showPosition();
    setWindowTitle(ui::qs(path_));
}

ItemEditor::~ItemEditor() = default;

void ItemEditor::showEvent(QShowEvent* e) {
    ui::Screen::showEvent(e);
    // The style's font is known only now: the columns take the width of their whole values.
    grid_->resizeColumnsToContents();
}

void ItemEditor::setEditable(bool editable) {
    grid_->setEditTriggers(editable ? QAbstractItemView::AllEditTriggers
                                    : QAbstractItemView::NoEditTriggers);
    QPalette p = grid_->palette();
    p.setColor(QPalette::Base, editable ? QColor(Qt::yellow) : QColor(Qt::white));
    grid_->setPalette(p);
}

void ItemEditor::showPosition() {
    const int current = grid_->currentRow() + 1;
    const QString text = QStringLiteral("%1 / %2").arg(current).arg(grid_->rowCount());
    position_->setText(text);
    serial_->setText(text);
}

void ItemEditor::moveToTypedItem() {
    if (itemNumber_->text().isEmpty()) return;
    const auto record =
        recordForItemNumber(itemNumber_->text().toLongLong(), grid_->rowCount(), path_, onDriveA_);
    if (record)
        grid_->setCurrentCell(*record - 1, std::max(grid_->currentColumn(), 0));
    else
        ui::messageBoxes().warning("A megadott sorszámú tétel nem található a lemezen !", "Hiba");
    grid_->setFocus();
}

void ItemEditor::toggleWide() {
    wideShown_ = !wideShown_;
    QWidget* top = mainWindow(parentWidget());
    const QRect screen = this->screen()->availableGeometry();
    if (wideShown_) {
        if (top && top != this) top->showMaximized();
        setGeometry(screen.left(), geometry().top(), screen.width(), height());
    } else {
        if (top && top != this) top->showNormal();
        resize(800, height());
        move(screen.left() + (screen.width() - 800) / 2, y());
    }
}

void ItemEditor::saveBack() {
    setEditable(false);
    ItemCheck edited = *items_;
    for (size_t r = 0; r < edited.records.size(); ++r) {
        for (size_t c = 0; c < edited.records[r].size(); ++c) {
            const QString t = grid_->item(int(r), int(c))->text();
            if (t == fieldText(items_->records[r][c])) continue;
            auto bytes = fieldBytes(t);
            if (!bytes) {
                ui::messageBoxes().warning(
                    "A mező nem írható a TB állományba: " + std::to_string(r + 1) + ". tétel, " +
                        itemCheckFields(items_->pecset6)[c].name,
                    "Hiba");
                return;
            }
            edited.records[r][c] = *bytes;
        }
    }
    if (saveItemCheck(edited, path_, mainDir_, ui::messageBoxes()) == CheckSave::SizeDiffers) {
        reject();
        return;
    }
    *items_ = edited;
}

} // namespace wz::settlement
