#include "service/screens/reindex_screen.h"

#include "core/ui/message_boxes.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace wz::service {

ReindexScreen::ReindexScreen(store::Session& session, core::ReindexDirs dirs, bool ask,
                             std::string tables, QWidget* parent)
    : ui::Screen(session, parent), dirs_(std::move(dirs)), ask_(ask), tables_(std::move(tables)) {
    setObjectName(QStringLiteral("indexel"));
    setWindowTitle(QString::fromUtf8("Állományok indexelése"));
    auto* layout = new QVBoxLayout(this);
    list_ = new QTableWidget(0, 3, this);
    list_->setObjectName(QStringLiteral("lista"));
    list_->setHorizontalHeaderLabels({QString::fromUtf8("Állománynév"),
                                      QString::fromUtf8("Indexnév"),
                                      QString::fromUtf8("Tételszám")});
    list_->verticalHeader()->hide();
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    list_->setMinimumSize(420, 320);
    layout->addWidget(list_);
}

void ReindexScreen::reindex() {
    guard([&] {
        if (ask_ &&
            !ui::messageBoxes().question(core::kAskReindex, "", core::Messages::Answer::No)) {
            reject();
            return;
        }
        core::runReindex(dirs_, tables_, [this](const core::ReindexRow& r) {
            int row = list_->rowCount();
            list_->insertRow(row);
            list_->setItem(row, 0, new QTableWidgetItem(ui::qs(r.table)));
            list_->setItem(row, 1, new QTableWidgetItem(ui::qs(r.tag)));
            auto* count = new QTableWidgetItem(QString::number(r.records));
            count->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            list_->setItem(row, 2, count);
            list_->scrollToBottom();
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
        if (ask_) ui::messageBoxes().warning(core::kReindexDone, "");
        accept();
    });
}

} // namespace wz::service
