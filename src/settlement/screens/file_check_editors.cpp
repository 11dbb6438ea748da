#include "settlement/screens/file_check_editors.h"

#include "core/rules/format.h"
#include "core/store/dbf/codepage.h"
#include "core/ui/button_pictures.h"
#include "core/ui/field_formats.h"
#include "core/ui/message_boxes.h"
#include "settlement/file_check_reader.h"
#include "settlement/file_check_save.h"
#include "settlement/screens/file_check_item_model.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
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

QString fieldText(std::string_view bytes) {
    return checkFieldText(bytes);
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

ItemEditor::ItemEditor(ItemCheck items, std::string path, std::string mainDir, bool onDriveA,
                       QWidget* parent)
    : ui::Screen(parent), items_(std::make_unique<ItemCheck>(std::move(items))),
      path_(std::move(path)), mainDir_(std::move(mainDir)), onDriveA_(onDriveA) {
    setWindowTitle(kEditorCaption);
    setObjectName(QStringLiteral("ellen_frg"));
    model_ = new ItemCheckModel(*items_, this);
    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("xtbforg"));
    grid_->setModel(model_);
    // Every row has the one height: the view need not measure a million of them.
    grid_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 6);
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

    on(grid_->selectionModel(), &QItemSelectionModel::currentChanged, [this] { showPosition(); });
    on(grid_, &QTableView::doubleClicked, [this] {
        if (!wideShown_) toggleWide();
    });
    on(itemNumber_, &QLineEdit::editingFinished, [this] { moveToTypedItem(); });
    on(modify_, &QPushButton::clicked, [this] { setEditable(true); });
    on(save_, &QPushButton::clicked, [this] { saveBack(); });
    on(wide_, &QPushButton::clicked, [this] { toggleWide(); });
    connect(exit_, &QPushButton::clicked, this, &QDialog::reject);
    if (model_->rowCount() > 0) grid_->setCurrentIndex(model_->index(0, 0));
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
    // A style sheet, not the palette: under the menu's style sheet a palette's Base is not used.
    grid_->setStyleSheet(editable ? QStringLiteral("QTableView#xtbforg { background: yellow; }")
                                  : QStringLiteral("QTableView#xtbforg { background: white; }"));
}

void ItemEditor::showPosition() {
    const int current = grid_->currentIndex().row() + 1;
    const QString text = QStringLiteral("%1 / %2").arg(current).arg(model_->rowCount());
    position_->setText(text);
    serial_->setText(text);
}

void ItemEditor::moveToTypedItem() {
    if (itemNumber_->text().isEmpty()) return;
    const auto record =
        recordForItemNumber(itemNumber_->text().toLongLong(), model_->rowCount(), path_, onDriveA_);
    if (record)
        grid_->setCurrentIndex(
            model_->index(*record - 1, std::max(grid_->currentIndex().column(), 0)));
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
    // Every typed text in the file's code page first: one it cannot hold stops the whole save.
    std::vector<std::pair<std::pair<size_t, size_t>, std::string>> bytes;
    for (const auto& [at, text] : model_->typed()) {
        auto b = fieldBytes(text);
        if (!b) {
            ui::messageBoxes().warning(
                "A mező nem írható a TB állományba: " + std::to_string(at.first + 1) + ". tétel, " +
                    itemCheckFields(items_->pecset6())[size_t(at.second)].name,
                "Hiba");
            return;
        }
        bytes.push_back({{size_t(at.first), size_t(at.second)}, std::move(*b)});
    }
    for (const auto& [at, b] : bytes) items_->setField(at.first, at.second, b);
    if (saveItemCheck(*items_, path_, mainDir_, ui::messageBoxes()) == CheckSave::SizeDiffers) {
        items_->dropEdits();
        model_->forgetTyped();
        reject();
        return;
    }
    items_->foldEdits();
    model_->forgetTyped();
}

} // namespace wz::settlement
