#pragma once
// The walk over a form's data controls that saving, restoring and disabling all share, and the
// choice of the first control in tab order.
#include <vector>

class QWidget;

namespace wz::ui {

// Whether the widget is a data control: text and edit boxes, buttons (also those of button and
// option groups), check boxes, combo boxes, spinners and list boxes. Labels, pictures, frames,
// containers and grids are not.
bool isDataControl(const QWidget* w);

// The data controls under `root` in creation order, descending into containers and into every
// page of a tab widget page by page; `skip` (the record buttons) and everything inside it is
// left out. The inner parts of a control (a combo box's line edit) are not visited.
std::vector<QWidget*> dataControls(QWidget* root, const QWidget* skip = nullptr);

// The enabled data control of the form itself (not inside a tab page, not inside `skip`) that
// comes first in the focus chain, or nullptr.
QWidget* firstInTabOrder(QWidget* form, const QWidget* skip = nullptr);

// Disabled text stays black on the form and everything inside it, so a browsed record is
// readable.
void keepDisabledTextBlack(QWidget* form);

} // namespace wz::ui
