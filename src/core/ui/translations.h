#pragma once
// Hungarian for the parts of Qt's own dialogs (file and print dialogs, context menus) that the
// program does not label itself.
class QApplication;

namespace wz::ui {

// Installs Qt's Hungarian translation when the system has it and makes Hungarian the default
// locale (decimal comma, Hungarian month names). False when the translation is missing; the
// program still runs, with those few texts in English.
bool installHungarian(QApplication& app);

} // namespace wz::ui
