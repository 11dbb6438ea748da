#include "core/ui/screen.h"

#include "core/error/error.h"

#include <QBoxLayout>
#include <QPushButton>

namespace wz::ui {

Screen::Screen(store::Session& session, QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags), session_(&session) {
    tables_.emplace(session);
}

Screen::Screen(QWidget* parent, Qt::WindowFlags flags) : QDialog(parent, flags) {}

Screen::~Screen() = default;

store::Session& Screen::session() const {
    if (!session_) throw core::Error(objectName().toStdString(), "the screen has no session");
    return *session_;
}

store::OpenedTables& Screen::tables() {
    if (!tables_) throw core::Error(objectName().toStdString(), "the screen has no session");
    return *tables_;
}

QPushButton* Screen::addButton(QBoxLayout* row, const QString& caption, const char* objectName,
                               std::function<void()> action) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(QString::fromLatin1(objectName));
    b->setAutoDefault(false);
    if (row) row->addWidget(b);
    on(b, &QPushButton::clicked, std::move(action));
    return b;
}

void Screen::fail(std::exception_ptr failure) noexcept {
    if (!failure_) failure_ = std::move(failure);
    // Closing may run further handlers (hide, focus): a second failure is not kept. The
    // dialog's own reject, not a screen's override that might ask or check first.
    try {
        QDialog::reject();
    } catch (...) {
    }
}

int Screen::run() {
    // A failure while the screen was being built is thrown before it is ever shown.
    if (failure_) std::rethrow_exception(failure_);
    const int result = exec();
    if (failure_) std::rethrow_exception(failure_);
    return result;
}

namespace {
std::function<void(std::exception_ptr)>& unscreenedHandler() {
    static std::function<void(std::exception_ptr)> handler;
    return handler;
}
} // namespace

bool guarded(QWidget* w, const std::function<void()>& action) {
    for (QWidget* p = w; p; p = p->parentWidget())
        if (auto* screen = qobject_cast<Screen*>(p)) return screen->guard(action);
    if (!unscreenedHandler()) {
        action();
        return true;
    }
    try {
        action();
        return true;
    } catch (...) {
        unscreenedHandler()(std::current_exception());
        return false;
    }
}

void setUnscreenedFailureHandler(std::function<void(std::exception_ptr)> handler) {
    unscreenedHandler() = std::move(handler);
}

} // namespace wz::ui
