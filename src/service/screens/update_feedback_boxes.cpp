/*
 * Shows update progress in modal boxes over a parent widget: step hands its text to ui::kiir,
 * while announce runs its own message box until Ok or the timer ends it.
 */
#include "service/screens/update_feedback_boxes.h"

#include "core/ui/message_boxes.h"
#include "core/ui/shell_dialogs.h"

#include <QMessageBox>
#include <QTimer>

namespace wz::service {

namespace {

class BoxFeedback : public UpdateFeedback {
public:
    explicit BoxFeedback(QWidget* parent) : parent_(parent) {}
    void step(std::string_view t) override { ui::kiir(ui::qs(t), parent_); }
    void announce(std::string_view t) override {
        QMessageBox box(QMessageBox::Information, QString(), ui::qs(t), QMessageBox::Ok, parent_);
        // The box is the timer's context object, so pressing Ok early destroys it and drops the
        // pending call.
        QTimer::singleShot(2000, &box, &QMessageBox::accept);
        box.exec();
    }

private:
    QWidget* parent_;
};

} // namespace

std::unique_ptr<UpdateFeedback> makeBoxFeedback(QWidget* parent) {
    return std::make_unique<BoxFeedback>(parent);
}

} // namespace wz::service
