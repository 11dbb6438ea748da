/*
 * Lets the user pick an item code: a started ItemPicker either answers at once from the parameter,
 * or a dialog with the searchable list runs over it. The dialog owns its widgets but borrows the
 * picker and the table, whose current record is the state they share. A move in the list refreshes
 * the panels through showCurrent(), while choosing or cancelling takes the result text from the
 * picker and ends the dialog. The picker is started before the dialog is built and closed after it
 * is gone.
 */
#include "masterdata/screens/item_picker_dialog.h"

#include "core/rules/run_state.h"
#include "core/store/session.h"
#include "core/ui/field_width.h"
#include "core/ui/message_boxes.h"
#include "masterdata/picker.h"
#include "masterdata/screens/detail_panels.h"
#include "masterdata/screens/installation_files.h"
#include "masterdata/screens/master_reports.h"
#include "masterdata/screens/screen_button.h"
#include "masterdata/screens/search_list_view.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace wz::masterdata {
namespace {} // namespace

std::string runItemPicker(store::Session& session, core::RunState& state,
                          std::string_view parameter, QWidget* parent) {
    return runItemPickerOver(session, state, session.table("cikkek"), parameter, parent);
}

std::string runItemPickerOver(store::Session& session, core::RunState& state, store::Table& cikkek,
                              std::string_view parameter, QWidget* parent) {
    ItemPicker picker(session, cikkek, ui::messageBoxes(), fundMasterFile(state.fokonyvtar));
    // A value here means the parameter settled the choice, so no dialog is built, but the picker
    // was started and still has to be closed.
    if (auto code = picker.start(parameter)) {
        picker.close();
        // The result has a fixed width of nine: a four-character code gets five blanks behind it.
        code->resize(9, ' ');
        return *code;
    }
    std::string result;
    {
        // The inner block destroys the dialog before picker.close(), because the dialog and its
        // list hold references into the picker. The result is copied out first, since it lives in
        // the dialog.
        ItemPickerDialog dialog(picker, cikkek, organisationName(session), parent);
        dialog.run();
        result = dialog.result();
    }
    picker.close();
    return result;
}

ItemPickerDialog::ItemPickerDialog(ItemPicker& picker, store::Table& cikkek, QString organisation,
                                   QWidget* parent)
    : ui::Screen(parent), picker_(picker), cikkek_(cikkek), organisation_(std::move(organisation)) {
    setWindowTitle(QStringLiteral("Keresés - Saját cikkek"));
    setObjectName(QStringLiteral("cikker"));

    // The list on top, whole; the item's detail and the fund's data of it below.
    auto* layout = new QVBoxLayout(this);
    list_ = new SearchListView(cikkek_, picker_.list(), kItemTags, {}, this);
    layout->addWidget(list_, 1);
    auto* below = new QHBoxLayout;
    detail_ = new DetailPanel(DetailPanel::Kind::Item, this);
    fundPanel_ = new FundPanelView(this);
    // The panel comes and goes with the product; the window keeps its size.
    ui::keepPlaceWhenHidden(fundPanel_);
    below->addWidget(detail_, 0, Qt::AlignTop);
    below->addSpacing(16);
    below->addWidget(fundPanel_, 0, Qt::AlignTop);
    below->addStretch(1);
    layout->addLayout(below);

    auto* buttons = new QHBoxLayout;
    print_ =
        screenButton(this, "Gomb_Print", "Nyomtatás", "document-print", QStyle::SP_DialogYesButton);
    exit_ = screenButton(this, "Gomb_Cancel", "Kilépés", "application-exit",
                         QStyle::SP_DialogCloseButton);
    buttons->addStretch(1);
    buttons->addWidget(print_);
    buttons->addWidget(exit_);
    layout->addLayout(buttons);

    on(list_, &SearchListView::currentRecordChanged, [this] { showCurrent(); });
    on(list_, &SearchListView::chosen, [this] { choose(); });
    on(list_, &SearchListView::cancelled, [this] { cancel(); });
    on(exit_, &QPushButton::clicked, [this] { cancel(); });
    on(print_, &QPushButton::clicked, [this] { print(); });

    // The signals are connected after the list was built, so the first record is shown by a direct
    // call.
    showCurrent();
    list_->focusList();
}

void ItemPickerDialog::showCurrent() {
    if (cikkek_.hasRecord())
        detail_->showRecord(picker_.detail(), store::Date());
    else
        detail_->clear();
    // Without fund data the panel is hidden and not cleared; its old content stays unseen until
    // the next showRecord().
    const std::optional<FundPanel> fund = picker_.fundPanel();
    if (fund) fundPanel_->showRecord(*fund);
    fundPanel_->setVisible(fund.has_value());
}

void ItemPickerDialog::choose() {
    // The result is stored before accept(), since run() may return to the caller as soon as the
    // dialog ends.
    result_ = picker_.choose();
    accept();
}

void ItemPickerDialog::cancel() {
    result_ = picker_.cancel();
    reject();
}

void ItemPickerDialog::print() {
    previewMasterDataReport("cikkek", cikkek_, organisation_, this);
    list_->focusList();
}

} // namespace wz::masterdata
