/*
 * Runs typed statements through a Console and shows their output and the history. The constructor
 * opens the console and fills the list; submit() sends the input, then either marks it red with
 * the error or clears it and reloads the history. Rows of the history go back to the input by
 * double click or Enter, to be edited or run again. The console is closed on both ways out, the
 * exit button and reject().
 */
#include "service/screens/console_screen.h"

#include "core/ui/message_boxes.h"
#include "service/screens/backup_screen_parts.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace wz::service {

ConsoleScreen::ConsoleScreen(store::Session& session, const std::filesystem::path& mainDir,
                             statements::Executor::ScreenRunner runScreen, QWidget* parent)
    : ui::Screen(session, parent), console_(session, mainDir, std::move(runScreen)) {
    setObjectName(QStringLiteral("dbu"));
    setWindowTitle(QString::fromUtf8("Szervíz műveletek"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QString::fromUtf8("Művelet:"), this));
    input_ = new QLineEdit(this);
    input_->setObjectName(QStringLiteral("muvelet"));
    input_->setMaxLength(int(kStatementWidth));
    row->addWidget(input_, 1);
    layout->addLayout(row);
    list_ = new QTableWidget(0, 2, this);
    list_->setObjectName(QStringLiteral("parancsok"));
    list_->setHorizontalHeaderLabels(
        {QString::fromUtf8("Sorszám"), QString::fromUtf8("Parancsok")});
    list_->verticalHeader()->hide();
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setColumnWidth(0, 90);
    list_->horizontalHeader()->setStretchLastSection(true);
    // Fifteen statements in sight at once.
    list_->setMinimumSize(760, list_->verticalHeader()->defaultSectionSize() * 15 +
                                   list_->horizontalHeader()->sizeHint().height() +
                                   2 * list_->frameWidth() + 4);
    layout->addWidget(list_, 1);
    output_ = new QPlainTextEdit(this);
    output_->setObjectName(QStringLiteral("eredmeny"));
    output_->setReadOnly(true);
    output_->setMaximumHeight(140);
    // Keeps Tab moving between the input, the list and the buttons, and a click on the output does
    // not take the focus from the input.
    output_->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(output_);
    auto* buttons = new QHBoxLayout;
    clear_ = new QPushButton(QString::fromUtf8("Parancstábla kiürítése"), this);
    clear_->setObjectName(QStringLiteral("urit"));
    clear_->setAutoDefault(false);
    exit_ = doorButton(this);
    buttons->addWidget(clear_);
    buttons->addStretch();
    buttons->addWidget(exit_);
    layout->addLayout(buttons);

    on(input_, &QLineEdit::returnPressed, [this] { submit(); });
    // textEdited reports only the user's typing, not setText() or clear(). The red therefore goes
    // at the first keystroke, and code that changes the text itself has to reset the style too.
    on(input_, &QLineEdit::textEdited, [this] { input_->setStyleSheet(QString()); });
    on(list_, &QTableWidget::cellDoubleClicked, [this](int r, int) { takeRow(r); });
    on(clear_, &QPushButton::clicked, [this] { clearHistory(); });
    // Goes past this class's own reject(), which would first clear an input that holds text; the
    // button closes the console at once.
    on(exit_, &QPushButton::clicked, [this] {
        console_.close();
        QDialog::reject();
    });
    // The filters let eventFilter() see the keys before the input and the list act on them.
    input_->installEventFilter(this);
    list_->installEventFilter(this);

    guard([&] {
        // The console has to be open before its history can be read.
        console_.open();
        fillHistory();
    });
    input_->setFocus();
}

void ConsoleScreen::fillHistory() {
    std::vector<HistoryRow> rows = console_.history();
    // Fits the table to the history, dropping surplus rows. setItem() hands each item to the
    // table, which deletes the one it replaces.
    list_->setRowCount(int(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i) {
        auto* sor = new QTableWidgetItem(QString::number(rows[i].sor));
        sor->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        list_->setItem(int(i), 0, sor);
        list_->setItem(int(i), 1, new QTableWidgetItem(ui::qs(rows[i].muvelet)));
    }
}

void ConsoleScreen::submit() {
    const std::string text = input_->text().trimmed().toStdString();
    if (text.empty()) return;
    // The window may be closed or maximised while a statement runs, nothing else.
    setEnabled(false);
    statements::Outcome o = console_.submit(text);
    setEnabled(true);
    // A disabled window loses its keyboard focus, so the input has to be given it again whether
    // the statement worked or not.
    input_->setFocus();
    if (!o.ok) {
        input_->setStyleSheet(QStringLiteral("color: red"));
        output_->setPlainText(ui::qs(o.error));
        return;
    }
    std::string shown;
    for (const auto& l : o.lines) shown += l + "\n";
    output_->setPlainText(ui::qs(shown));
    input_->clear();
    input_->setStyleSheet(QString());
    fillHistory();
}

void ConsoleScreen::clearHistory() {
    // No is the preset answer, so a hasty Enter keeps the history.
    if (!ui::messageBoxes().question("Biztos", "", core::Messages::Answer::No)) return;
    console_.clearHistory();
    fillHistory();
}

void ConsoleScreen::takeRow(int row) {
    // currentRow() is -1 while no row is current, so Enter in an empty list ends here.
    if (row < 0 || row >= list_->rowCount()) return;
    // Only copies the statement to the input; nothing runs until it is submitted there.
    input_->setText(list_->item(row, 1)->text().trimmed());
    input_->setStyleSheet(QString());
    input_->setFocus();
}

bool ConsoleScreen::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // Up and Down move from the input to the list and drop what was typed. Returning true keeps
    // the key from the input itself.
    if (watched == input_ && (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)) {
        guard([&] {
            input_->clear();
            list_->setFocus();
            // A row that is already current stays so; only a list without one starts at its first
            // row.
            if (list_->rowCount() > 0 && list_->currentRow() < 0) list_->setCurrentCell(0, 1);
        });
        return true;
    }
    if (watched == list_ && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
        guard([&] { takeRow(list_->currentRow()); });
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void ConsoleScreen::reject() {
    // Esc: an input with text is cleared first, an empty one closes the console. A failure
    // closes it whatever the input holds.
    if (!failure() && !input_->text().isEmpty()) {
        input_->clear();
        input_->setStyleSheet(QString());
        input_->setFocus();
        return;
    }
    // An exception from close() must not stop the call below it, or the window would stay open.
    try {
        console_.close();
    } catch (...) {
        // closing the tables after a failure: the first failure is the one reported
    }
    QDialog::reject();
}

} // namespace wz::service
