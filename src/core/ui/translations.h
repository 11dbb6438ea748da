#pragma once
// Hungarian for the parts of Qt's own dialogs (file and print dialogs, context menus) that the
// program does not label itself.
class QApplication;
class QAbstractProxyModel;
class QObject;

namespace wz::ui {

// Installs Qt's Hungarian translation when the system has it and makes Hungarian the default
// locale (decimal comma, Hungarian month names). False when the translation is missing; the
// program still runs, with those few texts in English. The few texts of the file dialog that
// Qt's translation lacks ("Folder", "Drive" ...) are translated here, whether it is there or not.
bool installHungarian(QApplication& app);

// A proxy for a file dialog's model that shows file sizes in Hungarian ("54 bájt", "1,04 MiB")
// whatever the desktop's locale: Qt's model writes them in the system locale's language.
QAbstractProxyModel* hungarianFileSizes(QObject* parent);

} // namespace wz::ui
