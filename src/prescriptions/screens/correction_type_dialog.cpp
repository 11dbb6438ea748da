/*
 * Shows the korrtip records that fit a prescription and its line, and hands back the code of the
 * one picked. The constructor reads the table once into two lists that run parallel to the grid
 * rows, and after that only the row number links the grid, the explanation and the code. Enter or
 * a double click ends in choose(), which stores the code and closes the dialog.
 */
#include "prescriptions/screens/correction_type_dialog.h"

#include "core/store/table.h"
#include "core/ui/message_boxes.h"
#include "core/ui/table_grid.h"
#include "prescriptions/correction_copy.h"

#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

namespace wz::prescriptions {

// chosen_ is set only by choose(), so a dialog left in some other way returns the empty string it
// started with.
std::string runKorrkod(QWidget* parent, store::Table& korrtip, std::string_view current) {
    CorrectionTypeDialog dialog(korrtip, current, parent);
    dialog.run();
    return dialog.chosen();
}

CorrectionTypeDialog::CorrectionTypeDialog(store::Table& korrtip, std::string_view current,
                                           QWidget* parent)
    : ui::Screen(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("korrkod"));
    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::Box);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);
    auto* layout = new QVBoxLayout(frame);
    auto* caption = new QLabel(QStringLiteral("Korrekciós kód kiválasztása   ( Enter ) "), frame);
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);
    layout->addWidget(caption);

    // The text is split by position: "JD" gives "J" and "D", while "J" alone gives "J" and an
    // empty second part.
    const char kind = correctionCodeKind(
        current.substr(0, 1), current.size() > 1 ? current.substr(1, 1) : std::string_view{});
    std::vector<std::pair<QString, QString>> rows;
    const uint32_t at = korrtip.recno();
    for (korrtip.goTop(); !korrtip.eof(); korrtip.skip()) {
        const std::string kod = korrtip.trimmed("kod");
        // A kind of 0 lets every record through. Otherwise the first character of kod must equal
        // it, so with kind 'J' a code "J1" stays, and "V1" or a blank code is dropped.
        if (kind != 0 && (kod.empty() || kod[0] != kind)) continue;
        // codes_, explanations_ and rows must grow together, one entry for each record kept,
        // because choose() and explain() use the grid row as the index.
        codes_.push_back(kod);
        std::string text = korrtip.trimmed("magyar1");
        const std::string second = korrtip.trimmed("magyar2");
        // The line break goes in only between two filled parts: "A" and "B" give two lines, "B"
        // alone stays a single line.
        if (!second.empty()) text += (text.empty() ? "" : "\n") + second;
        explanations_.push_back(text);
        rows.emplace_back(ui::qs(korrtip.trimmed("szoveg")), ui::qs(kod));
    }
    // The table belongs to the caller, so its position is restored after the scan.
    if (at) korrtip.goTo(at);

    list_ = new QTableWidget(int(rows.size()), 2, frame);
    list_->setObjectName(QStringLiteral("korrtip"));
    list_->setHorizontalHeaderLabels({QStringLiteral("Elnevezés"), QStringLiteral("Kód")});
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->verticalHeader()->hide();
    // The name column is fitted for at least 30 letters M; a name replaces that sample only when
    // it has more characters.
    QString widest = QString(30, u'M');
    for (int r = 0; r < int(rows.size()); ++r) {
        list_->setItem(r, 0, new QTableWidgetItem(rows[size_t(r)].first));
        list_->setItem(r, 1, new QTableWidgetItem(rows[size_t(r)].second));
        if (rows[size_t(r)].first.size() > widest.size()) widest = rows[size_t(r)].first;
    }
    ui::fitList(list_, {widest, QStringLiteral("MM")}, ui::TableGrid::kMinimumRows);
    layout->addWidget(list_, 1);

    explanation_ = new QLabel(frame);
    explanation_->setObjectName(QStringLiteral("magyarazat"));
    explanation_->setWordWrap(true);
    explanation_->setFrameShape(QFrame::Panel);
    explanation_->setFrameShadow(QFrame::Sunken);
    explanation_->setMinimumHeight(explanation_->fontMetrics().lineSpacing() * 3);
    explanation_->setMinimumWidth(explanation_->fontMetrics().horizontalAdvance(QString(60, u'n')));
    layout->addWidget(explanation_);

    on(list_, &QTableWidget::currentCellChanged, [this] { explain(); });
    on(list_, &QTableWidget::cellDoubleClicked, [this] { choose(); });
    list_->installEventFilter(this);
    // The signal is already connected, so selecting the first row fills in the explanation; the
    // call after it also covers an empty list, where no row can be selected.
    if (!rows.empty()) list_->setCurrentCell(0, 0);
    explain();
    list_->setFocus();
}

// Both Enter keys pick the highlighted row. Returning true consumes the key, so neither the table
// nor the dialog acts on it a second time; other events go on to the base class.
bool CorrectionTypeDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            guard([this] { choose(); });
            return true;
        }
    }
    return ui::Screen::eventFilter(watched, event);
}

void CorrectionTypeDialog::choose() {
    const int row = list_->currentRow();
    // With no current row, as in an empty list, the dialog stays open and chosen_ stays empty.
    if (row < 0 || row >= int(codes_.size())) return;
    chosen_ = codes_[size_t(row)];
    accept();
}

// The row is checked against the list, so an empty grid clears the text.
void CorrectionTypeDialog::explain() {
    const int row = list_->currentRow();
    explanation_->setText(row >= 0 && row < int(explanations_.size())
                              ? ui::qs(explanations_[size_t(row)])
                              : QString());
}

} // namespace wz::prescriptions
