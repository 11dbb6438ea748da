/*
 * Runs the search for a prescription and hands the choice back as a string, leaving `forg` on the
 * highlighted record. The form shows either `forg` itself or, for corrections only, a temporary
 * copy; `shown_` points to the one in use. Buttons and browser signals go through finish() to
 * done(), which carries the position back to `forg` and restores its order.
 */
#include "prescriptions/screens/search_form.h"

#include "core/schema/schema.h"
#include "core/store/opened_tables.h"
#include "core/store/session.h"
#include "core/store/transaction_guard.h"
#include "core/ui/table_grid.h"
#include "prescriptions/screens/prescription_browser.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>

namespace wz::prescriptions {

// The correction prescriptions copied into a private table with the same tags, so the grid
// lists, sorts and searches only them; removed with the form.
class CorrectionsCopy {
public:
    // `forg` is walked without an order, from the first record to the last, and then gets its
    // order and record back. Values are copied by field index, which relies on the new table
    // having the fields of `forg` in the same order.
    CorrectionsCopy(store::Session& session, store::Table& forg) : session_(session) {
        const std::string path = dir_.filePath(QStringLiteral("forg.dbf")).toStdString();
        core::createTable(core::tableDefn("forg"), path);
        table_ = &session.open(path, store::openOptions(kAlias, forg.order(), true));
        const std::string order = forg.order();
        const uint32_t at = forg.recno();
        forg.setOrder("");
        store::TransactionGuard t(session);
        for (forg.goTop(); !forg.eof(); forg.skip()) {
            if (!forg.logical("korr")) continue;
            table_->appendBlank();
            for (int i = 0; i < forg.fieldCount(); ++i) table_->replace(i, forg.get(i));
        }
        t.commit();
        forg.setOrder(order);
        if (at) forg.goTo(at);
        table_->goTop();
    }
    // The table is closed here, before the member `dir_` is destroyed and deletes the folder with
    // the table's files.
    ~CorrectionsCopy() { session_.close(kAlias); }
    CorrectionsCopy(const CorrectionsCopy&) = delete;
    CorrectionsCopy& operator=(const CorrectionsCopy&) = delete;

    store::Table& table() { return *table_; }

private:
    static constexpr const char* kAlias = "forgkorr";
    store::Session& session_;
    QTemporaryDir dir_;
    store::Table* table_ = nullptr;
};

// Returns the chosen `sorszam`, "*" to record the current prescription again, or an empty string
// when nothing was chosen.
std::string runForgker(ui::ScreenContext& context, bool correctionsOnly) {
    SearchForm form(context.session, correctionsOnly, context.parent);
    form.run();
    return form.result();
}

SearchForm::SearchForm(store::Session& session, bool correctionsOnly, QWidget* parent)
    : ui::Screen(session, parent), session_(session) {
    setWindowTitle(QStringLiteral("Keresés - forgalmi tételek (vények)"));
    setObjectName(QStringLiteral("forgker"));
    forg_ = &tables().open("forg", "forg", "sorszam");
    // The order is noted before the fallback to `sorszam`, so a table that came without an order
    // is also given back without one.
    forgOrder_ = forg_->order();
    if (forgOrder_.empty()) forg_->setOrder("sorszam");
    store::Table& forgtet = tables().open("forgtet", "forgtet", "sorszam");
    forgtet.setOrder("sorszam");
    shown_ = forg_;
    if (correctionsOnly) {
        corrections_ = std::make_unique<CorrectionsCopy>(session, *forg_);
        shown_ = &corrections_->table();
    }

    auto* layout = new QVBoxLayout(this);
    browser_ = new PrescriptionBrowser(
        *shown_, forgtet, QStringLiteral("Keresendő minta"),
        [](const store::Table& t) { return t.logical("korr") ? QStringLiteral("K") : QString(); },
        this);
    layout->addWidget(browser_, 1);
    auto* buttons = new QHBoxLayout;
    reRecord_ = new QPushButton(QStringLiteral("Az aktuális vényt ismételten felveszi"), this);
    reRecord_->setObjectName(QStringLiteral("ujra"));
    reRecord_->setToolTip(QStringLiteral("Új sorszámmal felveszi a forgalomba tételeivel együtt, "
                                         "utána módosíthatja az adatokat (pl korrekció, stb.)"));
    reRecord_->setAutoDefault(false);
    exit_ = new QPushButton(QStringLiteral("Kilépés"), this);
    exit_->setObjectName(QStringLiteral("kilepes"));
    exit_->setAutoDefault(false);
    buttons->addWidget(reRecord_);
    buttons->addStretch();
    buttons->addWidget(exit_);
    layout->addLayout(buttons);

    // Recording again needs a current prescription, so the button is hidden without one. It is
    // also called directly below, for the first state.
    auto showButton = [this] { reRecord_->setVisible(browser_->hasCurrent()); };
    on(browser_, &PrescriptionBrowser::currentChanged, showButton);
    on(browser_, &PrescriptionBrowser::chosen, [this] { finish(shown_->text("sorszam")); });
    on(browser_, &PrescriptionBrowser::cancelled, [this] { finish(""); });
    on(reRecord_, &QPushButton::clicked, [this] { finish("*"); });
    on(exit_, &QPushButton::clicked, [this] { finish(""); });
    // A table that is on no record starts at its first one; a table already on a record keeps it.
    if (!shown_->hasRecord()) shown_->goTop();
    browser_->refresh();
    showButton();
    browser_->focusGrid();
}

// Defined here because the member `corrections_` can only be deleted where CorrectionsCopy is a
// complete type.
SearchForm::~SearchForm() = default;

// The result is stored before accept(), which closes the form through done(). Leaving by
// finish("") counts as accepted, but its empty result reads the same as a rejected form.
void SearchForm::finish(std::string result) {
    result_ = std::move(result);
    accept();
}

// Whatever closes the form, `forg` is left on the highlighted prescription in its own order.
void SearchForm::done(int r) {
    if (r == QDialog::Rejected) result_.clear();
    if (failure()) { // a failed screen only closes
        QDialog::done(r);
        return;
    }
    // Record numbers differ between the copy and `forg`: the copy's record 2 may be record 57
    // there. The prescription is therefore found by its `sorszam`, which needs that order set
    // first.
    if (shown_ != forg_ && shown_->hasRecord()) {
        const std::string sorszam = shown_->text("sorszam");
        forg_->setOrder("sorszam");
        forg_->seek(sorszam);
    }
    // The record number is taken before the order changes and gone to afterwards, so the switch
    // can't lose the place.
    const uint32_t at = forg_->recno();
    forg_->setOrder(forgOrder_);
    if (at) forg_->goTo(at);
    QDialog::done(r);
}

} // namespace wz::prescriptions
