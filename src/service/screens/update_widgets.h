#pragma once
// The fields and buttons the update screens are made of: named for tests and the screen walk,
// buttons that Enter in a field never presses by themselves.
#include <QLineEdit>
#include <QPushButton>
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

} // namespace wz::service
