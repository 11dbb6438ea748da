#pragma once
// The fields and buttons the update screens are made of: named for tests and the screen walk,
// buttons that Enter in a field never presses by themselves.
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <exception>
#include <string>

namespace wz::service {

inline std::string fieldText(const QLineEdit* e) {
    return e->text().toStdString();
}

inline QLineEdit* field(QWidget* parent, const char* name, int maxLength) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setMaxLength(maxLength);
    return e;
}

inline QPushButton* button(QWidget* parent, const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

// Connects a button to an action. A failure of the action closes the screen and is kept in
// `failure` for the opener to pass on, since it cannot be thrown through the event loop.
template <class Action>
void onClick(QPushButton* b, QDialog* screen, std::exception_ptr& failure, Action action) {
    QObject::connect(b, &QPushButton::clicked, screen, [screen, &failure, action] {
        try {
            action();
        } catch (...) {
            failure = std::current_exception();
            screen->reject();
        }
    });
}

} // namespace wz::service
